// Formulas are compiled once into code for a small stack machine.
#pragma once

#include "platform/genapi/Number.h"

#include <string_view>
#include <vector>

namespace GenApi
{
class CNode;
class CNodeMap;
class COperation;

class CFormula
{
public:
    enum class EOp : uint8_t
    {
        // These push a value.
        Integer,
        Float,
        Argument,
        Value,
        Min,
        Max,
        Inc,
        Entry,
        // These may jump. And and Or leave the deciding value on the stack when they do.
        Jump,
        JumpUnless,
        And,
        Or,
        // These replace the top value.
        Truth,
        Not,
        Complement,
        Negate,
        Abs,
        Sign,
        Round, ///< To a whole number, by `function`.
        Function,
        // These replace the two top values by one.
        Add,
        Subtract,
        Multiply,
        Divide,
        Remainder,
        Power,
        RoundTo,
        BitAnd,
        BitOr,
        BitXor,
        ShiftLeft,
        ShiftRight,
        Equal,
        Unequal,
        Less,
        Greater,
        LessOrEqual,
        GreaterOrEqual
    };

    struct Instruction
    {
        EOp op;
        union {
            int64_t integer = 0; ///< Also the target of a jump.
            double real;
            CNode* node;
            double (*function)(double);
        };
    };

    /// A formula that is missing or cannot be compiled fails when it is used, and leaves the other features alone.
    CFormula() = default;
    CFormula(std::vector<Instruction> code, uint32_t stackSize, bool inFloats)
        : m_code(std::move(code)), m_stackSize(stackSize), m_inFloats(inFloats)
    {
    }

    /// `argument` is a converter's FROM or TO. A formula that is missing fails in the name of `owner`. A calculation
    /// without a result throws a CArithmeticException, which `owner` names as it passes on (CNode::Naming): one of a
    /// variable that is itself calculated keeps the variable's name.
    CNumber Evaluate(COperation& operation, const CNode& owner, CNumber argument = {}) const;

private:
    CNumber Run(COperation& operation, CNumber argument, CNumber* stack) const;

    std::vector<Instruction> m_code;
    uint32_t m_stackSize = 0;
    bool m_inFloats = false;
};

/// Keeps the work of loading in proportion to the description, in which expressions and the elements that entries
/// inherit are written once and read many times.
class CAllowance
{
public:
    explicit CAllowance(size_t xmlSize) : m_left(8 * uint64_t{xmlSize} + (1 << 20)) {}

    void Spend(size_t bytes)
    {
        if (bytes > m_left)
            throw GenICam::RuntimeException("The description unfolds to an absurd size");
        m_left -= bytes;
    }

private:
    uint64_t m_left;
};

/// Compiles the formulas of one node after another.
class CFormulaCompiler
{
public:
    /// A pVariable if it has a node; otherwise a Constant, an Expression or one of the node's formulas.
    struct Symbol
    {
        std::string_view name;
        CNode* node;
        std::string_view text;
    };

    CFormulaCompiler(const CNodeMap& map, CAllowance& allowance) : m_map(map), m_allowance(allowance) {}

    void Define(const Symbol& symbol) { m_symbols.push_back(symbol); }
    void Clear() { m_symbols.clear(); }

    /// Compiles the symbol `formula`, in which the name `argument` stands for the argument of its evaluation.
    CFormula Compile(std::string_view formula, bool inFloats, std::string_view argument = {});

private:
    class CParser;

    const CNodeMap& m_map;
    CAllowance& m_allowance;
    std::vector<Symbol> m_symbols;
    std::vector<CFormula::Instruction> m_code;
};
} // namespace GenApi
