#include "TLClass/TLClassEvent/NewBufferEvent.h"

#include "TLClass/TLClassMain/Buffer.h"
#include "common/LogWriter.h"
#include "common/QvException.h"

void CNewBufferEvent::SetNewBufferCallback(const INewBufferCallback& callback)
{
    m_callback.Set(std::shared_ptr<INewBufferCallback>(callback.Clone()));
    m_callbackChanged = true;
}

void CNewBufferEvent::ClearNewBufferCallback()
{
    m_callback.Set(nullptr);
    m_callbackChanged = true;
}

bool CNewBufferEvent::HasNewBufferCallback()
{
    return m_callback.Get() != nullptr;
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
    m_callbackOfThread = m_callback.Get();
    m_stop.RunUntilRequested([this] { return __DeliverNextBuffer(); });
    m_callbackOfThread.reset();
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
    if (m_callbackChanged)
    {
        m_callbackChanged = false;
        m_callbackOfThread = m_callback.Get();
    }
    if (m_callbackOfThread)
        LogFailure([&] { m_callbackOfThread->DoOnNewBufferCallback(info); });
}
