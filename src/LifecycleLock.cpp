#include "src/LifecycleLock.h"

#include "common/QvException.h"

#include <utility>

namespace
{
thread_local CHandlerFrame* t_innermostFrame = nullptr;
thread_local unsigned t_lifecycleDepth = 0;
thread_local unsigned t_handlerDepth = 0;
} // namespace

CHandlerCall::CHandlerCall()
{
    ++t_handlerDepth;
}

CHandlerCall::~CHandlerCall()
{
    --t_handlerDepth;
}

bool CHandlerCall::IsRunning()
{
    return t_handlerDepth != 0;
}

CHandlerFrame::CHandlerFrame(GenApi::CLock& nodeMapLock)
    : m_nodeMapLock(nodeMapLock), m_outer(t_innermostFrame), m_firedByLifecycleChange(t_lifecycleDepth != 0)
{
    t_innermostFrame = this;
}

CHandlerFrame::~CHandlerFrame()
{
    t_innermostFrame = m_outer;
}

void CHandlerFrame::RefuseIfFiredByLifecycleChange(const char* refusal, const SourcePlace& place)
{
    if (__IsFiredByLifecycleChange(t_innermostFrame))
        throw CInvalidCallError(refusal, place);
}

bool CHandlerFrame::__IsFiredByLifecycleChange(const CHandlerFrame* frame)
{
    return frame != nullptr && frame->m_firedByLifecycleChange;
}

void CHandlerFrame::__SuspendLocks(CHandlerFrame* frame)
{
    if (frame == nullptr)
        return;
    __SuspendLocks(frame->m_outer);
    frame->m_suspendedDepth = frame->m_nodeMapLock.Suspend();
}

void CHandlerFrame::__ResumeLocks(CHandlerFrame* frame)
{
    // Outermost first, which is the order in which the thread took them.
    if (frame == nullptr)
        return;
    __ResumeLocks(frame->m_outer);
    frame->m_nodeMapLock.Resume(frame->m_suspendedDepth);
}

CHandlerPause::CHandlerPause() : m_paused(std::exchange(t_innermostFrame, nullptr))
{
    CHandlerFrame::__SuspendLocks(m_paused);
}

CHandlerPause::~CHandlerPause()
{
    CHandlerFrame::__ResumeLocks(m_paused);
    t_innermostFrame = m_paused;
}

CLifecycleLock::CLifecycleLock(os::CCriticalSection& lock, const SourcePlace& place) : m_lock(lock)
{
    if (CHandlerFrame::__IsFiredByLifecycleChange(m_pause.m_paused))
        throw CInvalidCallError("Can't start, stop, open or close in a feature callback of such a call", place);

    m_lock.lock();
    ++t_lifecycleDepth;
}

CLifecycleLock::~CLifecycleLock()
{
    --t_lifecycleDepth;
    m_lock.unlock();
}
