#pragma once

#include "TLClass/TLClassEvent/WorkerThread.h"
#include "TLClass/TLClassXML/XMLAnalyzer.h"
#include "common/SourcePlace.h"

#include <vector>

/// Carries a camera's own events into its node map, whose callbacks so run on this object's thread.
class CRemoteDeviceEvent : CUnCopyable
{
public:
    explicit CRemoteDeviceEvent(const CGenTLLib* lib) : m_lib(lib) {}
    ~CRemoteDeviceEvent() { StopGetRemoteDeviceEventThread(); }

    /// Does nothing when it runs already, and only logs that a producer has no such events. Starts may overlap one
    /// another, but not the stop.
    void StartGetRemoteDeviceEventThread(GenTL::DEV_HANDLE device, const NodeMapPtr& nodeMap);
    void StopGetRemoteDeviceEventThread();

    uint64_t GetEventNumInQueue() const;
    void FlushRemoteDeviceEvent() const;
    uint32_t GetThreadID() const { return m_thread.GetID(); }

private:
    class CAttachNodeMapAgency;
    class CGCRegisterEventAgency;

    size_t __GetEventInfo(GenTL::EVENT_HANDLE event, GenTL::EVENT_INFO_CMD command, const SourcePlace& place) const;
    /// One pass of the thread; false when its wait failed.
    bool __OnThreadGetRemoteDeviceEvent(GenTL::EVENT_HANDLE event, std::vector<uint8_t>& data,
                                        std::vector<uint8_t>& value);

    const CGenTLLib* m_lib;
    GenTL::DEV_HANDLE m_device = nullptr;
    std::atomic<GenTL::EVENT_HANDLE> m_event{nullptr}; // null unless it runs
    GenApi::CEventAdapterGeneric m_adapter;
    STOP_SIGNAL m_stop;
    THREAD_INFO m_thread;
};
