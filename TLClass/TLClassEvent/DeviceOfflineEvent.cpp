#include "TLClass/TLClassEvent/DeviceOfflineEvent.h"

#include "common/QvException.h"

namespace
{
constexpr int kMaxRefusedKills = 3;
}

void* CDeviceOfflineEvent::Watch(GenTL::PORT_HANDLE remotePort, const IDeviceOfflineCallback& callback)
{
    // Holding the list from the start, the first callback cannot miss a notice that is pending already.
    const os::CScopedLock lock(m_listLock);
    // Made first, so that nothing can fail once the event is registered and the thread runs.
    std::unique_ptr<IDeviceOfflineCallback> clone(callback.Clone());
    m_callbacks.reserve(m_callbacks.size() + 1);
    if (!m_registered)
    {
        m_native.RegisterDeviceOfflineEvent(remotePort);
        try
        {
            StartGetDeviceOfflineEventThread();
        }
        catch (...)
        {
            m_native.UnRegisterDeviceOfflineEvent();
            throw;
        }
        m_registered = true;
    }
    m_callbacks.push_back(std::move(clone));
    return m_callbacks.back().get();
}

void CDeviceOfflineEvent::StopWatching()
{
    StopGetDeviceOfflineEventThread();
    m_native.UnRegisterDeviceOfflineEvent();
    m_registered = false;
    m_offline = false;
}

void* CDeviceOfflineEvent::AddCallback(const IDeviceOfflineCallback& callback)
{
    const os::CScopedLock lock(m_listLock);
    m_callbacks.push_back(std::unique_ptr<IDeviceOfflineCallback>(callback.Clone()));
    return m_callbacks.back().get();
}

void CDeviceOfflineEvent::RemoveCallback(const void* handle)
{
    const os::CScopedLock lock(m_listLock);
    std::erase_if(m_callbacks, [handle](const auto& callback) { return callback.get() == handle; });
}

void CDeviceOfflineEvent::ClearCallbacks()
{
    const os::CScopedLock lock(m_listLock);
    m_callbacks.clear();
}

void CDeviceOfflineEvent::StartGetDeviceOfflineEventThread()
{
    if (m_native.HasEvent() &&
        !m_thread.Start(os::ThreadPriority::TimeCritical, [this] { __OnThreadGetDeviceOfflineEvent(); }))
    {
        throw CUnexpectedError("Failed to start __OnThreadGetDeviceOfflineEvent", QV_HERE);
    }
}

void CDeviceOfflineEvent::StopGetDeviceOfflineEventThread()
{
    if (m_thread.GetID() == 0)
        return;

    // This thread waits without a time limit. Should the producer keep refusing to kill the wait, the only other
    // thing that ends it is the end of the registration.
    int refusals = 0;
    do
    {
        if (!m_native.EventKill() && ++refusals >= kMaxRefusedKills)
            m_native.TryUnregister(QV_HERE);
    } while (!m_thread.WaitFinished(kKillIntervalMs));
    m_thread.Join();
}

void CDeviceOfflineEvent::__OnThreadGetDeviceOfflineEvent()
{
    if (m_native.GetOfflineEvent() != GenTL::GC_ERR_SUCCESS)
        return;

    m_offline = true;
    const os::CScopedLock lock(m_listLock);
    for (const auto& callback : m_callbacks)
        callback->DoOnDeviceOfflineCallback();
}
