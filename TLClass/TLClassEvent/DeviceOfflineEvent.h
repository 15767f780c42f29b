#pragma once

#include "TLClass/TLClassEvent/EventCallbacks.h"
#include "TLClass/TLClassEvent/NativeDeviceOfflineEvent.h"
#include "TLClass/TLClassEvent/WorkerThread.h"

#include <vector>

/// Watches for the loss of a device on a thread of its own, and then calls each registered callback once.
class CDeviceOfflineEvent : CUnCopyable
{
public:
    explicit CDeviceOfflineEvent(const CGenTLLib* lib) : m_native(lib) {}
    ~CDeviceOfflineEvent() { StopGetDeviceOfflineEventThread(); }

    /// What AddCallback does, after registering the event and starting the thread where that has not been done yet. A
    /// failure leaves the event and the thread as they were.
    void* Watch(GenTL::PORT_HANDLE remotePort, const IDeviceOfflineCallback& callback);
    /// Stops the thread, unregisters the event and forgets that the device was lost. Must not overlap Watch.
    void StopWatching();

    // These three wait for a delivery in progress. The handle of a callback is the address of its clone.
    void* AddCallback(const IDeviceOfflineCallback& callback);
    void RemoveCallback(const void* handle);
    void ClearCallbacks();

    bool IsOffline() const { return m_offline; }
    /// Stays valid after the thread has delivered its notice, until it is stopped.
    uint32_t GetThreadID() const { return m_thread.GetID(); }
    CNativeDeviceOfflineEvent* GetNativeDeviceOfflineEvent() { return &m_native; }

private:
    void StartGetDeviceOfflineEventThread();
    void StopGetDeviceOfflineEventThread();
    void __OnThreadGetDeviceOfflineEvent();

    os::CCriticalSection m_listLock; // guards m_callbacks and orders registrations; held while the callbacks run
    std::vector<std::unique_ptr<IDeviceOfflineCallback>> m_callbacks;

    CNativeDeviceOfflineEvent m_native;
    bool m_registered = false;
    std::atomic<bool> m_offline{false};
    THREAD_INFO m_thread;
};
