#include "platform/genapi/Formula.h"

#include "platform/genapi/ValueNodes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace GenApi
{
namespace
{
using EOp = CFormula::EOp;

struct SyntaxError
{
};

struct Operator
{
    std::string_view text;
    int precedence;
    EOp op;
};

constexpr int kLowestPrecedence = 1;
constexpr int kPowerPrecedence = 11;

// An operator comes before those that it begins with.
// clang-format off
constexpr Operator kOperators[] = {
    {"||", 1, EOp::Or},
    {"&&", 2, EOp::And},
    {"|", 3, EOp::BitOr},
    {"^", 4, EOp::BitXor},
    {"&", 5, EOp::BitAnd},
    {"==", 6, EOp::Equal}, {"=", 6, EOp::Equal}, {"<>", 6, EOp::Unequal}, {"!=", 6, EOp::Unequal},
    {"<<", 8, EOp::ShiftLeft}, {">>", 8, EOp::ShiftRight},
    {"<=", 7, EOp::LessOrEqual}, {">=", 7, EOp::GreaterOrEqual}, {"<", 7, EOp::Less}, {">", 7, EOp::Greater},
    {"+", 9, EOp::Add}, {"-", 9, EOp::Subtract},
    {"**", kPowerPrecedence, EOp::Power},
    {"*", 10, EOp::Multiply}, {"/", 10, EOp::Divide}, {"%", 10, EOp::Remainder},
};
// clang-format on

struct Function
{
    std::string_view name;
    EOp op;
    double (*function)(double) = nullptr;
};

constexpr Function kFunctions[] = {
    {"ABS", EOp::Abs},
    {"SGN", EOp::Sign},
    {"NEG", EOp::Negate},
    {"ROUND", EOp::Round, [](double x) { return std::round(x); }},
    {"TRUNC", EOp::Round, [](double x) { return std::trunc(x); }},
    {"FLOOR", EOp::Round, [](double x) { return std::floor(x); }},
    {"CEIL", EOp::Round, [](double x) { return std::ceil(x); }},
    {"SQRT", EOp::Function, [](double x) { return std::sqrt(x); }},
    {"EXP", EOp::Function, [](double x) { return std::exp(x); }},
    {"LN", EOp::Function, [](double x) { return std::log(x); }},
    {"LG", EOp::Function, [](double x) { return std::log10(x); }},
    {"SIN", EOp::Function, [](double x) { return std::sin(x); }},
    {"COS", EOp::Function, [](double x) { return std::cos(x); }},
    {"TAN", EOp::Function, [](double x) { return std::tan(x); }},
    {"ASIN", EOp::Function, [](double x) { return std::asin(x); }},
    {"ACOS", EOp::Function, [](double x) { return std::acos(x); }},
    {"ATAN", EOp::Function, [](double x) { return std::atan(x); }},
};

constexpr std::pair<std::string_view, double> kConstants[] = {{"E", std::numbers::e}, {"PI", std::numbers::pi}};

constexpr std::pair<std::string_view, EOp> kSuffixes[] = {
    {"", EOp::Value}, {".Value", EOp::Value}, {".Min", EOp::Min}, {".Max", EOp::Max}, {".Inc", EOp::Inc}};

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool IsWordCharacter(char c)
{
    return IsDigit(c) || (Upper(c) >= 'A' && Upper(c) <= 'Z') || c == '_' || c == '.';
}

bool IsBuiltIn(std::string_view word, std::string_view builtIn)
{
    return std::equal(word.begin(), word.end(), builtIn.begin(), builtIn.end(),
                      [](char given, char upper) { return Upper(given) == upper; });
}
} // namespace

/// Parses by recursive descent and emits as it goes. Constants and expressions are compiled in where they are named.
class CFormulaCompiler::CParser
{
public:
    CParser(CFormulaCompiler& compiler, std::string_view argument)
        : m_compiler(compiler), m_code(compiler.m_code), m_argument(argument)
    {
    }

    /// Returns the size of the stack that the code needs.
    uint32_t Parse(std::string_view formula)
    {
        const Symbol* const symbol = FindSymbol(formula);
        Require(symbol != nullptr);
        Whole(symbol->text);
        return m_maxHeight;
    }

private:
    /// Also ends an expression that names itself.
    static constexpr unsigned kMaxNesting = 1024;

    static void Require(bool condition)
    {
        if (!condition)
            throw SyntaxError();
    }

    void Whole(std::string_view text)
    {
        m_compiler.m_allowance.Spend(text.size());
        const std::string_view outer = std::exchange(m_rest, text);
        Conditional();
        Require(Peek() == '\0');
        m_rest = outer;
    }

    void Conditional()
    {
        // Descriptions spell whole tables as "a ? b : c ? d : ...", which therefore costs no recursion.
        Require(++m_nesting <= kMaxNesting);
        size_t lastExit = 0; // Until they land, the exits form a list through their targets.
        for (Binary(kLowestPrecedence); Accept('?'); Binary(kLowestPrecedence))
        {
            const size_t otherwise = Emit(EOp::JumpUnless, -1);
            Conditional();
            Require(Accept(':'));
            const size_t exit = Emit(EOp::Jump, -1);
            m_code[exit].integer = static_cast<int64_t>(std::exchange(lastExit, exit));
            Land(otherwise);
        }
        while (lastExit != 0)
            Land(std::exchange(lastExit, static_cast<size_t>(m_code[lastExit].integer)));
        --m_nesting;
    }

    void Binary(int precedence)
    {
        Require(++m_nesting <= kMaxNesting);
        Operand();
        for (const Operator* next = PeekOperator(); next && next->precedence >= precedence; next = PeekOperator())
        {
            m_rest.remove_prefix(next->text.size());
            if (next->op == EOp::And || next->op == EOp::Or)
            {
                const size_t shortCut = Emit(next->op, -1);
                Binary(next->precedence + 1);
                Land(shortCut);
                Emit(EOp::Truth, 0);
            }
            else
            {
                Binary(next->precedence + 1);
                Emit(next->op, -1);
            }
        }
        --m_nesting;
    }

    void Operand()
    {
        const char first = Peek();
        if (Accept('('))
        {
            Conditional();
            Require(Accept(')'));
        }
        else if (Accept('+') || Accept('-') || Accept('~') || Accept('!'))
        {
            Binary(kPowerPrecedence);
            if (first != '+')
                Emit(first == '-' ? EOp::Negate : first == '~' ? EOp::Complement : EOp::Not, 0);
        }
        else if (IsDigit(first) || first == '.')
        {
            Literal();
        }
        else
        {
            const std::string_view word = Take(WordEnd(0));
            if (Accept('('))
                Call(word);
            else
                Name(word);
        }
    }

    void Literal()
    {
        size_t end = WordEnd(0);
        if (std::string_view digits = m_rest; !SkipHexPrefix(digits) && Upper(m_rest[end - 1]) == 'E' &&
                                              end < m_rest.size() && (m_rest[end] == '+' || m_rest[end] == '-'))
            end = WordEnd(end + 1);

        const auto number = ParseNumber(Take(end));
        if (!number)
            throw SyntaxError();
        if (number->IsFloat())
            Push(EOp::Float).real = number->Float();
        else
            Push(EOp::Integer).integer = number->Integer();
    }

    void Call(std::string_view name)
    {
        const auto* const function = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                                                  [&](const Function& known) { return IsBuiltIn(name, known.name); });
        Require(function != std::end(kFunctions));
        Conditional();
        if (function->name == "ROUND" && Accept(','))
        {
            Conditional();
            Emit(EOp::RoundTo, -1);
        }
        else
        {
            m_code[Emit(function->op, 0)].function = function->function;
        }
        Require(Accept(')'));
    }

    void Name(std::string_view word)
    {
        Require(!word.empty());
        if (word == m_argument)
        {
            Push(EOp::Argument);
            return;
        }

        // "Gain.Max" may be declared as it stands, or as "Gain".
        const std::string_view stem = word.substr(0, word.find('.'));
        const Symbol* symbol = FindSymbol(word);
        if (symbol && !symbol->node)
            return Whole(symbol->text);
        const bool declaredWhole = symbol != nullptr;
        if (!declaredWhole)
            symbol = FindSymbol(stem);
        if (symbol && symbol->node)
        {
            if (!Variable(*symbol->node, word.substr(stem.size())))
                Require(declaredWhole && Variable(*symbol->node, ""));
            return;
        }

        for (const auto& constant : kConstants)
        {
            if (IsBuiltIn(word, constant.first))
            {
                Push(EOp::Float).real = constant.second;
                return;
            }
        }
        throw SyntaxError();
    }

    /// False for a suffix that means nothing.
    bool Variable(CNode& node, std::string_view suffix)
    {
        if (constexpr std::string_view kEntry = ".Entry."; suffix.starts_with(kEntry))
        {
            m_compiler.m_allowance.Spend(node.Name().size());
            CNode* const entry = m_compiler.m_map.Find(EntryNodeName(node.Name(), suffix.substr(kEntry.size())));
            Require(entry && entry->GetPrincipalInterfaceType() == intfIEnumEntry);
            Push(EOp::Entry).node = entry;
            return true;
        }
        for (const auto& known : kSuffixes)
        {
            if (known.first == suffix)
            {
                Push(known.second).node = &node;
                return true;
            }
        }
        return false;
    }

    const Symbol* FindSymbol(std::string_view name)
    {
        const std::vector<Symbol>& symbols = m_compiler.m_symbols;
        m_compiler.m_allowance.Spend(symbols.size() * (name.size() + 4) / 64);
        const auto found =
            std::find_if(symbols.begin(), symbols.end(), [&](const Symbol& symbol) { return symbol.name == name; });
        return found == symbols.end() ? nullptr : &*found;
    }

    char Peek()
    {
        while (!m_rest.empty() && IsBlank(m_rest.front()))
            m_rest.remove_prefix(1);
        return m_rest.empty() ? '\0' : m_rest.front();
    }

    bool Accept(char expected)
    {
        const bool found = Peek() == expected;
        if (found)
            m_rest.remove_prefix(1);
        return found;
    }

    const Operator* PeekOperator()
    {
        const char first = Peek();
        if (first == ')' || first == '\0')
            return nullptr;
        for (const Operator& candidate : kOperators)
            if (candidate.text.front() == first && m_rest.starts_with(candidate.text))
                return &candidate;
        return nullptr;
    }

    size_t WordEnd(size_t position) const
    {
        while (position < m_rest.size() && IsWordCharacter(m_rest[position]))
            ++position;
        return position;
    }

    std::string_view Take(size_t length)
    {
        const std::string_view taken = m_rest.substr(0, length);
        m_rest.remove_prefix(length);
        return taken;
    }

    /// `growth` is what the instruction does to the height of the stack, for the code that follows it.
    size_t Emit(EOp op, int growth)
    {
        m_compiler.m_allowance.Spend(4);
        m_height += static_cast<uint32_t>(growth);
        m_maxHeight = std::max(m_maxHeight, m_height);
        m_code.emplace_back().op = op;
        return m_code.size() - 1;
    }

    CFormula::Instruction& Push(EOp op) { return m_code[Emit(op, 1)]; }
    void Land(size_t jump) { m_code[jump].integer = static_cast<int64_t>(m_code.size()); }

    CFormulaCompiler& m_compiler;
    std::vector<CFormula::Instruction>& m_code;
    std::string_view m_argument;
    std::string_view m_rest;
    unsigned m_nesting = 0;
    uint32_t m_height = 0;
    uint32_t m_maxHeight = 0;
};

CFormula CFormulaCompiler::Compile(std::string_view formula, bool inFloats, std::string_view argument)
{
    m_code.clear();
    try
    {
        const uint32_t stackSize = CParser(*this, argument).Parse(formula);
        return {m_code, stackSize, inFloats};
    }
    catch (const SyntaxError&)
    {
        return {};
    }
}
} // namespace GenApi
