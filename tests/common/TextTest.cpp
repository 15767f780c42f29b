/*
 * Pins down the text and address helpers by calling them with fixed inputs and comparing the
 * results. Many cases sit at an edge, such as empty pieces, neighbours of the letter ranges, and
 * address texts one step outside what is accepted. The tests share no state, so they can run in
 * any order.
 */
#include "common/Text.h"
#include "common/Address.h"

#include <gmock/gmock.h>

using namespace testing;

TEST(TextUtilities, FormattingCutsAt1023Characters)
{
    EXPECT_EQ(FormatString("%s-%02d", "a", 7), "a-07");
    EXPECT_EQ(FormatString("%s", std::string(2000, 'x').c_str()), std::string(1023, 'x'));
}

TEST(TextUtilities, SplittingDropsEmptyPieces)
{
    EXPECT_THAT(SplitString(";a;; b;", ";"), ElementsAre("a", " b"));
    EXPECT_THAT(SplitString("whole", ";"), ElementsAre("whole"));
    EXPECT_THAT(SplitString("a--b-c", "--"), ElementsAre("a", "b-c"));
    EXPECT_THAT(SplitString("", ";"), IsEmpty());
    EXPECT_THAT(SplitString(";;", ";"), IsEmpty());
}

TEST(TextUtilities, OnlyAsciiLettersChangeTheirCase)
{
    // The backtick and the brace are the neighbours of a and z in ASCII, so a range that is off by
    // one would change them.
    EXPECT_EQ(ToUpper("`az{@Z9\xE4"), "`AZ{@Z9\xE4");
}

TEST(TextUtilities, AFailedConversionLeavesTheWideTextAlone)
{
    std::wstring wide;
    EXPECT_TRUE(AnsiToWide("a b.txt", wide));
    EXPECT_FALSE(AnsiToWide("", wide));
    EXPECT_EQ(wide, L"a b.txt");
}

TEST(Addresses, TheMostSignificantByteIsWrittenFirst)
{
    EXPECT_EQ(IpToString(0xC0A800FF), "192.168.0.255");
    // The value has 64 bits but a MAC address has 48, so the top 0x7766 is left out.
    EXPECT_EQ(MacToString(0x7766ABCDEF012345), "AB-CD-EF-01-23-45");
}

TEST(Addresses, AnIpTextHasOneToFourFieldsBelow255)
{
    // Missing fields count as zeros on the right, so 192.168.1 becomes 0xC0A80100, and leading
    // zeros do not mean octal: 010 is ten.
    const std::pair<const char*, uint32_t> valid[] = {{"192.168.1.10", 0xC0A8010A},
                                                      {"254.0.0.254", 0xFE0000FE},
                                                      {"192.168.1", 0xC0A80100},
                                                      {"10", 0x0A000000},
                                                      {"010.001.0.09", 0x0A010009}};
    for (const auto& [text, ip] : valid)
    {
        EXPECT_TRUE(IsValidIpString(text)) << text;
        EXPECT_EQ(IpStringToUInt32(text), ip) << text;
    }

    for (const char* text :
         {"", "1.2.3.255", "1.255.3.4", "0.1.2.3", "1.2.3.4.5", "1..2", "1.2.", ".1", "1.0002", " 1.2", "1.+2", "1.2x"})
        EXPECT_FALSE(IsValidIpString(text)) << text;

    EXPECT_EQ(IpStringToUInt32("255.255.255.0"), 0xFFFFFF00) << "masks are converted without being checked";
    EXPECT_EQ(IpStringToUInt32("1.0002.3.4"), 0U);
    EXPECT_EQ(IpStringToUInt32(""), 0U);
}
