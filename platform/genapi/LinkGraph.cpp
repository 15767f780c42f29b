/*
 * Groups a map's links by source and by user, then checks that walks over parents and children
 * end. The check walks through both tables, so they are built first. The constructor throws for a
 * graph that fails, so recursion over parental links can rely on kMaxDepth.
 */
#include "platform/genapi/LinkGraph.h"

#include "platform/genapi/Exceptions.h"

#include <algorithm>
#include <numeric>

namespace GenApi
{
CLinkGraph::CAdjacency::CAdjacency(size_t nodeCount, std::span<const Link> links, NodeIndex Link::*from,
                                   NodeIndex Link::*to)
    : m_first(nodeCount + 1), m_ends(links.size())
{
    // A counting sort: the counts 2, 0, 1 become the group ends 2, 2, 3, and the extra last slot
    // keeps the total 3.
    for (const Link& link : links)
        ++m_first[link.*from];
    std::partial_sum(m_first.begin(), m_first.end(), m_first.begin());
    // Filling each group from its end turns the ends into starts, here 0, 2, 2, and taking the
    // links backwards keeps their given order.
    for (auto link = links.rbegin(); link != links.rend(); ++link)
        m_ends[--m_first[(*link).*from]] = {(*link).*to, link->kind};
}

CLinkGraph::CLinkGraph(size_t nodeCount, std::span<const Link> links)
    : m_users(nodeCount, links, &Link::source, &Link::user), m_sources(nodeCount, links, &Link::user, &Link::source)
{
    if (CheckHierarchy(nodeCount))
        return;

    // Two features may well limit each other, since neither's value follows from its limits. Only the walk from child
    // to parent has to end.
    m_limitsAreParental = false;
    if (!CheckHierarchy(nodeCount))
        throw GenICam::RuntimeException("The description's links form a cycle");
}

bool CLinkGraph::CheckHierarchy(size_t nodeCount) const
{
    struct Measure
    {
        uint32_t openChildren = 0;
        uint32_t depth = 0;
        uint64_t unfolded = 1; // A category is counted once for each path that leads to it.
    };
    const uint64_t maxUnfolded = 65536 + 16 * uint64_t{nodeCount};

    std::vector<Measure> measures(nodeCount);
    std::vector<NodeIndex> finished;
    finished.reserve(nodeCount);
    for (NodeIndex node = 0; node < nodeCount; ++node)
    {
        for (const End& source : Sources(node))
            measures[node].openChildren += IsParental(source.kind) ? 1 : 0;
        if (measures[node].openChildren == 0)
            finished.push_back(node);
    }

    // A node joins the list once its last child is done, so the nodes of a cycle and their
    // ancestors never join.
    for (size_t next = 0; next < finished.size(); ++next)
    {
        const Measure child = measures[finished[next]];
        // Tested before the values are passed on, so that sums growing from level to level cannot
        // overflow.
        if (child.depth > kMaxDepth || child.unfolded > maxUnfolded)
            throw GenICam::RuntimeException("The description's links are nested too deeply");

        for (const End& user : Users(finished[next]))
        {
            if (!IsParental(user.kind))
                continue;
            Measure& parent = measures[user.node];
            parent.depth = std::max(parent.depth, child.depth + 1);
            if (user.kind == ELink::Member)
                parent.unfolded += child.unfolded;
            if (--parent.openChildren == 0)
                finished.push_back(user.node);
        }
    }
    return finished.size() == nodeCount;
}
} // namespace GenApi
