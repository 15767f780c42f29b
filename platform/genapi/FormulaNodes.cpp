#include "platform/genapi/FormulaNodes.h"

#include <algorithm>
#include <cmath>

namespace GenApi
{
namespace
{
// The formulas are kept among the symbols, under names that no formula can spell.
constexpr std::string_view kFormula = "<Formula>";
constexpr std::string_view kFormulaTo = "<FormulaTo>";
constexpr std::string_view kFormulaFrom = "<FormulaFrom>";
} // namespace

void CFormulaNode::Take(ETag tag, IProperty& property)
{
    const auto define = [&](std::string_view name) { property.Formulas().Define({name, nullptr, property.Text()}); };
    switch (tag)
    {
    case ETag::pVariable:
        m_variables.push_back(&property.Link(ELink::Value));
        property.Formulas().Define({property.Attribute("Name"), m_variables.back(), {}});
        break;
    // clang-format off
    case ETag::Constant:
    case ETag::Expression:  define(property.Attribute("Name")); break;
    case ETag::Formula:     define(kFormula); break;
    case ETag::FormulaTo:   define(kFormulaTo); break;
    case ETag::FormulaFrom: define(kFormulaFrom); break;
    default:                CValueNode::Take(tag, property);
        // clang-format on
    }
}

bool CFormulaNode::VariablesAreReadable(COperation& operation) const
{
    operation.Spend(m_variables.size());
    return std::all_of(m_variables.begin(), m_variables.end(),
                       [&](const CNode* variable) { return IsReadable(variable->Access(operation)); });
}

void CSwissKnife::Finish(CFormulaCompiler& formulas)
{
    m_formula = formulas.Compile(kFormula, IsFloat());
}

EAccessMode CSwissKnife::OwnAccess(COperation& operation) const
{
    return VariablesAreReadable(operation) ? RO : NA;
}

void CConverter::Take(ETag tag, IProperty& property)
{
    if (tag == ETag::pValue)
        m_target = &property.Link(ELink::Value);
    else if (tag == ETag::Slope)
        m_slope = property.Choice<ESlope>({{"Increasing", ESlope::Increasing},
                                           {"Decreasing", ESlope::Decreasing},
                                           {"Varying", ESlope::Varying},
                                           {"Automatic", ESlope::Automatic}});
    else
        CFormulaNode::Take(tag, property);
}

void CConverter::Finish(CFormulaCompiler& formulas)
{
    if (!m_target)
        Fail<GenICam::RuntimeException>("has no pValue");
    m_from = formulas.Compile(kFormulaFrom, IsFloat(), "TO");
    formulas.Define({"TO", m_target, {}});
    m_to = formulas.Compile(kFormulaTo, IsFloat(), "FROM");
}

EAccessMode CConverter::OwnAccess(COperation& operation) const
{
    const EAccessMode mode = m_target->Access(operation);
    return !IsAvailable(mode) || VariablesAreReadable(operation) ? mode : NA;
}

CNumber CConverter::Read(COperation& operation)
{
    return From(operation, m_target->Value(operation));
}

// What reaches the target is what the formula makes of the value, whatever that reads back as: an entry that starts
// a one-shot adjustment reads back as another, several entries may share one code, and a formula may write what it
// never reads. The target checks the value with its own range and increment.
void CConverter::Write(COperation& operation, CNumber value)
{
    m_target->Store(operation, m_to.Evaluate(operation, *this, value));
}

CNumber CConverter::From(COperation& operation, CNumber target) const
{
    const CNumber value = m_from.Evaluate(operation, *this, target);
    return IsFloat() ? CNumber(value.Float()) : CNumber(value.Truncated());
}

std::optional<CNumber> CConverter::ConvertedLimit(COperation& operation, ELimit limit)
{
    return Converted(operation, m_target->Limit(operation, limit));
}

std::optional<CNumber> CConverter::Converted(COperation& operation, CNumber end)
{
    // The ends of all integers mean "no limit", and would only wrap around.
    if (!IsFloat() && (end <= kMinInteger || CNumber(kMaxInteger) <= end))
        return std::nullopt;
    try
    {
        const CNumber converted = m_from.Evaluate(operation, *this, end);
        return std::isnan(converted.Float()) ? std::nullopt : std::optional(converted);
    }
    catch (const CArithmeticException&)
    {
        // A frame rate over a period whose register begins at zero has no greatest value, but can still be set. So
        // does an end that a variable of the formula gives no result for.
        return std::nullopt;
    }
}

CNumber CConverter::OwnLimit(COperation& operation, ELimit limit)
{
    // A varying slope is one that need not go one way: tables of codes and formulas with a pole inside the target's
    // range map its ends to values far from the others, so they bound nothing.
    const CNumber unlimited = CFormulaNode::OwnLimit(operation, limit);
    if (limit == ELimit::Inc || m_slope == ESlope::Varying)
        return unlimited;

    if (m_slope != ESlope::Automatic)
    {
        const ELimit opposite = limit == ELimit::Min ? ELimit::Max : ELimit::Min;
        return ConvertedLimit(operation, m_slope == ESlope::Increasing ? limit : opposite).value_or(unlimited);
    }

    const CNumber bottom = m_target->Limit(operation, ELimit::Min);
    const CNumber top = m_target->Limit(operation, ELimit::Max);
    const auto first = Converted(operation, bottom);
    const auto last = Converted(operation, top);
    if (!first || !last)
        return unlimited;
    const CNumber low = *first <= *last ? *first : *last;
    const CNumber high = *first <= *last ? *last : *first;

    // The ends tell which way the slope goes only where it goes one way. A pole or a turn between them shows where the
    // middle of the target converts to a value beyond theirs, or where both ends convert to the same.
    if (bottom <= top && !(top <= bottom))
    {
        CNumber middle = bottom.Float() / 2 + top.Float() / 2;
        if (!m_target->IsFloat())
        {
            const uint64_t span = static_cast<uint64_t>(top.Integer()) - static_cast<uint64_t>(bottom.Integer());
            middle = WrappingAdd(bottom.Integer(), static_cast<int64_t>(span / 2));
        }
        const auto inside = Converted(operation, middle);
        if (!inside || high <= low || !(low <= *inside && *inside <= high))
            return unlimited;
    }
    return limit == ELimit::Min ? low : high;
}
} // namespace GenApi
