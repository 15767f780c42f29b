// The pattern of the library's worker threads. Their owner starts and stops them, never from the thread itself.
#pragma once

#include "common/UnCopyable.h"
#include "platform/os/Os.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

/// The counted stop request of a worker thread.
class STOP_SIGNAL : CUnCopyable
{
public:
    void Request();
    /// Consumes the earlier requests, so that they do not stop the next thread.
    void Drain();

    /// Runs passes until a stop is requested. A pass returns false when its wait failed.
    template <class Pass>
    void RunUntilRequested(Pass pass)
    {
        Clock::time_point lastFailure;
        while (m_pending == 0)
        {
            if (!pass())
                __PauseIfSpinning(lastFailure);
        }
    }

private:
    using Clock = std::chrono::steady_clock;

    void __PauseIfSpinning(Clock::time_point& lastFailure);

    os::CEvent m_event;
    std::atomic<uint32_t> m_pending{0};
};

/// The record of a worker thread. Destroying or restarting it waits for the thread's end.
class THREAD_INFO : CUnCopyable
{
public:
    ~THREAD_INFO() { Join(); }

    /// False when the system refuses. The ID can be read before the body runs, and what the body throws is logged.
    bool Start(os::ThreadPriority priority, std::function<void()> body);
    /// True when there is no thread, or when it has ended within the time.
    bool WaitFinished(uint32_t timeoutMs);
    /// Waits without limit and clears the record.
    void Join();

    /// 0 when there is no thread. Any thread may ask.
    uint32_t GetID() const { return m_id; }

private:
    std::unique_ptr<os::CThread> m_thread;
    std::atomic<uint32_t> m_id{0};
};

/// How long an event thread waits in the producer before it looks at its stop signal again.
constexpr uint32_t kEventWaitMs = 1000;

/// How long a stop gives an EventKill to take effect before it repeats it. A producer may refuse a kill, or drop one
/// that comes just before the wait that it is meant for.
constexpr uint32_t kKillIntervalMs = 50;
