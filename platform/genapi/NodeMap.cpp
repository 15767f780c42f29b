#include "platform/genapi/NodeMap.h"

#include "platform/genapi/Node.h"

#include <bit>
#include <chrono>
#include <cstring>

namespace GenApi
{
namespace
{
uint64_t Hash(std::string_view name, uint64_t seed)
{
    uint64_t hash = seed ^ name.size();
    const auto mix = [&](uint64_t word) {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15;
        hash ^= hash >> 32;
    };

    uint64_t word = 0;
    for (; name.size() >= sizeof word; name.remove_prefix(sizeof word))
    {
        std::memcpy(&word, name.data(), sizeof word);
        mix(word);
    }
    word = 0;
    for (const char c : name)
        word = word << 8 | static_cast<uint8_t>(c);
    mix(word);
    mix(seed);
    return hash;
}
} // namespace

CNodeMap::CNodeMap(std::string deviceName)
    : m_deviceName(std::move(deviceName)),
      m_seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()))
{
}

CNodeMap::~CNodeMap() = default;

CNodeMap& CNodeMap::Of(INodeMap* map)
{
    auto* const own = dynamic_cast<CNodeMap*>(map);
    if (!own)
        throw GenICam::InvalidArgumentException("No node map");
    return *own;
}

INode* CNodeMap::GetNode(const GenICam::gcstring& Name) const
{
    return Find(Name);
}

void CNodeMap::GetNodes(NodeList_t& Nodes) const
{
    Nodes.clear();
    for (const auto& node : m_nodes)
        Nodes.push_back(node.get());
}

CNode& CNodeMap::Add(std::unique_ptr<CNode> node, std::string name)
{
    node->Enrol(*this, static_cast<NodeIndex>(m_nodes.size()), std::move(name));
    return *m_nodes.emplace_back(std::move(node));
}

void CNodeMap::IndexNames()
{
    m_byName.resize(std::bit_ceil(2 * m_nodes.size() + 1));
    for (const auto& node : m_nodes)
        if (CNode*& slot = m_byName[SlotOf(node->Name())]; !slot && !node->Name().empty())
            slot = node.get();
}

void CNodeMap::SetLinks(std::span<const CLinkGraph::Link> links)
{
    m_links = CLinkGraph(m_nodes.size(), links);
    m_visits.resize(m_nodes.size());
}

size_t CNodeMap::SlotOf(std::string_view name) const
{
    const size_t mask = m_byName.size() - 1;
    size_t slot = static_cast<size_t>(Hash(name, m_seed)) & mask;
    while (m_byName[slot] && m_byName[slot]->Name() != name)
        slot = (slot + 1) & mask;
    return slot;
}

CNode* CNodeMap::Find(std::string_view name) const
{
    return m_byName[SlotOf(name)];
}

std::vector<CNode*> CNodeMap::SelectorsOf(const CNode& feature)
{
    struct Frame
    {
        NodeIndex node;
        size_t nextSource;
    };

    const uint64_t walk = ++m_clock;
    m_visits[feature.Index()].affected = walk;
    std::vector<CNode*> selectors;
    for (std::vector<Frame> path{{feature.Index(), 0}}; !path.empty(); ++m_steps)
    {
        const auto sources = m_links.Sources(path.back().node);
        if (path.back().nextSource == sources.size())
        {
            selectors.push_back(m_nodes[path.back().node].get());
            path.pop_back();
        }
        else if (const CLinkGraph::End source = sources[path.back().nextSource++];
                 source.kind == ELink::Selector && std::exchange(m_visits[source.node].affected, walk) != walk)
        {
            path.push_back({source.node, 0});
        }
    }
    selectors.pop_back(); // The feature itself.
    return selectors;
}

std::span<const NodeIndex> CNodeMap::Invalidate(const CNode& origin, bool originIsStale)
{
    ForgetResults();
    const uint64_t walk = ++m_clock;
    const auto reach = [&](std::vector<NodeIndex>& list, uint64_t Visit::*visit, NodeIndex node) {
        ++m_steps;
        if (std::exchange(m_visits[node].*visit, walk) != walk)
            list.push_back(node);
    };
    m_affected.clear();
    m_stale.clear();
    reach(m_affected, &Visit::affected, origin.Index());
    if (originIsStale)
        reach(m_stale, &Visit::stale, origin.Index());

    // Upwards lies whatever depends on the origin.
    for (size_t next = 0; next < m_affected.size(); ++next)
    {
        for (const CLinkGraph::End& user : m_links.Users(m_affected[next]))
        {
            reach(m_affected, &Visit::affected, user.node);
            if (user.kind == ELink::Invalidator || user.kind == ELink::Selector)
            {
                reach(m_stale, &Visit::stale, user.node);
                originIsStale = originIsStale || user.node == origin.Index();
            }
        }
    }

    // Invalidators and selectors mostly name features, but what the device has changed is the registers below them.
    for (size_t next = 0; next < m_stale.size(); ++next)
        for (const CLinkGraph::End& source : m_links.Sources(m_stale[next]))
            if (source.kind == ELink::Value || source.kind == ELink::Limit || source.kind == ELink::Sibling)
                reach(m_stale, &Visit::stale, source.node);

    for (const std::vector<NodeIndex>* list : {&m_affected, &m_stale})
        for (const NodeIndex node : *list)
            if (node != origin.Index() || originIsStale)
                m_nodes[node]->DropCache();
    return m_affected;
}
} // namespace GenApi
