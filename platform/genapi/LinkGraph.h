#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace GenApi
{
/// A node's place in its map.
using NodeIndex = uint32_t;

/// Why one node, the user, depends on another, its source.
enum class ELink : uint8_t
{
    Value,       ///< The user's value or access mode is computed from the source.
    Limit,       ///< The source bounds what may be written: an end of the range, or an entry.
    Place,       ///< The source is the user's port, or tells its address or length.
    Member,      ///< The user is a category that lists the source.
    Invalidator, ///< The device may change the user when the source changes.
    Selector,    ///< The source chooses which of several values the user stands for.
    Sibling      ///< Both are fields of one register.
};

/// The links between the nodes of a map, in both directions.
class CLinkGraph
{
public:
    struct Link
    {
        NodeIndex user;
        NodeIndex source;
        ELink kind;
    };

    /// A link as seen from one of its nodes.
    struct End
    {
        NodeIndex node;
        ELink kind;
    };

    /// Bounds every recursion over parents or children. Real descriptions stay below a tenth of it.
    static constexpr uint32_t kMaxDepth = 256;

    CLinkGraph() = default;
    /// Throws RuntimeException where parents and children form a cycle, or nest or unfold absurdly.
    CLinkGraph(size_t nodeCount, std::span<const Link> links);

    /// Both keep the order in which the links were given.
    std::span<const End> Users(NodeIndex node) const { return m_users.Of(node); }
    std::span<const End> Sources(NodeIndex node) const { return m_sources.Of(node); }

    /// Whether a link of this kind makes its user a parent of its source.
    bool IsParental(ELink kind) const { return kind <= ELink::Member && (kind != ELink::Limit || m_limitsAreParental); }

private:
    class CAdjacency
    {
    public:
        CAdjacency() = default;
        CAdjacency(size_t nodeCount, std::span<const Link> links, NodeIndex Link::*from, NodeIndex Link::*to);

        std::span<const End> Of(NodeIndex node) const
        {
            return {m_ends.data() + m_first[node], m_ends.data() + m_first[node + 1]};
        }

    private:
        std::vector<uint32_t> m_first;
        std::vector<End> m_ends;
    };

    /// False for a cycle.
    bool CheckHierarchy(size_t nodeCount) const;

    CAdjacency m_users;
    CAdjacency m_sources;
    bool m_limitsAreParental = true;
};
} // namespace GenApi
