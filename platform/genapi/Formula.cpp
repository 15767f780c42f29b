#include "platform/genapi/Formula.h"

#include "platform/genapi/ValueNodes.h"

#include <array>
#include <cmath>

namespace GenApi
{
namespace
{
using EOp = CFormula::EOp;

/// Unlike a value that is handed to an integer node, the operand of a bit operation loses its fraction.
int64_t Bits(CNumber value)
{
    return value.Truncated();
}

template <class T>
T Divisor(T value)
{
    if (value == 0)
        throw CArithmeticException("Division by zero in a formula");
    return value;
}

int64_t ShiftCount(CNumber value)
{
    const int64_t count = Bits(value);
    if (count < 0 || count > 63)
        throw CArithmeticException("Shift by " + std::to_string(count) + " bits in a formula");
    return count;
}

int64_t IntegerPower(int64_t base, int64_t exponent)
{
    if (exponent < 0 && Divisor(base) != 1 && base != -1)
        return 0;
    int64_t result = 1;
    for (auto bits = static_cast<uint64_t>(exponent); bits != 0; bits >>= 1, base = WrappingMultiply(base, base))
        if (bits & 1)
            result = WrappingMultiply(result, base);
    return result;
}

double RoundTo(double value, double digits)
{
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

CNumber Negated(CNumber value)
{
    return value.IsFloat() ? CNumber(-value.Float()) : CNumber(WrappingMultiply(value.Integer(), -1));
}

CNumber ApplyUnary(const CFormula::Instruction& instruction, CNumber value)
{
    switch (instruction.op)
    {
    // clang-format off
    case EOp::Truth:      return CNumber::FromBool(value.IsTrue());
    case EOp::Not:        return CNumber::FromBool(!value.IsTrue());
    case EOp::Complement: return ~Bits(value);
    case EOp::Negate:     return Negated(value);
    case EOp::Abs:        return value.Float() < 0 ? Negated(value) : value;
    case EOp::Sign:       return int64_t{value.Float() > 0} - int64_t{value.Float() < 0};
    case EOp::Round:      return value.IsFloat() ? CNumber(instruction.function(value.Float())) : value;
    default:              return instruction.function(value.Float());
        // clang-format on
    }
}

template <class T>
CNumber Compare(EOp op, T left, T right)
{
    switch (op)
    {
    // clang-format off
    case EOp::Equal:       return CNumber::FromBool(left == right);
    case EOp::Unequal:     return CNumber::FromBool(left != right);
    case EOp::Less:        return CNumber::FromBool(left < right);
    case EOp::Greater:     return CNumber::FromBool(left > right);
    case EOp::LessOrEqual: return CNumber::FromBool(left <= right);
    default:               return CNumber::FromBool(left >= right);
        // clang-format on
    }
}

CNumber Calculate(EOp op, int64_t left, int64_t right)
{
    // Dividing the least integer by -1 traps.
    switch (op)
    {
    // clang-format off
    case EOp::Add:       return WrappingAdd(left, right);
    case EOp::Subtract:  return WrappingAdd(left, WrappingMultiply(right, -1));
    case EOp::Multiply:  return WrappingMultiply(left, right);
    case EOp::Divide:    return right == -1 ? WrappingMultiply(left, -1) : left / Divisor(right);
    case EOp::Remainder: return right == -1 ? 0 : left % Divisor(right);
    case EOp::Power:     return IntegerPower(left, right);
    case EOp::RoundTo:   return right >= 0 ? left : CNumber(RoundTo(CNumber(left).Float(), CNumber(right).Float())).Integer();
    default:             return Compare(op, left, right);
        // clang-format on
    }
}

CNumber Calculate(EOp op, double left, double right)
{
    switch (op)
    {
    // clang-format off
    case EOp::Add:       return left + right;
    case EOp::Subtract:  return left - right;
    case EOp::Multiply:  return left * right;
    case EOp::Divide:    return left / Divisor(right);
    case EOp::Remainder: return std::fmod(left, Divisor(right));
    case EOp::Power:     return std::pow(left, right);
    case EOp::RoundTo:   return RoundTo(left, right);
    default:             return Compare(op, left, right);
        // clang-format on
    }
}

CNumber ApplyBinary(EOp op, CNumber left, CNumber right, bool inFloats)
{
    switch (op)
    {
    // clang-format off
    case EOp::BitAnd:     return Bits(left) & Bits(right);
    case EOp::BitOr:      return Bits(left) | Bits(right);
    case EOp::BitXor:     return Bits(left) ^ Bits(right);
    case EOp::ShiftLeft:  return static_cast<int64_t>(static_cast<uint64_t>(Bits(left)) << ShiftCount(right));
    case EOp::ShiftRight: return Bits(left) >> ShiftCount(right);
    // clang-format on
    default:
        return inFloats || left.IsFloat() || right.IsFloat() ? Calculate(op, left.Float(), right.Float())
                                                             : Calculate(op, left.Integer(), right.Integer());
    }
}

CNumber Fetch(const CFormula::Instruction& instruction, COperation& operation, CNumber argument, bool inFloats)
{
    // Integers stay exact for the sake of bit operations; arithmetic converts them as it needs.
    const auto admit = [&](CNumber value) { return inFloats ? value : value.Integer(); };
    switch (instruction.op)
    {
    // clang-format off
    case EOp::Integer:  return instruction.integer;
    case EOp::Float:    return instruction.real;
    case EOp::Argument: return admit(argument);
    case EOp::Value:    return admit(instruction.node->Value(operation));
    case EOp::Min:      return instruction.node->Limit(operation, ELimit::Min).Clamped(inFloats);
    case EOp::Max:      return instruction.node->Limit(operation, ELimit::Max).Clamped(inFloats);
    case EOp::Inc:      return instruction.node->Limit(operation, ELimit::Inc).Clamped(inFloats);
    default:            return static_cast<CEnumEntryNode*>(instruction.node)->GetValue();
        // clang-format on
    }
}
} // namespace

CNumber CFormula::Evaluate(COperation& operation, const CNode& owner, CNumber argument) const
{
    if (m_code.empty())
        owner.Fail<GenICam::RuntimeException>("has no valid formula");
    operation.Spend(m_code.size());

    std::array<CNumber, 12> usualStack;
    if (m_stackSize <= usualStack.size())
        return Run(operation, argument, usualStack.data());
    return Run(operation, argument, std::vector<CNumber>(m_stackSize).data());
}

CNumber CFormula::Run(COperation& operation, CNumber argument, CNumber* stack) const
{
    size_t height = 0;
    for (size_t next = 0; next < m_code.size();)
    {
        const Instruction& instruction = m_code[next++];
        const EOp op = instruction.op;
        if (op <= EOp::Entry)
        {
            stack[height++] = Fetch(instruction, operation, argument, m_inFloats);
        }
        else if (op <= EOp::Or)
        {
            const bool jumps = op == EOp::Jump || stack[height - 1].IsTrue() == (op == EOp::Or);
            if (op == EOp::JumpUnless || !jumps)
                --height;
            if (jumps)
                next = static_cast<size_t>(instruction.integer);
        }
        else if (op <= EOp::Function)
        {
            stack[height - 1] = ApplyUnary(instruction, stack[height - 1]);
        }
        else
        {
            --height;
            stack[height - 1] = ApplyBinary(op, stack[height - 1], stack[height], m_inFloats);
        }
    }
    return stack[0];
}
} // namespace GenApi
