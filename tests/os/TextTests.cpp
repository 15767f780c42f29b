/*
 * Checks conversion between UTF-8 and wide text at the limits of the encoding, on malformed text
 * and on null or empty input.
 */
#include "tests/os/Fixtures.h"

namespace
{

TEST(OsText, Utf8ConvertsBothWaysAtTheBoundsOfEachLength)
{
    // U+0080 and U+07FF bound the two-byte forms, U+0800 and U+10000 begin the next lengths, and
    // U+D7FF and U+E000 stand on either side of the surrogates.
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"", L""},
        {"a\x7F", L"a\x7F"},
        {"\xC2\x80\xDF\xBF", L"\x80\u07FF"},
        {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80", L"\u0800\uD7FF\uE000"},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", L"\U00010000\U0010FFFF"},
    };
    for (const auto& [utf8, wide] : cases)
    {
        EXPECT_EQ(os::Utf8ToWide(utf8), wide);
        EXPECT_EQ(os::WideToUtf8(wide), utf8);
    }
}

TEST(OsText, MalformedTextIsReplacedAndWhatFollowsIsKept)
{
    // A stray tail, a cut sequence, overlong forms, a surrogate, a value beyond Unicode and a byte that never occurs.
    for (const std::string bad :
         {"\x80", "\xE2\x82", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"})
    {
        for (const std::wstring_view tail : {L"", L"z"})
        {
            const std::wstring wide = os::Utf8ToWide((bad + (tail.empty() ? "" : "z")).c_str()).value();
            // The systems differ in how many substitutes one sequence gives.
            const size_t replaced = std::min(wide.find_first_not_of(L'\uFFFD'), wide.size());
            EXPECT_GT(replaced, 0U) << testing::PrintToString(bad);
            // If the whole text was replaced, the minimum above has turned npos into the length,
            // and the rest is empty.
            EXPECT_EQ(wide.substr(replaced), tail) << testing::PrintToString(bad);
        }
    }
    // Spelled as an array, since a universal character name cannot denote a surrogate.
    const wchar_t loneSurrogate[] = {0xD800, L'z', 0};
    EXPECT_EQ(os::WideToUtf8(loneSurrogate), "\xEF\xBF\xBDz");
}

TEST(OsText, NullAndAnEmptyPathFail)
{
    EXPECT_EQ(os::WideToUtf8(nullptr), std::nullopt);
    EXPECT_NE(os::LastErrorCode(), 0U);
    EXPECT_EQ(os::Utf8ToWide(nullptr), std::nullopt);
    // Unlike Utf8ToWide, which turns an empty text into an empty result.
    EXPECT_EQ(os::AnsiToWide(""), std::nullopt);
}

} // namespace
