#pragma once

#include "TLClass/TLClassEvent/EventCallbacks.h"
#include "TLClass/TLClassEvent/NativeNewBufferEvent.h"
#include "TLClass/TLClassEvent/WorkerThread.h"
#include "common/Synchronized.h"

/// Delivers the filled buffers of one stream to its callback, on a thread that runs from a start to a stop.
class CNewBufferEvent : CUnCopyable
{
public:
    explicit CNewBufferEvent(const CGenTLLib* lib) : m_native(lib) {}
    ~CNewBufferEvent() { StopGetNewBuffer(); }

    // A callback that is running is kept until it returns; only a stop waits for that.
    void SetNewBufferCallback(const INewBufferCallback& callback);
    void ClearNewBufferCallback();
    bool HasNewBufferCallback();

    // The stream's lock serialises these two. There is a thread only when a callback is held at the start.
    void StartGetNewBuffer(const TLClass::IBufferInitInfo& settings);
    void StopGetNewBuffer();

    uint32_t GetThreadID() const { return m_thread.GetID(); }
    CNativeNewBufferEvent* GetNativeNewBufferEvent() { return &m_native; }

private:
    void __OnThreadGetImage();
    bool __DeliverNextBuffer();
    void __CallNewBufferCallback(const BUFFER_INFORMATION* info);

    // No lock is held while the callback runs, since it may take those under which it was registered. The thread has a
    // copy of its own, so that a frame costs no lock either.
    CSynchronized<std::shared_ptr<INewBufferCallback>> m_callback;
    std::atomic<bool> m_callbackChanged{false};
    std::shared_ptr<INewBufferCallback> m_callbackOfThread;

    CNativeNewBufferEvent m_native;
    STOP_SIGNAL m_stop;
    THREAD_INFO m_thread;
    bool m_running = false;
};
