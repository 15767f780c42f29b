#include "tests/support/Failures.h"

#include <quovar/qvstring.h>

#include <memory>
#include <sstream>

namespace
{

using Orvesta::qvstring;

const char* const kNull = nullptr;
const char* const kLong = "a text too long to be stored in place";

TEST(String, ConcatenatesAlsoWithItselfAndWithNull)
{
    qvstring text = kLong;
    text += text;
    EXPECT_EQ(text.c_str(), std::string(kLong) + kLong);

    text.assign(2, 'a').append(1, 'b') += 'c';
    EXPECT_STREQ("<" + text + qvstring(2, '-') + ">", "<aabc-->");
    EXPECT_STREQ(kNull + text + kNull, "aabc");
    EXPECT_TRUE(std::make_unique<qvstring>(kNull)->empty());
}

TEST(String, ComparesTextsAsUnsignedBytes)
{
    const qvstring text = "ab";
    EXPECT_TRUE(text == "ab" && "ab" == text && text == qvstring("ab"));
    EXPECT_FALSE(text != "ab" || "ab" != text || text != qvstring("ab"));
    for (const qvstring greater : {"abc", "b", "a\xE9"})
    {
        EXPECT_TRUE(text < greater && greater > text && text != greater) << greater.c_str();
        EXPECT_FALSE(text > greater || greater < text || text == greater) << greater.c_str();
    }
}

TEST(String, HoldsNulsButEndsAtTheFirstAsAnArgument)
{
    qvstring padded = "ab";
    padded.resize(4);
    padded += 'z';
    const qvstring& same = padded;
    padded = same;
    ASSERT_EQ(padded.size(), 5u);

    EXPECT_EQ(qvstring(padded).size(), 2u);
    EXPECT_EQ(qvstring().assign(padded).size(), 2u);
    EXPECT_EQ(qvstring().append(padded).size(), 2u);
    EXPECT_EQ((padded + padded).size(), 4u);
    EXPECT_EQ(padded.substr(1).size(), 1u);
    EXPECT_TRUE(qvstring("ab") == padded);
    EXPECT_FALSE(padded == qvstring("ab"));
    EXPECT_FALSE(padded == "ab");
    EXPECT_EQ(padded.find('\0'), 2u);
    EXPECT_EQ(padded.find("z"), 4u);
    EXPECT_EQ(qvstring("zab").find(padded), 1u);
    EXPECT_EQ(qvstring("zab").find_first_of(padded), 1u);
    EXPECT_EQ(qvstring("abz").find_first_not_of(padded), 2u);

    qvstring other = kLong;
    other.swap(padded);
    EXPECT_EQ(other.length(), 5u);
    EXPECT_STREQ(padded, kLong);
}

TEST(String, SearchesAndCutsUpToItsEnd)
{
    const qvstring text = "abcab";
    EXPECT_EQ(text.find("ab", 1), 3u);
    EXPECT_EQ(text.find("abx", 1, 2), 3u);
    EXPECT_EQ(text.find(qvstring("abx"), 1, 2), 3u);
    EXPECT_EQ(text.find("", 5), 5u);
    EXPECT_EQ(text.find("", 6), qvstring::npos);
    EXPECT_EQ(text.find_first_of(""), qvstring::_npos());
    EXPECT_EQ(text.find_first_not_of("", 1), 1u);
    EXPECT_STREQ(text.substr(1, 2), "bc");
    EXPECT_STREQ(text.substr(5, 3), "");
    EXPECT_THAT([&] { text.substr(6); }, FailsWith<std::out_of_range>("invalid string position"));
}

TEST(String, AFailureLeavesTheText)
{
    qvstring text = "ab";
    const size_t max = text.max_size();
    const auto tooLong = FailsWith<std::length_error>("string too long");
    EXPECT_THAT([&] { text.append(max - 1, 'x'); }, tooLong);
    EXPECT_THAT([&] { text.append(qvstring::npos, 'x'); }, tooLong);
    EXPECT_THAT([&] { text.assign(max + 1, 'x'); }, tooLong);
    EXPECT_THAT([&] { text.resize(max + 1); }, tooLong);
    EXPECT_THAT([&] { return qvstring(max + 1, 'x'); }, tooLong);
    EXPECT_THAT([&] { text = static_cast<const wchar_t*>(nullptr); },
                testing::ThrowsMessage<std::runtime_error>(
                    testing::StartsWith("Unable to convert UTF16 string to UTF8. ErrorCode = ")));
    EXPECT_STREQ(text, "ab");
}

TEST(String, WideTextHasOneOwner)
{
    const qvstring text = L"\u00E9\U0001F4F7";
    EXPECT_STREQ(text, "\xC3\xA9\xF0\x9F\x93\xB7");
    EXPECT_STREQ(qvstring().w_str(), L"");

    qvstring::qvwchar source = text.w_str();
    const qvstring::qvwchar copy(source);
    EXPECT_STREQ(copy, L"\u00E9\U0001F4F7");
    EXPECT_EQ(static_cast<const wchar_t*>(source), nullptr);
    static_assert(!std::is_constructible_v<qvstring::qvwchar, const qvstring::qvwchar&>);
}

TEST(String, GetlineEmptiesTheLineAtTheEndOfTheStream)
{
    std::istringstream in("a;b\nc;d");
    qvstring line;
    for (const char* expected : {"a;b", "c;d"})
    {
        EXPECT_TRUE(getline(in, line));
        EXPECT_STREQ(line, expected);
    }
    EXPECT_FALSE(getline(in, line));
    EXPECT_TRUE(line.empty());

    std::istringstream fields("a\nb;c");
    getline(fields, line, ';');
    EXPECT_STREQ(line, "a\nb");
}

} // namespace
