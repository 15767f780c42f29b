// How check_descriptions judges the refusal of a verified write: from the text of the description and of the refusal,
// without asking the node map that refused.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Refusals
{
/// A node that a write reads or writes on its way.
struct SReached
{
    std::string_view kind; ///< The element that declares it.
    /// What the elements that declare it hold. A nested node's name may be declared again inside another node.
    std::vector<std::string_view> bodies;
    bool isWritten = false; ///< Whether the value goes to it, as it does to the ports of the registers it goes to.
};

/// What a judge knows of a value's way: each node on it, by name.
using Way = std::map<std::string_view, SReached, std::less<>>;

/// How a refusal stands to the rule of a verified write.
enum class ERefusal : uint8_t
{
    /// A node that the value goes to names its access, its range, its increment, what it can hold, its entries or its
    /// error; or a node that the write reads names its port, a value that is none of its entries, or that it cannot be
    /// read.
    Explained,
    NoResult,   ///< A node on the way names a calculation of its own that has no result for the value, and is listed.
    Unexplained ///< Anything else.
};

/// The elements of a description that declare nodes, found by name in the text.
class CDeclarations
{
public:
    /// Keeps views of `xml`, and so do the ways that it gives.
    explicit CDeclarations(std::string_view xml);

    /// The node and every node that a value written to it reaches by a link that a write follows: to where the value
    /// goes (pValue, pValueCopy, pValueIndexed, pValueDefault, pCommandValue), to what places a register (pAddress,
    /// a nested IntSwissKnife, pIndex with its pOffset, pLength, pPort), to the variables of formulas, to what decides
    /// access (pIsImplemented, pIsAvailable, pIsLocked), to ranges (pMin, pMax, pInc) and to errors (pError), and on
    /// from each of these. A StructEntry has the links of its StructReg's own elements besides.
    Way WayOf(std::string_view name) const;

    /// Whether a value written to the node passes a formula, a converter or a swiss knife, on its way to the device.
    bool HasFormula(std::string_view name) const;

private:
    struct Link
    {
        std::string_view element; ///< Such as pValue.
        std::string_view target;
    };

    struct Declaration
    {
        std::string_view kind;
        std::vector<std::string_view> bodies;
        std::vector<Link> links;
    };

    Way Walk(std::string_view name, const std::vector<std::string_view>& elements) const;

    std::map<std::string_view, Declaration, std::less<>> m_nodes;
};

ERefusal Judge(std::string_view refusal, const Way& way);
} // namespace Refusals
