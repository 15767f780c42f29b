#include "TLClass/TLClassEvent/NativeDeviceOfflineEvent.h"

#include "TLClass/TLClassEvent/EventAgency.h"

using namespace GenTL;

class CNativeDeviceOfflineEvent::CNativeGCRegisterEventAgency : public CEventRegistrationAgency
{
public:
    CNativeGCRegisterEventAgency(const CGenTLLib* lib, PORT_HANDLE remotePort)
        : CEventRegistrationAgency(lib, remotePort, EVENT_DEVICE_LOST, QV_HERE)
    {
    }
    ~CNativeGCRegisterEventAgency() { _Undo(QV_HERE); }
};

void CNativeDeviceOfflineEvent::RegisterDeviceOfflineEvent(PORT_HANDLE remotePort)
{
    m_remotePort = remotePort;
    try
    {
        CNativeGCRegisterEventAgency registration(m_lib, remotePort);
        m_event = registration.GetEvent();
        registration.Commit();
    }
    catch (const CNotImplementedError&)
    {
        Verifier::LogErrorIfFailed(GC_ERR_NOT_IMPLEMENTED, m_lib, QV_HERE);
    }
}

void CNativeDeviceOfflineEvent::UnRegisterDeviceOfflineEvent()
{
    if (HasEvent())
        Verifier::LogErrorIfFailed(m_lib->EventKill(m_event.load()), m_lib, QV_HERE);
    TryUnregister(QV_HERE);
    m_event = nullptr;
}

void CNativeDeviceOfflineEvent::TryUnregister(const SourcePlace& place)
{
    if (HasEvent() &&
        Verifier::LogErrorIfFailed(m_lib->GCUnregisterEvent(m_remotePort, EVENT_DEVICE_LOST), m_lib, place))
        m_event = nullptr;
}

GC_ERROR CNativeDeviceOfflineEvent::GetOfflineEvent() const
{
    size_t size = 0;
    const GC_ERROR status = m_lib->EventGetData(m_event.load(), nullptr, &size, GENTL_INFINITE);
    if (status != GC_ERR_ABORT)
        Verifier::LogErrorIfFailed(status, m_lib, QV_HERE);
    return status;
}

bool CNativeDeviceOfflineEvent::EventKill() const
{
    return HasEvent() && Verifier::LogErrorIfFailed(m_lib->EventKill(m_event.load()), m_lib, QV_HERE);
}
