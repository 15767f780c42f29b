#pragma once

#include "platform/genapi/NodeMap.h"

namespace GenApi
{
/// One registration of a callback. Shared between its node and the operations that are about to call it.
struct Callback
{
    CNode* node;
    std::function<void(INode*)> function;
    bool registered = true;
    uint64_t queuedBy = 0; ///< The last operation that has it on its list.
};

/// A result that a node remembers, and for how long: the number of an epoch or of an operation.
template <class T>
struct Memo
{
    uint64_t stamp = 0;
    T value{};
};

/// One call into a node map from outside. It holds the lock and everything that is in progress, so that the map itself
/// is at rest whenever a callback runs.
class COperation
{
public:
    explicit COperation(CNodeMap& map, bool verifying = false, bool ignoringCache = false)
        : verify(verifying), askForErrors(verifying), ignoreCache(ignoringCache), m_lock(map.m_lock), m_map(map),
          m_id(++map.m_clock), m_stamp(m_id), m_stepLimit(map.m_steps + kMaxSteps)
    {
    }

    const bool verify;
    bool askForErrors;
    const bool ignoreCache;
    bool isCommand = false; ///< What a command writes is not what the register holds afterwards.
    bool checkOnly = false; ///< The nodes on the way check the value that reaches them, and nothing is written.

    /// Counts work, and ends an operation that a description has blown up.
    void Spend(uint64_t steps)
    {
        m_map.m_steps += steps;
        if (m_map.m_steps > m_stepLimit || m_depth > kMaxDepth)
            GiveUp();
    }

    /// Runs `work` with the nodes that it stores into checking the value instead of writing it.
    template <class Work>
    void CheckOnly(Work&& work)
    {
        struct Restore
        {
            bool& flag;
            const bool outer;
            ~Restore() { flag = outer; }
        } const restore{checkOnly, std::exchange(checkOnly, true)};
        work();
    }

    /// Runs `work` one link further down.
    template <class Work>
    auto Descend(Work&& work)
    {
        struct Level
        {
            unsigned& depth;
            ~Level() { --depth; }
        } const level{++m_depth};
        Spend(1);
        return work();
    }

    /// Computes a result at most once between two changes of the map. One that rests on an uncached register is kept
    /// only for this operation, which still spares it the many paths that may lead to one node.
    template <class T, class Compute>
    T Remember(Memo<T>& memo, Compute&& compute)
    {
        if (memo.stamp == m_map.m_epoch && !ignoreCache)
            return memo.value;
        if (memo.stamp == m_stamp)
        {
            NoteUncachedRead();
            return memo.value;
        }

        const uint64_t epoch = m_map.m_epoch;
        const uint64_t uncachedReads = m_uncachedReads;
        memo.value = Descend(compute);
        memo.stamp = ignoreCache || m_uncachedReads != uncachedReads ? m_stamp : epoch;
        return memo.value;
    }

    void NoteUncachedRead() { ++m_uncachedReads; }

    /// Invalidates what depends on `node`, and queues the callbacks of all that may have changed.
    void Changed(const CNode& node, bool nodeIsStale = false);

    /// Runs `change`, then fires the callbacks: also when it fails after it has changed something.
    template <class Change>
    void Modify(Change&& change)
    {
        try
        {
            change();
        }
        catch (...)
        {
            FireCallbacks();
            throw;
        }
        FireCallbacks();
    }

private:
    static constexpr uint64_t kMaxSteps = 1 << 21;
    static constexpr unsigned kMaxDepth = CLinkGraph::kMaxDepth + 16;

    [[noreturn]] static void GiveUp();
    void FireCallbacks();

    AutoLock m_lock;
    CNodeMap& m_map;
    const uint64_t m_id;
    uint64_t m_stamp;
    const uint64_t m_stepLimit;
    uint64_t m_uncachedReads = 0;
    unsigned m_depth = 0;
    std::vector<std::shared_ptr<Callback>> m_queued;
};
} // namespace GenApi
