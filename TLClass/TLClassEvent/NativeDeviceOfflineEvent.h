#pragma once

#include "TLClass/TLClassLoadTL/GenTLLib.h"
#include "common/SourcePlace.h"

#include <atomic>

/// The producer's device-lost event of one device.
class CNativeDeviceOfflineEvent : CUnCopyable
{
public:
    explicit CNativeDeviceOfflineEvent(const CGenTLLib* lib) : m_lib(lib) {}

    /// A producer without this event is only logged; HasEvent is false then.
    void RegisterDeviceOfflineEvent(GenTL::PORT_HANDLE remotePort);
    void UnRegisterDeviceOfflineEvent();
    /// Keeps the event when the producer refuses, so that its wait can still be ended.
    void TryUnregister(const SourcePlace& place);
    bool HasEvent() const { return m_event != nullptr; }

    /// Waits without limit. Success means that the device is lost.
    GenTL::GC_ERROR GetOfflineEvent() const;
    /// False when the producer refuses.
    bool EventKill() const;

private:
    class CNativeGCRegisterEventAgency;

    const CGenTLLib* m_lib;
    GenTL::PORT_HANDLE m_remotePort = nullptr;
    std::atomic<GenTL::EVENT_HANDLE> m_event{nullptr};
};
