#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace GenApi
{
/// The recursive lock of a node map. Its holder can let go of it altogether for a while, which a callback needs
/// before it waits for another thread that uses the map.
class CLock
{
public:
    void lock()
    {
        if (IsHeld())
            ++m_depth;
        else
            Resume(1);
    }

    void unlock()
    {
        if (--m_depth == 0)
            Release();
    }

    /// Releases every level that the calling thread holds, and returns how many there were.
    unsigned Suspend()
    {
        if (!IsHeld())
            return 0;
        const unsigned depth = m_depth;
        Release();
        return depth;
    }

    /// Takes back what Suspend() released.
    void Resume(unsigned depth)
    {
        if (depth == 0)
            return;
        m_mutex.lock();
        m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        m_depth = depth;
    }

private:
    // Relaxed is enough: a thread finds its own ID here only if it has stored it itself.
    bool IsHeld() const { return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

    void Release()
    {
        m_owner.store({}, std::memory_order_relaxed);
        m_mutex.unlock();
    }

    std::mutex m_mutex; // Guards m_depth, and the node map.
    std::atomic<std::thread::id> m_owner{};
    unsigned m_depth = 0;
};

using AutoLock = std::lock_guard<CLock>;
} // namespace GenApi
