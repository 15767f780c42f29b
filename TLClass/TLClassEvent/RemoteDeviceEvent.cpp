#include "TLClass/TLClassEvent/RemoteDeviceEvent.h"

#include "TLClass/TLClassEvent/EventAgency.h"
#include "common/LogWriter.h"

#include <algorithm>
#include <optional>

using namespace GenTL;

class CRemoteDeviceEvent::CAttachNodeMapAgency : public CAgency
{
public:
    CAttachNodeMapAgency(GenApi::CEventAdapterGeneric& adapter, GenApi::INodeMap* nodeMap) : m_adapter(adapter)
    {
        adapter.AttachNodeMap(nodeMap);
    }

    ~CAttachNodeMapAgency()
    {
        if (_MustUndo())
            ReportFailure([this] { m_adapter.DetachNodeMap(); }, [](const char* text) { LogFromFile(text, QV_HERE); });
    }

private:
    GenApi::CEventAdapterGeneric& m_adapter;
};

class CRemoteDeviceEvent::CGCRegisterEventAgency : public CEventRegistrationAgency
{
public:
    CGCRegisterEventAgency(const CGenTLLib* lib, DEV_HANDLE device)
        : CEventRegistrationAgency(lib, device, EVENT_REMOTE_DEVICE, QV_HERE)
    {
    }
    ~CGCRegisterEventAgency() { _Undo(QV_HERE); }
};

void CRemoteDeviceEvent::StartGetRemoteDeviceEventThread(DEV_HANDLE device, const NodeMapPtr& nodeMap)
{
    // A feature callback may ask for the start, and it holds this lock already; so this is the lock that orders starts.
    const GenApi::AutoLock lock(nodeMap->_Ptr->GetLock());
    if (m_event != nullptr)
        return;

    m_device = device;
    CAttachNodeMapAgency attachment(m_adapter, nodeMap->_Ptr);
    std::optional<CGCRegisterEventAgency> registration;
    try
    {
        registration.emplace(m_lib, device);
    }
    catch (const CNotImplementedError&)
    {
        Verifier::LogErrorIfFailed(GC_ERR_NOT_IMPLEMENTED, m_lib, QV_HERE);
        return;
    }

    EVENT_HANDLE event = registration->GetEvent();
    const size_t maxDataSize = __GetEventInfo(event, EVENT_SIZE_MAX, QV_HERE);
    const size_t maxValueSize = __GetEventInfo(event, EVENT_INFO_DATA_SIZE_MAX, QV_HERE);
    auto body = [this, event, data = std::vector<uint8_t>(maxDataSize),
                 value = std::vector<uint8_t>(maxValueSize)]() mutable {
        m_stop.RunUntilRequested([&] { return __OnThreadGetRemoteDeviceEvent(event, data, value); });
    };

    m_stop.Drain();
    if (!m_thread.Start(os::ThreadPriority::TimeCritical, std::move(body)))
        throw CUnexpectedError("Failed to start __OnThreadGetRemoteDeviceEvent", QV_HERE);

    registration->Commit();
    attachment.Commit();
    m_event = event;
}

void CRemoteDeviceEvent::StopGetRemoteDeviceEventThread()
{
    if (m_event == nullptr)
        return;

    m_stop.Request();
    Verifier::LogErrorIfFailed(m_lib->EventKill(m_event.load()), m_lib, QV_HERE);
    m_thread.Join();
    Verifier::LogErrorIfFailed(m_lib->GCUnregisterEvent(m_device, EVENT_REMOTE_DEVICE), m_lib, QV_HERE);
    m_event = nullptr;
    LogFailure([this] { m_adapter.DetachNodeMap(); });
}

uint64_t CRemoteDeviceEvent::GetEventNumInQueue() const
{
    EVENT_HANDLE event = m_event;
    return event != nullptr ? __GetEventInfo(event, EVENT_NUM_IN_QUEUE, QV_HERE) : 0;
}

void CRemoteDeviceEvent::FlushRemoteDeviceEvent() const
{
    if (EVENT_HANDLE event = m_event)
        Verifier::ThrowExceptionIfFailed(m_lib->EventFlush(event), m_lib, QV_HERE);
}

size_t CRemoteDeviceEvent::__GetEventInfo(EVENT_HANDLE event, EVENT_INFO_CMD command, const SourcePlace& place) const
{
    INFO_DATATYPE type = INFO_DATATYPE_SIZET;
    size_t value = 0;
    size_t size = sizeof value;
    Verifier::ThrowExceptionIfFailed(m_lib->EventGetInfo(event, command, &type, &value, &size), m_lib, place);
    return value;
}

bool CRemoteDeviceEvent::__OnThreadGetRemoteDeviceEvent(EVENT_HANDLE event, std::vector<uint8_t>& data,
                                                        std::vector<uint8_t>& value)
{
    size_t dataSize = data.size();
    const GC_ERROR status = m_lib->EventGetData(event, data.data(), &dataSize, kEventWaitMs);
    if (status == GC_ERR_TIMEOUT || status == GC_ERR_ABORT || !Verifier::LogErrorIfFailed(status, m_lib, QV_HERE))
        return false;

    const auto extract = [&](EVENT_DATA_INFO_CMD command, INFO_DATATYPE type, void* buffer, size_t* size) {
        return Verifier::LogErrorIfFailed(
            m_lib->EventGetDataInfo(event, data.data(), dataSize, command, &type, buffer, size), m_lib, QV_HERE);
    };
    uint64_t id = 0;
    size_t idSize = sizeof id;
    size_t valueSize = value.size();
    if (extract(EVENT_DATA_NUMID, INFO_DATATYPE_UINT64, &id, &idSize) &&
        extract(EVENT_DATA_VALUE, INFO_DATATYPE_BUFFER, value.data(), &valueSize))
    {
        const auto length = static_cast<uint32_t>(std::min(valueSize, value.size()));
        LogFailure([&] { m_adapter.DeliverMessage(value.data(), length, id); });
    }
    return true;
}
