// Handlers of the application may call anything, from inside whatever their caller holds: feature handlers run inside
// their node map's lock. Starting, stopping, opening, closing and Uninit wait for threads that may in turn be waiting
// for what the handler's caller holds. The classes here keep that from hanging.
#pragma once

#include "common/LogWriter.h"
#include "common/SourcePlace.h"
#include "common/UnCopyable.h"
#include "platform/genapi/GenApi.h"
#include "platform/os/Os.h"

#include <utility>

/// Marks the calling thread as running one of the application's handlers, of whatever kind. Whoever called the handler
/// may hold what another thread waits for: a stream that it stops, a node map that it writes, the thread itself.
class CHandlerCall : CUnCopyable
{
public:
    CHandlerCall();
    ~CHandlerCall();

    /// Whether the calling thread is inside a handler; a call that could wait for another thread must not wait there.
    static bool IsRunning();
};

/// Runs a handler of the application, and logs what it throws.
template <typename Step>
void CallHandler(const char* failureText, const SourcePlace& place, Step&& step)
{
    const CHandlerCall call;
    LogFailureAs(failureText, place, std::forward<Step>(step));
}

/// Marks the calling thread as running a feature handler inside a node map's lock.
class CHandlerFrame : CUnCopyable
{
public:
    explicit CHandlerFrame(GenApi::CLock& nodeMapLock);
    ~CHandlerFrame();

    /// Refuses a call from a feature handler that a start, stop, open or close fired. That change holds its stream or
    /// device, and a call that waits for another thread may wait for one that waits for the change.
    static void RefuseIfFiredByLifecycleChange(const char* refusal, const SourcePlace& place);

private:
    friend class CHandlerPause;
    friend class CLifecycleLock;

    static bool __IsFiredByLifecycleChange(const CHandlerFrame* frame);
    static void __SuspendLocks(CHandlerFrame* frame);
    static void __ResumeLocks(CHandlerFrame* frame);

    GenApi::CLock& m_nodeMapLock;
    CHandlerFrame* const m_outer;
    const bool m_firedByLifecycleChange;
    unsigned m_suspendedDepth = 0;
};

/// Lets go of the node maps whose handlers the thread is running, while it waits for a thread that may need them.
class CHandlerPause : CUnCopyable
{
public:
    CHandlerPause();
    ~CHandlerPause();

private:
    friend class CLifecycleLock;

    CHandlerFrame* const m_paused; // the innermost one; handlers fired meanwhile begin a chain of their own
};

/// Holds the lock that orders the changes of state of one stream or device, and pauses the thread's handlers meanwhile.
/// A handler that such a change has fired is refused: that change is only half done.
class CLifecycleLock : CUnCopyable
{
public:
    CLifecycleLock(os::CCriticalSection& lock, const SourcePlace& place);
    ~CLifecycleLock();

private:
    const CHandlerPause m_pause;
    os::CCriticalSection& m_lock;
};
