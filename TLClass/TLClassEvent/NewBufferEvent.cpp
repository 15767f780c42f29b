#include "TLClass/TLClassEvent/NewBufferEvent.h"

#include "TLClass/TLClassMain/Buffer.h"
#include "common/LogWriter.h"
#include "common/QvException.h"

void CNewBufferEvent::SetNewBufferCallback(const INewBufferCallback& callback)
{
    const os::CScopedLock lock(m_callbackLock);
    m_callback.reset(callback.Clone());
}

void CNewBufferEvent::ClearNewBufferCallback()
{
    const os::CScopedLock lock(m_callbackLock);
    m_callback.reset();
}

bool CNewBufferEvent::HasNewBufferCallback()
{
    const os::CScopedLock lock(m_callbackLock);
    return m_callback != nullptr;
}

void CNewBufferEvent::StartGetNewBuffer(const TLClass::IBufferInitInfo& settings)
{
    if (m_running)
        return;

    m_native.SetStartSettings(settings);
    m_stop.Drain();
    if (HasNewBufferCallback() && !m_thread.Start(os::ThreadPriority::TimeCritical, [this] { __OnThreadGetImage(); }))
    {
        m_native.SetStartSettings(TLClass::CBufferInitInfo());
        throw CUnexpectedError("Failed to start __OnThreadGetImage", QV_HERE);
    }
    m_running = true;
}

void CNewBufferEvent::StopGetNewBuffer()
{
    if (!m_running)
        return;

    const CNativeNewBufferEvent::CWaitBarrier barrier(m_native);
    m_stop.Request();
    m_native.EventKill();
    m_thread.Join();
    m_native.SetStartSettings(TLClass::CBufferInitInfo());
    m_running = false;
}

void CNewBufferEvent::__OnThreadGetImage()
{
    m_stop.RunUntilRequested([this] { return __DeliverNextBuffer(); });
}

bool CNewBufferEvent::__DeliverNextBuffer()
{
    CBuffer* buffer = nullptr;
    LogFailure([&] {
        try
        {
            BUFFER_INFORMATION info;
            buffer = m_native.GetBuffer(&info, kEventWaitMs);
            __CallNewBufferCallback(&info);
        }
        catch (const CTimeoutError&)
        {
            // A camera may be silent for as long as it likes.
        }
        catch (const CUnexpectedError& error)
        {
            if (error.GetStatus() != GenTL::GC_ERR_ABORT)
                throw;
        }
    });

    if (buffer == nullptr)
        return false;
    Succeeds([buffer] { buffer->QueueBuffer(); });
    return true;
}

void CNewBufferEvent::__CallNewBufferCallback(const BUFFER_INFORMATION* info)
{
    const os::CScopedLock lock(m_callbackLock);
    if (m_callback)
        LogFailure([&] { m_callback->DoOnNewBufferCallback(info); });
}
