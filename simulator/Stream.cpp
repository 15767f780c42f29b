#include "simulator/Stream.h"

#include "simulator/Identity.h"
#include "simulator/Producer.h"

#include <cstring>

namespace sim
{

void CStream::CQueue::Push(Buffer& buffer)
{
    buffer.queued = true;
    (m_size++ == 0 ? m_first : m_last->next) = &buffer;
    m_last = &buffer;
}

CStream::Buffer& CStream::CQueue::Pop()
{
    Buffer& buffer = *m_first;
    m_first = buffer.next;
    --m_size;
    buffer.queued = false;
    return buffer;
}

void CStream::CQueue::Clear()
{
    while (m_size > 0)
        Pop();
}

CStream::CStream(const Place& place, std::string id, bool mayStart)
    : CModule(place, place.parent->Name(), EVENT_NEW_BUFFER), m_id(std::move(id)), m_mayStart(mayStart)
{
    m_registers.SetText("StreamID", m_id);
}

// ---- The camera's side ----

void CStream::Follow(Scene& scene)
{
    CFirmware* firmware = Producer().FindFirmware(Name());
    if (IsLost() || !firmware)
        return;
    const Camera& camera = *scene.FindCamera(Name());
    SetPort(camera.streamPort);
    Output output = firmware->GetOutput();

    const Lock lock = LockSlot();
    m_minBuffers = camera.minBuffers;
    m_maxBuffers = camera.maxBuffers;
    m_alignment = camera.alignment;
    if (output == m_camera && camera.unpaced == m_unpaced)
        return;
    CatchUp();
    m_camera = std::move(output);
    m_unpaced = camera.unpaced;
    ++m_pictureNumber;
    m_nextFrame = Clock::now() + m_camera.period;
    Notify();
}

void CStream::Trigger()
{
    const Lock lock = LockSlot();
    if (IsFlowing() && m_camera.triggered)
        Receive(Clock::now());
}

void CStream::Spoil(uint32_t count)
{
    const Lock lock = LockSlot();
    CatchUp();
    m_toSpoil = count;
}

void CStream::CatchUp()
{
    if (!IsFlowing() || m_camera.triggered)
        return;
    const Clock::time_point now = m_unpaced ? Clock::time_point::max() : Clock::now();
    for (; m_nextFrame <= now && m_input.Size() > 0 && IsFlowing(); m_nextFrame += m_camera.period)
        Receive(m_nextFrame);
    if (!m_unpaced && m_nextFrame <= now && IsFlowing())
    {
        const int64_t missed = (now - m_nextFrame) / m_camera.period + 1;
        Drop(missed);
        m_nextFrame += missed * m_camera.period;
    }
}

void CStream::Receive(Clock::time_point time)
{
    if (m_input.Size() == 0)
        return Drop(1);

    const std::vector<uint8_t>& picture = *m_camera.picture;
    Buffer& buffer = m_input.Pop();
    buffer.format = m_camera.format;
    buffer.frameId = ++m_frameId;
    buffer.timestamp = TimestampOf(time);
    buffer.filled = std::min(buffer.size, m_toSpoil > 0 ? picture.size() / 2 : picture.size());
    buffer.incomplete = buffer.filled < picture.size();
    if (!m_unpaced || buffer.picture != m_pictureNumber)
        std::memcpy(buffer.memory, picture.data(), buffer.filled);
    buffer.picture = buffer.incomplete ? 0 : m_pictureNumber;
    if (!buffer.incomplete)
        StampFrame(buffer.format, buffer.frameId, {buffer.memory, buffer.filled});

    m_toSpoil -= m_toSpoil > 0;
    --m_framesLeft;
    m_output.Push(buffer);
    Notify();
}

void CStream::Drop(uint64_t count)
{
    m_frameId += count;
    m_dropped += count;
}

// ---- The new-buffer event ----

size_t CStream::PendingEvents()
{
    CatchUp();
    return m_output.Size();
}

GC_ERROR CStream::TakeEvent(const CReply& reply)
{
    const Buffer& buffer = m_output.Front();
    const EVENT_NEW_BUFFER_DATA data{buffer.handle, buffer.user};
    // A wait refused for its small buffer must leave the buffer queued for the next one.
    reply.Put(INFO_DATATYPE_BUFFER, &data, sizeof data);
    m_output.Pop();
    ++m_delivered;
    return GC_ERR_SUCCESS;
}

Clock::time_point CStream::NextEventTime() const
{
    return IsFlowing() && !m_camera.triggered && !m_unpaced ? m_nextFrame : Clock::time_point::max();
}

// ---- Buffers ----

CStream::Buffer& CStream::BufferOf(void* handle)
{
    const size_t index = IndexOf(handle);
    Require(index < m_buffers.size() && m_buffers[index] && m_buffers[index]->handle == handle, GC_ERR_INVALID_HANDLE,
            "The buffer is not announced to this stream");
    return *m_buffers[index];
}

void* CStream::Announce(void* memory, size_t size, void* user)
{
    Require(memory && size > 0, GC_ERR_INVALID_PARAMETER, "The buffer has no memory");
    Require(reinterpret_cast<uintptr_t>(memory) % std::max<size_t>(m_alignment.value_or(1), 1) == 0,
            GC_ERR_INVALID_BUFFER, "The buffer's address is not aligned");
    Require(m_announced < m_maxBuffers.value_or(SIZE_MAX), GC_ERR_RESOURCE_EXHAUSTED, "Too many buffers are announced");
    Require(std::none_of(m_buffers.begin(), m_buffers.end(), [&](auto& b) { return b && b->memory == memory; }),
            GC_ERR_RESOURCE_IN_USE, "The memory is already announced");

    const size_t index = std::find(m_buffers.begin(), m_buffers.end(), nullptr) - m_buffers.begin();
    m_buffers.resize(std::max(m_buffers.size(), index + 1));
    m_buffers[index] = std::make_unique<Buffer>(Buffer{
        .handle = NewHandle(Kind::Buffer, index), .memory = static_cast<uint8_t*>(memory), .size = size, .user = user});
    ++m_announced;
    return m_buffers[index]->handle;
}

void CStream::Revoke(void* handle, void** memory, void** user)
{
    const Buffer& buffer = BufferOf(handle);
    Require(!buffer.queued, GC_ERR_BUSY, "The buffer is queued");
    if (memory)
        *memory = buffer.memory;
    if (user)
        *user = buffer.user;
    m_buffers[IndexOf(handle)].reset();
    --m_announced;
}

void CStream::Queue(void* handle)
{
    RequireConnection();
    Buffer& buffer = BufferOf(handle);
    Require(!buffer.queued, GC_ERR_RESOURCE_IN_USE, "The buffer is already queued");
    CatchUp(); // The frames that fell due before now did not have this buffer.
    m_input.Push(buffer);
    if (m_unpaced)
        CatchUp();
}

void CStream::QueueUnqueued()
{
    for (const auto& buffer : m_buffers)
        if (buffer && !buffer->queued)
            m_input.Push(*buffer);
}

void CStream::Flush(ACQ_QUEUE_TYPE operation)
{
    CatchUp();
    switch (operation)
    {
    case ACQ_QUEUE_INPUT_TO_OUTPUT:
        while (m_input.Size() > 0)
        {
            Buffer& buffer = m_input.Pop();
            // It comes out holding no frame, so it must no longer tell of the last one that it held.
            buffer.frameId = 0;
            buffer.timestamp = 0;
            buffer.filled = 0;
            buffer.incomplete = true;
            m_output.Push(buffer);
        }
        break;
    case ACQ_QUEUE_OUTPUT_DISCARD:
        m_output.Clear();
        break;
    case ACQ_QUEUE_ALL_TO_INPUT:
        m_output.Clear();
        QueueUnqueued();
        break;
    case ACQ_QUEUE_UNQUEUED_TO_INPUT:
        QueueUnqueued();
        break;
    case ACQ_QUEUE_ALL_DISCARD:
        m_output.Clear();
        m_input.Clear();
        break;
    default:
        throw Refusal{GC_ERR_INVALID_PARAMETER, "The flush operation is not valid"};
    }
    Notify();
}

void CStream::Start(uint64_t frameCount)
{
    RequireConnection();
    Require(m_mayStart, GC_ERR_ACCESS_DENIED, "The device is open read-only");
    Require(!m_started, GC_ERR_RESOURCE_IN_USE, "The acquisition is already started");
    Require(frameCount > 0, GC_ERR_INVALID_PARAMETER, "The number of frames is 0");
    Require(m_announced > 0, GC_ERR_INVALID_BUFFER, "No buffer is announced");
    m_started = true;
    m_framesLeft = frameCount;
    m_frameId = m_delivered = m_dropped = 0;
    m_nextFrame = Clock::now() + m_camera.period;
    Notify();
}

void CStream::Stop()
{
    Require(m_started, GC_ERR_RESOURCE_IN_USE, "The acquisition is not started");
    CatchUp();
    m_started = false;
    m_framesLeft = 0;
}

// ---- Information ----

GC_ERROR CStream::Info(STREAM_INFO_CMD command, const CReply& reply)
{
    const auto reported = [&](std::optional<size_t> size) { return size ? reply.Size(*size) : CReply::NotAvailable(); };
    CatchUp();
    switch (command)
    {
    case STREAM_INFO_ID:
        return reply.Text(m_id);
    case STREAM_INFO_NUM_DELIVERED:
        return reply.UInt64(m_delivered);
    case STREAM_INFO_NUM_UNDERRUN:
        return reply.UInt64(m_dropped);
    case STREAM_INFO_NUM_ANNOUNCED:
        return reply.Size(m_announced);
    case STREAM_INFO_NUM_QUEUED:
        return reply.Size(m_input.Size());
    case STREAM_INFO_NUM_AWAIT_DELIVERY:
        return reply.Size(m_output.Size());
    case STREAM_INFO_PAYLOAD_SIZE:
        return reply.Size(m_camera.format.PayloadSize());
    case STREAM_INFO_IS_GRABBING:
        return reply.Bool(m_started);
    case STREAM_INFO_TLTYPE:
        return reply.Text(Self().tlType);
    case STREAM_INFO_NUM_CHUNKS_MAX:
        return reply.Size(2);
    case STREAM_INFO_BUF_ANNOUNCE_MIN:
        return reported(m_minBuffers);
    case STREAM_INFO_BUF_ANNOUNCE_MAX:
        return reported(m_maxBuffers);
    case STREAM_INFO_BUF_ALIGNMENT:
        return reported(m_alignment);
    default:
        return CReply::Unknown();
    }
}

GC_ERROR CStream::BufferInfo(void* handle, BUFFER_INFO_CMD command, const CReply& reply)
{
    const Buffer& buffer = BufferOf(handle);
    const FrameFormat& format = buffer.format;
    // A chunk payload does not tell the transport layer what image it holds.
    const bool isImage = buffer.frameId != 0 && !format.chunks;
    const auto ofImage = [&](size_t value) { return isImage ? reply.Size(value) : CReply::NotAvailable(); };
    switch (command)
    {
    case BUFFER_INFO_BASE:
        return reply.Pointer(buffer.memory);
    case BUFFER_INFO_SIZE:
        return reply.Size(buffer.size);
    case BUFFER_INFO_USER_PTR:
        return reply.Pointer(buffer.user);
    case BUFFER_INFO_TIMESTAMP:
        return reply.UInt64(buffer.timestamp);
    case BUFFER_INFO_IS_QUEUED:
        return reply.Bool(buffer.queued);
    case BUFFER_INFO_IS_INCOMPLETE:
        return reply.Bool(buffer.incomplete);
    case BUFFER_INFO_SIZE_FILLED:
        return reply.Size(buffer.filled);
    case BUFFER_INFO_WIDTH:
        return ofImage(format.width);
    case BUFFER_INFO_HEIGHT:
        return ofImage(format.height);
    case BUFFER_INFO_XOFFSET:
        return ofImage(format.offsetX);
    case BUFFER_INFO_YOFFSET:
        return ofImage(format.offsetY);
    case BUFFER_INFO_XPADDING:
    case BUFFER_INFO_YPADDING:
    case BUFFER_INFO_IMAGEOFFSET:
        return ofImage(0);
    case BUFFER_INFO_FRAMEID:
        return reply.UInt64(buffer.frameId);
    case BUFFER_INFO_PAYLOADTYPE:
        return reply.Size(format.chunks ? PAYLOAD_TYPE_CHUNK_DATA : PAYLOAD_TYPE_IMAGE);
    case BUFFER_INFO_PIXELFORMAT:
        return isImage ? reply.UInt64(format.pixelFormat) : CReply::NotAvailable();
    case BUFFER_INFO_PIXELFORMAT_NAMESPACE:
        return reply.UInt64(PIXELFORMAT_NAMESPACE_PFNC_32BIT);
    default:
        return CReply::Unknown();
    }
}

void CStream::List(std::vector<OpenItem>& items) const
{
    CModule::List(items);
    for (const auto& buffer : m_buffers)
    {
        if (!buffer)
            continue;
        items.push_back(Item(Kind::Buffer, buffer->handle, Handle()));
        items.back().memory = buffer->memory;
        items.back().size = buffer->size;
    }
}

// ---- The port ----

CRegisterFile& CStream::Registers()
{
    const Lock lock = LockSlot();
    CatchUp();
    m_registers.Set("StreamAnnouncedBufferCount", m_announced);
    m_registers.Set("StreamDeliveredFrameCount", m_delivered);
    m_registers.Set("StreamLostFrameCount", m_dropped);
    return m_registers;
}

void CStream::WriteRegister(uint64_t address, std::span<const uint8_t> bytes)
{
    m_registers.Write(address, bytes, [&](std::string_view name) {
        if (name != "StreamStatisticsReset")
            return;
        const Lock lock = LockSlot();
        CatchUp();
        m_delivered = m_dropped = 0;
    });
}

} // namespace sim
