#pragma once

#include "TLClass/TLClassInfo/ModuleRecords.h"
#include "TLClass/TLClassLoadTL/GenTLLib.h"
#include "TLClass/TLClassMain/BufferInitInfo.h"
#include "common/CallGate.h"

#include <atomic>

class CBuffer;

/// The producer's new-buffer event of one stream.
class CNativeNewBufferEvent : CUnCopyable
{
public:
    /// Wakes the application's threads that wait for a buffer, lets those that hold one give it back, and keeps new
    /// ones out while it lives. Buffers are revoked and the event is unregistered only behind one.
    class CWaitBarrier : CUnCopyable
    {
    public:
        explicit CWaitBarrier(CNativeNewBufferEvent& event);
        ~CWaitBarrier() { m_gate.Open(); }

    private:
        CCallGate& m_gate;
    };

    explicit CNativeNewBufferEvent(const CGenTLLib* lib) : m_lib(lib) {}

    void RegisterEventBufferHandle(GenTL::DS_HANDLE stream);
    void UnregisterEventBufferHandle();

    /// The settings with which delivered buffers are described.
    void SetStartSettings(const TLClass::IBufferInitInfo& settings) { m_settings.CopyFrom(settings); }

    /// A thread of the application holds a pass of this gate from before GetBuffer until it has queued the buffer.
    CCallGate& GetWaitGate() { return m_waitGate; }

    /// Waits for a filled buffer, which the caller queues again.
    CBuffer* GetBuffer(BUFFER_INFORMATION* info, uint32_t timeoutMs);

    /// Ends one wait with GC_ERR_ABORT.
    void EventKill();

private:
    class CGCRegisterEventAgency;

    bool __IsLeftoverKill();
    void __ApplyStartSettings(BUFFER_INFORMATION& info) const;

    const CGenTLLib* m_lib;
    GenTL::DS_HANDLE m_stream = nullptr;
    GenTL::EVENT_HANDLE m_event = nullptr; // null while not registered
    TLClass::CBufferInitInfo m_settings;
    CCallGate m_waitGate;
    std::atomic<int64_t> m_unansweredKills{0};
};
