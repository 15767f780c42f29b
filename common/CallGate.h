#pragma once

#include "common/UnCopyable.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

/// Lets any number of calls use a resource at once, and lets its owner shut new ones out and wait for the rest to
/// leave. Unlike a lock it never makes a call wait, so handlers can pass it while the owner waits for their thread.
class CCallGate : CUnCopyable
{
public:
    /// One call's stay. It is false when the gate was closed.
    class CPass : CUnCopyable
    {
    public:
        explicit CPass(CCallGate& gate);
        ~CPass();

        explicit operator bool() const { return m_gate != nullptr; }

    private:
        CCallGate* m_gate = nullptr;
    };

    /// A new gate is closed once. It admits calls when every Close has been answered by an Open.
    void Open();
    void Close();
    bool IsClosed();

    /// True when no call was inside, at once or within the time.
    bool WaitUntilEmpty(uint32_t timeoutMs);
    void WaitUntilEmpty();

private:
    std::mutex m_mutex; // guards both counts
    std::condition_variable m_emptied;
    uint32_t m_closings = 1;
    uint32_t m_calls = 0;
};
