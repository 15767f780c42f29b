#include "platform/genapi/Number.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace GenApi
{
namespace
{
constexpr double kTwoToThe63 = 9223372036854775808.0;

template <class T, class... Base>
std::optional<T> ParseWhole(std::string_view text, Base... base)
{
    T value{};
    const char* const end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, base...);
    return result.ec == std::errc() && result.ptr == end ? std::optional(value) : std::nullopt;
}
} // namespace

int64_t CNumber::Rounded() const
{
    if (!(m_float >= -kTwoToThe63 && m_float < kTwoToThe63))
        throw CArithmeticException(ToString() + " does not fit an integer");
    return std::llround(m_float);
}

CNumber CNumber::Clamped(bool toFloat) const
{
    if (toFloat)
        return std::clamp(Float(), -kMaxFloat, kMaxFloat);
    if (m_isFloat && std::abs(m_float) >= kTwoToThe63)
        return m_float < 0 ? kMinInteger : kMaxInteger;
    return Integer();
}

std::string CNumber::ToString() const
{
    char text[32];
    const auto result =
        m_isFloat ? std::to_chars(text, std::end(text), m_float) : std::to_chars(text, std::end(text), m_integer);
    return {text, result.ptr};
}

bool SkipHexPrefix(std::string_view& text)
{
    const bool found = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (found)
        text.remove_prefix(2);
    return found;
}

std::optional<uint64_t> ParseHex(std::string_view digits)
{
    return ParseWhole<uint64_t>(digits, 16);
}

void AppendHex(std::string& text, uint8_t byte)
{
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
}

std::optional<CNumber> ParseNumber(std::string_view text)
{
    text = Trimmed(text);
    if (text.starts_with('+'))
        text.remove_prefix(1);

    const bool negative = text.starts_with('-');
    if (std::string_view digits = text.substr(negative ? 1 : 0); SkipHexPrefix(digits))
    {
        const auto bits = ParseHex(digits);
        if (!bits)
            return std::nullopt;
        return static_cast<int64_t>(negative ? 0 - *bits : *bits);
    }
    if (const auto integer = ParseWhole<int64_t>(text))
        return negative && *integer == 0 ? CNumber(-0.0) : CNumber(*integer);
    if (const auto real = ParseWhole<double>(text))
        return *real;
    if (text == "true" || text == "True")
        return CNumber::FromBool(true);
    if (text == "false" || text == "False")
        return CNumber::FromBool(false);
    return std::nullopt;
}
} // namespace GenApi
