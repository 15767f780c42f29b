// How a node map is built from XML. The nodes see their elements through IProperty, and so know nothing of the parser.
#pragma once

#include "platform/genapi/Formula.h"
#include "platform/genapi/LinkGraph.h"
#include "platform/genapi/Number.h"
#include "platform/genapi/Tags.h"

#include <initializer_list>
#include <string_view>
#include <utility>

namespace GenApi
{
class CNode;
class CNodeMap;

/// One child element of a node's element. Its texts last until the map is built. Whatever cannot be understood or
/// found is a RuntimeException.
class IProperty
{
public:
    /// As it stands in the description, with the blanks around it.
    virtual std::string_view Text() = 0;
    /// Empty if absent.
    virtual std::string_view Attribute(const char* name) = 0;
    virtual CNode& Find(std::string_view name) = 0;
    /// The node that this element itself declares.
    virtual CNode& Nested() = 0;
    /// Records that the node being built depends on `source`, and returns that.
    virtual CNode& Depend(CNode& source, ELink kind) = 0;
    /// Records that the node being built is a selector of `feature`.
    virtual void Select(CNode& feature) = 0;
    /// The compiler that collects the symbols and formulas of the node being built.
    virtual CFormulaCompiler& Formulas() = 0;
    [[noreturn]] virtual void Refuse(std::string_view text) = 0;

    std::string_view Word() { return Trimmed(Text()); }
    CNode& Link(ELink kind) { return Depend(Find(Word()), kind); }
    CNumber Number() { return NumberOf(Text()); }

    CNumber NumberOf(std::string_view text)
    {
        const auto number = ParseNumber(text);
        if (!number)
            Refuse(text);
        return *number;
    }

    template <class T>
    T Choice(std::initializer_list<std::pair<std::string_view, T>> choices)
    {
        const std::string_view word = Word();
        for (const auto& choice : choices)
            if (choice.first == word)
                return choice.second;
        Refuse(word);
        return {};
    }

protected:
    ~IProperty() = default;
};

/// Fills an empty map. Throws RuntimeException for a faulty description.
void LoadDescription(std::string_view xml, CNodeMap& map);
} // namespace GenApi
