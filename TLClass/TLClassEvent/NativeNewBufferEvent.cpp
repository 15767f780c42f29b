#include "TLClass/TLClassEvent/NativeNewBufferEvent.h"

#include "TLClass/TLClassEvent/EventAgency.h"
#include "TLClass/TLClassEvent/WorkerThread.h"
#include "TLClass/TLClassInfo/QvInformation.h"
#include "TLClass/TLClassMain/Buffer.h"

using namespace GenTL;

class CNativeNewBufferEvent::CGCRegisterEventAgency : public CEventRegistrationAgency
{
public:
    CGCRegisterEventAgency(const CGenTLLib* lib, DS_HANDLE stream)
        : CEventRegistrationAgency(lib, stream, EVENT_NEW_BUFFER, QV_HERE)
    {
    }
    ~CGCRegisterEventAgency() { _Undo(QV_HERE); }
};

CNativeNewBufferEvent::CWaitBarrier::CWaitBarrier(CNativeNewBufferEvent& event) : m_gate(event.m_waitGate)
{
    m_gate.Close();
    for (uint32_t patience = 0; !m_gate.WaitUntilEmpty(patience); patience = kKillIntervalMs)
        event.EventKill();
}

void CNativeNewBufferEvent::RegisterEventBufferHandle(DS_HANDLE stream)
{
    if (m_event != nullptr)
        return;

    CGCRegisterEventAgency registration(m_lib, stream);
    m_stream = stream;
    m_event = registration.GetEvent();
    m_unansweredKills = 0;
    registration.Commit();
    m_waitGate.Open();
}

void CNativeNewBufferEvent::UnregisterEventBufferHandle()
{
    if (m_event == nullptr)
        return;

    const CWaitBarrier barrier(*this);
    m_waitGate.Close();
    Verifier::LogErrorIfFailed(m_lib->GCUnregisterEvent(m_stream, EVENT_NEW_BUFFER), m_lib, QV_HERE);
    m_event = nullptr;
    m_stream = nullptr;
}

CBuffer* CNativeNewBufferEvent::GetBuffer(BUFFER_INFORMATION* info, uint32_t timeoutMs)
{
    for (;;)
    {
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof data;
        const GC_ERROR status = m_lib->EventGetData(m_event, &data, &size, timeoutMs);
        if (status == GC_ERR_ABORT && __IsLeftoverKill())
            continue;
        Verifier::ThrowExceptionIfFailed(status, m_lib, QV_HERE);

        auto* buffer = static_cast<CBuffer*>(data.pUserPointer);
        if (buffer == nullptr)
            throw CUnexpectedError("pUserPointer should not be NULL", QV_HERE);
        // A buffer that the producer refused to revoke at an earlier stop need not fit the present payload.
        if (!buffer->IsAnnounced())
            continue;

        *info = GetBufferInformation(m_lib, m_stream, data.BufferHandle);
        __ApplyStartSettings(*info);
        return buffer;
    }
}

void CNativeNewBufferEvent::EventKill()
{
    ++m_unansweredKills;
    Verifier::LogErrorIfFailed(m_lib->EventKill(m_event), m_lib, QV_HERE);
}

bool CNativeNewBufferEvent::__IsLeftoverKill()
{
    // The producer keeps a kill that found no waiter and would abort the next acquisition's first wait with it.
    // Counting the kills keeps a producer that aborts every wait from being asked for ever.
    int64_t kills = m_unansweredKills;
    while (kills > 0 && !m_unansweredKills.compare_exchange_weak(kills, kills - 1))
    {
    }
    return kills > 0 && !m_waitGate.IsClosed();
}

void CNativeNewBufferEvent::__ApplyStartSettings(BUFFER_INFORMATION& info) const
{
    info.payloadSize = m_settings.GetPayloadSize();
    if (!m_settings.IsChunkModeActive())
        return;

    info.width = {m_settings.GetWidth(), true};
    info.height = {m_settings.GetHeight(), true};
    info.offsetX = {m_settings.GetOffsetX(), true};
    info.offsetY = {m_settings.GetOffsetY(), true};
    info.pixelFormat = {m_settings.GetPixelFormat(), true};
}
