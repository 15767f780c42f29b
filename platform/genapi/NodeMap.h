#pragma once

#include "platform/genapi/Interfaces.h"
#include "platform/genapi/LinkGraph.h"

#include <memory>
#include <string_view>

namespace GenApi
{
class CNode;

/// Owns the nodes and the links between them. Which nodes and links there are never changes once the map is built;
/// the lock guards everything else.
class CNodeMap final : public INodeMap
{
public:
    struct Listener
    {
        uint64_t eventId;
        CNode* node;
    };

    explicit CNodeMap(std::string deviceName);
    ~CNodeMap() override;

    /// Throws InvalidArgumentException for a null map.
    static CNodeMap& Of(INodeMap* map);

    INode* GetNode(const GenICam::gcstring& Name) const override;
    void GetNodes(NodeList_t& Nodes) const override;
    CLock& GetLock() const override { return m_lock; }

    // The steps of building, in their order.
    CNode& Add(std::unique_ptr<CNode> node, std::string name);
    void IndexNames();
    void AddListener(Listener listener) { m_listeners.push_back(listener); }
    void SetLinks(std::span<const CLinkGraph::Link> links);

    const std::string& DeviceName() const { return m_deviceName; }
    CNode* Find(std::string_view name) const;
    const std::vector<std::unique_ptr<CNode>>& Nodes() const { return m_nodes; }
    const std::vector<Listener>& Listeners() const { return m_listeners; }
    const CLinkGraph& Links() const { return m_links; }

    /// The selectors of a feature, and theirs; each comes after those that select it.
    std::vector<CNode*> SelectorsOf(const CNode& feature);

    /// Drops every cached register that may be stale now that `origin` has changed, and returns the nodes that may
    /// have changed with it. The list lasts until the next call.
    std::span<const NodeIndex> Invalidate(const CNode& origin, bool originIsStale);

    /// Makes all nodes compute their values and access modes anew, from the registers' caches where those are valid.
    void ForgetResults() { m_epoch = ++m_clock; }

    /// The work done by all operations so far.
    uint64_t Steps() const { return m_steps; }

    /// Tells the exceptions of a device's port from our own, even if they are of the same class.
    uint64_t PortFailures() const { return m_portFailures; }
    void CountPortFailure() { ++m_portFailures; }

private:
    friend class COperation;

    /// The last walks that came by a node.
    struct Visit
    {
        uint64_t affected = 0;
        uint64_t stale = 0;
    };

    size_t SlotOf(std::string_view name) const;

    std::string m_deviceName;
    uint64_t m_seed; // Keeps a description from choosing names that all collide.
    mutable CLock m_lock;
    std::vector<std::unique_ptr<CNode>> m_nodes;
    std::vector<CNode*> m_byName; // Open addressing; the size is a power of two.
    std::vector<Listener> m_listeners;
    CLinkGraph m_links;

    uint64_t m_clock = 1; // Gives each epoch, operation and walk a number of its own.
    uint64_t m_epoch = 1;
    uint64_t m_steps = 0;
    uint64_t m_portFailures = 0;

    // Scratch space of the walks, none of which calls a port or a callback.
    std::vector<Visit> m_visits;
    std::vector<NodeIndex> m_affected;
    std::vector<NodeIndex> m_stale;
};
} // namespace GenApi
