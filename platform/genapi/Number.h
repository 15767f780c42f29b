// The value that travels along the links between nodes, and its text form.
#pragma once

#include "platform/genapi/Exceptions.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace GenApi
{
constexpr int64_t kMinInteger = std::numeric_limits<int64_t>::min();
constexpr int64_t kMaxInteger = std::numeric_limits<int64_t>::max();
constexpr double kMaxFloat = std::numeric_limits<double>::max();
constexpr double kTwoToThe63 = 9223372036854775808.0;

/// A calculation without a result, such as a division by zero or a shift by 64 bits. It is thrown without a name, and
/// the node whose calculation it is passes it on as a CNamedArithmeticException.
class CArithmeticException : public GenICam::RuntimeException
{
public:
    using RuntimeException::RuntimeException;
};

/// The same, once it names the node whose formula or value had no result, as the node's other failures do.
class CNamedArithmeticException final : public CArithmeticException
{
public:
    using CArithmeticException::CArithmeticException;
};

/// An integer or a double. Nodes of either kind may point at each other, and a double cannot hold every integer.
class CNumber
{
public:
    constexpr CNumber() : m_integer(0) {}
    constexpr CNumber(int64_t value) : m_integer(value) {}
    constexpr CNumber(double value) : m_float(value), m_isFloat(true) {}
    static constexpr CNumber FromBool(bool value) { return int64_t{value}; }

    bool IsFloat() const { return m_isFloat; }
    bool IsTrue() const { return m_isFloat ? m_float != 0 : m_integer != 0; }
    double Float() const { return m_isFloat ? m_float : static_cast<double>(m_integer); }
    /// Whether it lies where a 64-bit integer can hold it, once rounded.
    bool FitsInteger() const { return !m_isFloat || (m_float >= -kTwoToThe63 && m_float < kTwoToThe63); }
    /// Rounds to the nearest integer; throws CArithmeticException where there is none.
    int64_t Integer() const { return m_isFloat ? Rounded() : m_integer; }
    /// Drops the fraction, as an integer does that is calculated from one, so that it never lies beyond the fraction.
    int64_t Truncated() const;
    /// The nearest value that the kind can hold, as suits the end of a range.
    CNumber Clamped(bool toFloat) const;
    CNumber As(bool toFloat) const { return toFloat ? CNumber(Float()) : CNumber(Integer()); }

    /// The shortest text that reads back as the same number.
    std::string ToString() const;

private:
    int64_t Rounded() const;

    union {
        int64_t m_integer;
        double m_float;
    };
    bool m_isFloat = false;
};

/// False where either is not a number.
inline bool operator<=(CNumber left, CNumber right)
{
    return left.IsFloat() || right.IsFloat() ? left.Float() <= right.Float() : left.Integer() <= right.Integer();
}

/// How far `value`, which is not below `min`, lies above a step of `increment`. Without a minimum the steps count from
/// 0.
int64_t StepExcess(int64_t value, int64_t min, int64_t increment);

/// Addresses and integer formulas wrap around, as a device's own arithmetic does.
constexpr int64_t WrappingAdd(int64_t left, int64_t right)
{
    return static_cast<int64_t>(static_cast<uint64_t>(left) + static_cast<uint64_t>(right));
}

constexpr int64_t WrappingMultiply(int64_t left, int64_t right)
{
    return static_cast<int64_t>(static_cast<uint64_t>(left) * static_cast<uint64_t>(right));
}

constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

/// Removes a leading "0x" and tells whether there was one.
bool SkipHexPrefix(std::string_view& text);

/// Hexadecimal digits and nothing else.
std::optional<uint64_t> ParseHex(std::string_view digits);
void AppendHex(std::string& text, uint8_t byte);

/// A decimal or "0x" integer, a floating-point number, "true" or "false". Hexadecimal gives a pattern of 64 bits.
std::optional<CNumber> ParseNumber(std::string_view text);
} // namespace GenApi
