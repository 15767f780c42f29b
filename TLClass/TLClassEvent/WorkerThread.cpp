#include "TLClass/TLClassEvent/WorkerThread.h"

#include "common/LogWriter.h"

namespace
{
constexpr uint32_t kFailurePauseMs = 20;
}

void STOP_SIGNAL::Request()
{
    ++m_pending;
    m_event.Set();
}

void STOP_SIGNAL::Drain()
{
    m_pending = 0;
    m_event.Wait(0);
}

void STOP_SIGNAL::__PauseIfSpinning(Clock::time_point& lastFailure)
{
    // On a lost device every wait fails at once. An ordinary timeout is not followed by a pause, which would delay a
    // frame that arrives just then.
    if (Clock::now() - lastFailure < std::chrono::milliseconds(kFailurePauseMs))
        m_event.Wait(kFailurePauseMs);
    lastFailure = Clock::now();
}

bool THREAD_INFO::Start(os::ThreadPriority priority, std::function<void()> body)
{
    Join();
    m_thread = os::CThread::CreateSuspended([run = std::move(body)] { LogFailure(run); }, priority);
    if (!m_thread)
        return false;
    m_id = m_thread->GetId();
    m_thread->Resume();
    return true;
}

bool THREAD_INFO::WaitFinished(uint32_t timeoutMs)
{
    return !m_thread || m_thread->Wait(timeoutMs);
}

void THREAD_INFO::Join()
{
    // The ID must name the thread for as long as handlers run on it, and not after the system may have reused it.
    while (!WaitFinished(kEventWaitMs))
    {
    }
    m_id = 0;
    m_thread.reset();
}
