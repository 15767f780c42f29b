#include "TLClass/TLClassMain/DataStream.h"

#include "TLClass/TLClassFeature/FeatureControl.h"
#include "TLClass/TLClassInfo/ModuleID.h"
#include "TLClass/TLClassInfo/QvInformation.h"
#include "TLClass/TLClassMain/HandleAgency.h"

#include <algorithm>

using namespace GenTL;

namespace
{

constexpr uint64_t kAutomaticPoolBytes = 8 << 20;
constexpr uint64_t kMinAutomaticBuffers = 10;
constexpr uint64_t kMaxAutomaticBuffers = 450;

/// A size that cannot be rounded up cannot be allocated either, and is left for the allocation to refuse.
uint64_t RoundUp(uint64_t size, uint64_t alignment)
{
    return alignment == 0 ? size : std::max(size, (size + alignment - 1) / alignment * alignment);
}

} // namespace

class CDataStream::CChunkNodeMapAgency : public CAgency
{
public:
    CChunkNodeMapAgency(GenApi::CChunkAdapterGeneric& adapter, GenApi::INodeMap* nodeMap) : m_adapter(adapter)
    {
        adapter.AttachNodeMap(nodeMap);
    }
    ~CChunkNodeMapAgency()
    {
        if (_MustUndo())
            LogFailure([this] { m_adapter.DetachNodeMap(); });
    }

private:
    GenApi::CChunkAdapterGeneric& m_adapter;
};

class CDataStream::CDevOpenDataStreamAgency : public CClosingHandleAgency
{
public:
    CDevOpenDataStreamAgency(const CGenTLLib* lib, DEV_HANDLE device, const std::string& id, CUnclosedHandle& unclosed)
        : CClosingHandleAgency(lib, unclosed)
    {
        _Check(lib->DevOpenDataStream(device, id.c_str(), &m_handle), QV_HERE);
    }
};

class CDataStream::CNewBufferEventAgency : public CAgency
{
public:
    CNewBufferEventAgency(CNativeNewBufferEvent& event, DS_HANDLE stream) : m_event(event)
    {
        event.RegisterEventBufferHandle(stream);
    }
    ~CNewBufferEventAgency()
    {
        if (_MustUndo())
            m_event.UnregisterEventBufferHandle();
    }

private:
    CNativeNewBufferEvent& m_event;
};

class CDataStream::CStreamTLParamsLockedAgency : public CAgency
{
public:
    explicit CStreamTLParamsLockedAgency(CDataStream& stream) : m_stream(stream) { stream.__SetTLParamsLocked(1); }
    ~CStreamTLParamsLockedAgency()
    {
        if (_MustUndo())
        {
            ReportFailure([this] { m_stream.__SetTLParamsLocked(0); },
                          [](const char* text) { LogFromFunction(text, QV_HERE); });
        }
    }

private:
    CDataStream& m_stream;
};

class CDataStream::CNewBufferThreadAgency : public CAgency
{
public:
    CNewBufferThreadAgency(CNewBufferEvent& delivery, const TLClass::IBufferInitInfo& settings) : m_delivery(delivery)
    {
        delivery.StartGetNewBuffer(settings);
    }
    ~CNewBufferThreadAgency()
    {
        if (_MustUndo())
            m_delivery.StopGetNewBuffer();
    }

private:
    CNewBufferEvent& m_delivery;
};

/// Announces in a step of its own, so that a failure halfway revokes the buffers announced before it. Both take the
/// flush lock, lest the application's flush queue a buffer that is being revoked.
class CDataStream::CAnnounceBuffersAgency : public CAgency
{
public:
    explicit CAnnounceBuffersAgency(CDataStream& stream) : m_stream(stream) {}
    ~CAnnounceBuffersAgency()
    {
        if (_MustUndo())
        {
            const std::lock_guard flushLock(m_stream.m_flushLock);
            m_stream.__RevokeAllBuffers();
        }
    }

    void AnnounceAll()
    {
        const std::lock_guard flushLock(m_stream.m_flushLock);
        for (const auto& buffer : m_stream.m_buffers)
            buffer->AnnounceBuffer();
    }

private:
    CDataStream& m_stream;
};

class CDataStream::CDSFlushQueueAgency : public CHandleAgency
{
public:
    CDSFlushQueueAgency(const CGenTLLib* lib, DS_HANDLE stream) : CHandleAgency(lib, stream)
    {
        _Check(lib->DSFlushQueue(stream, ACQ_QUEUE_ALL_TO_INPUT), QV_HERE);
    }
    ~CDSFlushQueueAgency()
    {
        if (_MustUndo())
            _Log(m_lib->DSFlushQueue(m_handle, ACQ_QUEUE_ALL_DISCARD), QV_HERE);
    }
};

