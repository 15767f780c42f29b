#pragma once

#include "TLClass/TLClassEvent/NewBufferEvent.h"
#include "TLClass/TLClassMain/Buffer.h"
#include "TLClass/TLClassMain/HandleAgency.h"
#include "TLClass/TLClassMain/Modules.h"

/// The text for a stream, or an open, whose device a discovery dropped from its interface meanwhile.
constexpr const char* kDeviceRemovedWhileUpdating =
    "Failed to create the object of CDataStream because the device object has been removed in the process of updating. "
    "Offline device or deficient bandwidth will lead to the status";

class CDataStream final : public IDataStream
{
public:
    /// An empty ID is read again at the open: the producer may have failed to tell it while the device was opened.
    CDataStream(CGenTLLib* lib, const boost::shared_ptr<IDevice>& parent, GenTL::DEV_HANDLE device, uint32_t index,
                std::string id);

    void DoOpenDataStream() override;
    void DoCloseDataStream() override;
    bool IsOpen() const override { return m_open; }
    bool IsStarted() const override { return m_started; }

    void RegisterNewBufferCallback(const INewBufferCallback& callback) override;
    void UnregisterNewBufferCallback() override { m_delivery.ClearNewBufferCallback(); }
    bool IsNewBufferCallbackRegistered() override { return m_delivery.HasNewBufferCallback(); }

    void DoFlushAllToInput() override;
    CBuffer* GetBuffer(BUFFER_INFORMATION* info, uint32_t timeoutMs) override;

    void DoStartDataStreamAcqusition(const TLClass::IBufferInitInfo* settings) override;
    void StopGetNewBuffer() override;
    void DoStopDataStreamAcquisition() override;

    boost::shared_ptr<IDevice> GetParentDevice() const override { return m_parent; }
    uint32_t GetNewBufferThreadID() const override { return m_delivery.GetThreadID(); }
    CNativeNewBufferEvent* GetNativeNewBufferEvent() override { return m_delivery.GetNativeNewBufferEvent(); }
    GenTL::DS_HANDLE GetDataStreamHandle() const override { return m_handle; }
    CGenTLLib* GetGenTLLib() const override { return m_lib; }

    void SetUserBufferNumber(uint64_t count) override { m_userBufferNumber = count; }
    uint64_t GetUserBufferNumber() const override { return m_userBufferNumber; }

private:
    using BufferList = std::vector<std::unique_ptr<CBuffer>>;

    class CChunkNodeMapAgency;
    class CDevOpenDataStreamAgency;
    class CNewBufferEventAgency;
    class CStreamTLParamsLockedAgency;
    class CNewBufferThreadAgency;
    class CAnnounceBuffersAgency;
    class CDSFlushQueueAgency;
    class CDSStartAcquisitionAgency;

    uint64_t __GetBufferNumber(uint64_t payloadSize, const DATASTREAM_INFORMATION& info) const;
    void __PrepareBuffers(uint64_t payloadSize);
    void __RevokeAllBuffers();
    void __ReleaseAllBuffers();
    void __StopTLAcquisition();
    void __SetTLParamsLocked(int64_t value);
    /// Also ends an acquisition that the producer refused to stop before.
    void __StopProducerAcquisition();

    const boost::shared_ptr<IDevice> m_parent;
    const GenTL::DEV_HANDLE m_device;
    const uint32_t m_index;
    std::atomic<uint64_t> m_userBufferNumber{0};

    os::CCriticalSection m_lock; // orders open, start, stop and close, which alone write the members below
    std::string m_id;
    std::atomic<GenTL::DS_HANDLE> m_handle{nullptr};
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_started{false};
    BufferList m_buffers;
    BufferList m_unrevokedBuffers; // out of the pool but not freed, since the producer refused to give them back
    // From a start until the producer accepts a stop: one that it refuses is asked for again at the next start or
    // close, and the close of its handle ends it in any case.
    bool m_producerAcquiring = false;
    CUnclosedHandle m_unclosed{m_lib, [](const CGenTLLib& lib, void* handle) { return lib.DSClose(handle); }};
    GenApi::CChunkAdapterGeneric m_chunkAdapter{nullptr, 0};
    CNewBufferEvent m_delivery;

    // Keeps the application's flush from queueing buffers that are about to be revoked, and from a handle that is
    // being closed. m_lock cannot do that: a stop holds it while it waits for a handler that may flush.
    std::mutex m_flushLock;
};
