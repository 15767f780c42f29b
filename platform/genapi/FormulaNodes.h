// The nodes that calculate. The face that they are given decides whether in integers or in doubles.
#pragma once

#include "platform/genapi/Node.h"

namespace GenApi
{
class CFormulaNode : public CValueNode
{
public:
    void Take(ETag tag, IProperty& property) override;

protected:
    bool VariablesAreReadable(COperation& operation) const;

private:
    std::vector<CNode*> m_variables;
};

/// A value calculated from other nodes.
class CSwissKnife : public CFormulaNode
{
public:
    void Finish(CFormulaCompiler& formulas) override;

protected:
    EAccessMode OwnAccess(COperation& operation) const override;
    CNumber Read(COperation& operation) override { return m_formula.Evaluate(operation, *this); }

private:
    CFormula m_formula;
};

/// Another node's value in other units, with a formula for each direction.
class CConverter : public CFormulaNode
{
public:
    void Take(ETag tag, IProperty& property) override;
    void Finish(CFormulaCompiler& formulas) override;

protected:
    EAccessMode OwnAccess(COperation& operation) const override;
    CNumber Read(COperation& operation) override;
    void Write(COperation& operation, CNumber value) override;
    CNumber OwnLimit(COperation& operation, ELimit limit) override;

private:
    enum class ESlope : uint8_t
    {
        Automatic,
        Increasing,
        Decreasing,
        Varying
    };

    /// Nothing where the formula has no result for that end of the target's range.
    std::optional<CNumber> ConvertedLimit(COperation& operation, ELimit limit);
    /// The converter's value where the target holds `end`; nothing where the formula has none.
    std::optional<CNumber> Converted(COperation& operation, CNumber end);
    /// The converter's value where the target holds `target`.
    CNumber From(COperation& operation, CNumber target) const;

    CNode* m_target = nullptr;
    CFormula m_to;
    CFormula m_from;
    ESlope m_slope = ESlope::Automatic;
};
} // namespace GenApi