class CDataStream::CDSStartAcquisitionAgency : public CHandleAgency
{
public:
    CDSStartAcquisitionAgency(const CGenTLLib* lib, DS_HANDLE stream) : CHandleAgency(lib, stream)
    {
        _Check(lib->DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), QV_HERE);
    }
    ~CDSStartAcquisitionAgency()
    {
        if (_MustUndo())
            _Log(m_lib->DSStopAcquisition(m_handle, ACQ_STOP_FLAGS_DEFAULT), QV_HERE);
    }
};

CDataStream::CDataStream(CGenTLLib* lib, const boost::shared_ptr<IDevice>& parent, DEV_HANDLE device, uint32_t index,
                         std::string id)
    : IDataStream(lib), m_parent(parent), m_device(device), m_index(index), m_id(std::move(id)), m_delivery(lib)
{
    if (!parent)
        throw CInvalidParameterError(kDeviceRemovedWhileUpdating, QV_HERE);
}

void CDataStream::DoOpenDataStream()
{
    const os::CScopedLock lock(m_lock);
    if (m_open)
        return;

    const NodeMapPtr camera = m_parent->GetRemoteNodeMap();
    if (!camera || camera->_Ptr == nullptr)
        throw CUnexpectedError("The node map of remote device  is invalid", QV_HERE);
    if (m_id.empty())
        Verifier::ThrowExceptionIfFailed(CDataStreamID(m_device, m_index, m_lib).ReadIDString(m_id), m_lib, QV_HERE);
    m_unclosed.CloseAgain(QV_HERE);

    CChunkNodeMapAgency chunks(m_chunkAdapter, camera->_Ptr);
    CDevOpenDataStreamAgency opening(m_lib, m_device, m_id, m_unclosed);
    CNewBufferEventAgency event(*GetNativeNewBufferEvent(), opening.GetHandle());
    CLoadXMLAgency description(m_xml, opening.GetHandle());
    m_features = std::make_unique<CFeatureControl>(m_xml.GetNodeMap());

    CAgency::CommitAll(chunks, opening, event, description);
    m_handle = opening.GetHandle();
    m_open = true;
}

void CDataStream::DoCloseDataStream()
{
    const os::CScopedLock lock(m_lock);
    if (!m_open)
    {
        // Only the device's close closes a closed stream, and it takes along what the producer still holds of it.
        m_unclosed.CloseBeforeParent(QV_HERE);
        return;
    }

    const CNativeNewBufferEvent::CWaitBarrier barrier(*GetNativeNewBufferEvent());
    m_delivery.StopGetNewBuffer();
    __StopTLAcquisition();
    GetNativeNewBufferEvent()->UnregisterEventBufferHandle();
    UnregisterNewBufferCallback();
    _ReleaseDescription();
    {
        const std::lock_guard flushLock(m_flushLock);
        if (!m_unclosed.Close(m_handle.exchange(nullptr), QV_HERE) && !m_unrevokedBuffers.empty())
            m_lib->KeepUntilUnload(std::make_shared<BufferList>(std::move(m_unrevokedBuffers)));
    }
    // Closing the handle ends its acquisition too.
    m_producerAcquiring = false;
    __ReleaseAllBuffers();
    LogFailure([this] { m_chunkAdapter.DetachNodeMap(); });
    m_open = false;
}

void CDataStream::RegisterNewBufferCallback(const INewBufferCallback& callback)
{
    m_delivery.SetNewBufferCallback(callback);
}

void CDataStream::DoFlushAllToInput()
{
    const auto handleOrRefusal = [this] {
        DS_HANDLE handle = m_handle;
        if (handle == nullptr)
            throw CUnexpectedError("The data stream is closed", QV_HERE);
        return handle;
    };
    // A close lets go of the handle before it closes it, and a flush need not wait for the producer to do so.
    handleOrRefusal();
    const std::lock_guard flushLock(m_flushLock);
    Verifier::ThrowExceptionIfFailed(m_lib->DSFlushQueue(handleOrRefusal(), ACQ_QUEUE_ALL_TO_INPUT), m_lib, QV_HERE);
}

CBuffer* CDataStream::GetBuffer(BUFFER_INFORMATION* info, uint32_t timeoutMs)
{
    return GetNativeNewBufferEvent()->GetBuffer(info, timeoutMs);
}

