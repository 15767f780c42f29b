#include "platform/genapi/Number.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace GenApi
{
namespace
{
template <class T, class... Base>
std::optional<T> ParseWhole(std::string_view text, Base... base)
{
    T value{};
    const char* const end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, base...);
    return result.ec == std::errc() && result.ptr == end ? std::optional(value) : std::nullopt;
}

/// Makers print the greatest double with too few digits, which rounds it beyond the range.
std::optional<double> ParseReal(std::string_view text)
{
    double value = 0;
    const char* const end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ptr != end || result.ec == std::errc::invalid_argument)
        return std::nullopt;
    if (result.ec != std::errc::result_out_of_range)
        return value;

    const size_t exponent = text.find_first_of("eE");
    const bool isTiny = exponent != std::string_view::npos && text.substr(exponent + 1).starts_with('-');
    return std::copysign(isTiny ? 0.0 : kMaxFloat, text.starts_with('-') ? -1.0 : 1.0);
}
} // namespace

int64_t CNumber::Rounded() const
{
    if (!FitsInteger())
        throw CArithmeticException(ToString() + " does not fit an integer");
    return std::llround(m_float);
}

int64_t CNumber::Truncated() const
{
    return m_isFloat ? CNumber(std::trunc(m_float)).Rounded() : m_integer;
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

int64_t StepExcess(int64_t value, int64_t min, int64_t increment)
{
    if (increment <= 1)
        return 0;
    if (min == kMinInteger)
        return value % increment + (value % increment < 0 ? increment : 0);
    return static_cast<int64_t>((static_cast<uint64_t>(value) - static_cast<uint64_t>(min)) %
                                static_cast<uint64_t>(increment));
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
    if (const auto real = ParseReal(text))
        return *real;
    if (text == "true" || text == "True")
        return CNumber::FromBool(true);
    if (text == "false" || text == "False")
        return CNumber::FromBool(false);
    return std::nullopt;
}
} // namespace GenApi