void CDataStream::DoStartDataStreamAcqusition(const TLClass::IBufferInitInfo* settings)
{
    const os::CScopedLock lock(m_lock);
    if (m_started)
        return;
    if (!m_open)
        throw CUnexpectedError("Can not start stream acquisition before open it", QV_HERE);

    __StopProducerAcquisition();

    // The thread comes after the buffers, so that its undo stops it before they are revoked, and it is stopped outside
    // the flush lock, since its handler may flush.
    CStreamTLParamsLockedAgency parameters(*this);
    __PrepareBuffers(settings->GetPayloadSize());
    CAnnounceBuffersAgency announcement(*this);
    announcement.AnnounceAll();
    CNewBufferThreadAgency thread(m_delivery, *settings);
    {
        const std::lock_guard flushLock(m_flushLock);
        CDSFlushQueueAgency queueing(m_lib, m_handle);
        CDSStartAcquisitionAgency acquisition(m_lib, m_handle);
        CAgency::CommitAll(queueing, acquisition);
    }

    m_producerAcquiring = true;
    m_started = true;
    CAgency::CommitAll(parameters, announcement, thread);
}

void CDataStream::StopGetNewBuffer()
{
    const os::CScopedLock lock(m_lock);
    m_delivery.StopGetNewBuffer();
}

void CDataStream::DoStopDataStreamAcquisition()
{
    const os::CScopedLock lock(m_lock);
    __StopTLAcquisition();
}

uint64_t CDataStream::__GetBufferNumber(uint64_t payloadSize, const DATASTREAM_INFORMATION& info) const
{
    if (payloadSize == 0)
        throw CUnexpectedError("Current PayloadSize is 0", QV_HERE);

    uint64_t count = m_userBufferNumber;
    if (count == 0)
    {
        count = std::clamp(kAutomaticPoolBytes / payloadSize, kMinAutomaticBuffers, kMaxAutomaticBuffers);
        count = std::max<uint64_t>(count, info.announceMin.ValueOr(0));
    }
    return std::min<uint64_t>(count, info.announceMax.ValueOr(SIZE_MAX));
}

void CDataStream::__PrepareBuffers(uint64_t payloadSize)
{
    m_chunkAdapter.DetachBuffer();
    const DATASTREAM_INFORMATION info = GetDataStreamInformation(m_lib, m_handle);
    const size_t alignment = info.alignment.ValueOr(0);

    // No buffer of the pool is announced here: every stop and every failed start revokes them all.
    m_buffers.resize(__GetBufferNumber(payloadSize, info));
    for (auto& buffer : m_buffers)
    {
        if (!buffer)
            buffer = std::make_unique<CBuffer>(m_lib, m_handle);
        buffer->AllocateBuffer(RoundUp(payloadSize, alignment), alignment);
    }
}

void CDataStream::__RevokeAllBuffers()
{
    for (auto& buffer : m_buffers)
    {
        if (buffer && !buffer->RevokeBuffer())
            m_unrevokedBuffers.push_back(std::move(buffer));
    }
}

void CDataStream::__ReleaseAllBuffers()
{
    LogFailure([this] { m_chunkAdapter.DetachBuffer(); });
    m_buffers.clear();
    m_unrevokedBuffers.clear();
}

void CDataStream::__StopTLAcquisition()
{
    if (!m_started)
    {
        __StopProducerAcquisition();
        return;
    }

    const CNativeNewBufferEvent::CWaitBarrier barrier(*GetNativeNewBufferEvent());
    {
        const std::lock_guard flushLock(m_flushLock);
        __StopProducerAcquisition();
        Verifier::LogErrorIfFailed(m_lib->DSFlushQueue(m_handle.load(), ACQ_QUEUE_ALL_DISCARD), m_lib, QV_HERE);
        __RevokeAllBuffers();
    }
    LogFailure([this] { __SetTLParamsLocked(0); });
    m_started = false;
}

void CDataStream::__StopProducerAcquisition()
{
    if (m_producerAcquiring)
    {
        m_producerAcquiring =
            !Verifier::LogErrorIfFailed(m_lib->DSStopAcquisition(m_handle.load(), ACQ_STOP_FLAGS_KILL), m_lib, QV_HERE);
    }
}

void CDataStream::__SetTLParamsLocked(int64_t value)
{
    if (m_features->HasFeature("TLParamsLocked"))
        m_features->DoSetInt("TLParamsLocked", value);
}
