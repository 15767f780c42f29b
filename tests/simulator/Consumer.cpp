/*
 * Takes a GenTL producer through its life in the order that the standard asks for, so that a test
 * can begin at the step it is about. The constructor goes as far as the interface, Open adds the
 * camera, its first stream and the frame event, and Start gives the stream its memory. Closing
 * runs backwards: Close calls CloseDevice, which calls Stop. A null system, a null device or an
 * empty buffer list marks a step as not taken or already undone, so Close may be called at any
 * stage and more than once.
 */
#include "tests/simulator/Consumer.h"

namespace sim
{

std::string DeviceIdOf(const KnownCamera& camera)
{
    return Camera{.serial = camera.serial, .model = camera.model}.DeviceId();
}

Consumer::Consumer(const CSimulator& simulator, const Target& chosen)
    : api(simulator.Functions(chosen.transport)), target(chosen)
{
    EXPECT_OK(api.GCInitLib());
    EXPECT_OK(api.TLOpen(&system));
    EXPECT_OK(api.TLUpdateInterfaceList(system, nullptr, 0));
    EXPECT_OK(api.TLOpenInterface(system, target.iface.id, &iface));
    Search();
}

bool Consumer::Search(uint64_t timeoutMs) const
{
    bool8_t changed = 2;
    EXPECT_OK(api.IFUpdateDeviceList(iface, &changed, timeoutMs));
    return changed != 0;
}

std::vector<std::string> Consumer::DeviceIds() const
{
    uint32_t count = 0;
    EXPECT_OK(api.IFGetNumDevices(iface, &count));
    std::vector<std::string> ids(count);
    for (uint32_t i = 0; i < count; ++i)
        ids[i] = Text([&](char* text, size_t* size) { return api.IFGetDeviceID(iface, i, text, size); });
    return ids;
}

GC_ERROR Consumer::TryOpen(const std::string& id, DEVICE_ACCESS_FLAGS access) const
{
    DEV_HANDLE opened = nullptr;
    const GC_ERROR status = api.IFOpenDevice(iface, id.c_str(), access, &opened);
    // An open that succeeds gives the status of its close, so a failed close shows as well.
    return status == GC_ERR_SUCCESS ? api.DevClose(opened) : status;
}

void Consumer::Open(DEVICE_ACCESS_FLAGS access)
{
    EXPECT_OK(api.IFOpenDevice(iface, DeviceIdOf(target.camera).c_str(), access, &device));
    EXPECT_OK(api.DevGetPort(device, &remote));
    const auto id = Text([&](char* text, size_t* size) { return api.DevGetDataStreamID(device, 0, text, size); });
    EXPECT_OK(api.DevOpenDataStream(device, id.c_str(), &stream));
    EXPECT_OK(api.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &newBuffer));
}

void Consumer::Start(size_t bufferCount)
{
    size_t payload = 0;
    size_t size = sizeof payload;
    EXPECT_OK(api.DSGetInfo(stream, STREAM_INFO_PAYLOAD_SIZE, nullptr, &payload, &size));
    memory.assign(bufferCount, std::vector<uint8_t>(payload));
    // The address of each block serves as the user pointer, which NextFrame compares. So memory
    // must not be resized while its buffers are announced.
    for (auto& block : memory)
        EXPECT_OK(api.DSAnnounceBuffer(stream, block.data(), payload, &block, &buffers.emplace_back()));
    EXPECT_OK(api.DSFlushQueue(stream, ACQ_QUEUE_ALL_TO_INPUT));
    EXPECT_OK(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE));
}

void Consumer::Stop()
{
    if (buffers.empty())
        return;
    // A buffer cannot be revoked while it is queued, so the stream is stopped and its queues are
    // emptied first.
    EXPECT_OK(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_KILL));
    EXPECT_OK(api.DSFlushQueue(stream, ACQ_QUEUE_ALL_DISCARD));
    for (BUFFER_HANDLE buffer : std::exchange(buffers, {}))
        EXPECT_OK(api.DSRevokeBuffer(stream, buffer, nullptr, nullptr));
}

void Consumer::CloseDevice()
{
    if (!device)
        return;
    Stop();
    EXPECT_OK(api.GCUnregisterEvent(stream, EVENT_NEW_BUFFER));
    EXPECT_OK(api.DSClose(stream));
    EXPECT_OK(api.DevClose(std::exchange(device, nullptr)));
}

void Consumer::Close()
{
    if (!system)
        return;
    CloseDevice();
    EXPECT_OK(api.IFClose(iface));
    EXPECT_OK(api.TLClose(std::exchange(system, nullptr)));
    EXPECT_OK(api.GCCloseLib());
}

GC_ERROR Consumer::Write(PORT_HANDLE port, Kind kind, std::string_view name, uint32_t value) const
{
    uint8_t bytes[4];
    size_t size = sizeof bytes;
    // GigE Vision registers are big-endian. For 0x01020304 the low byte 0x04 goes to bytes[3]
    // there, and to bytes[0] for the other transports.
    for (size_t i = 0; i < size; ++i)
        bytes[target.transport == Transport::Gev ? 3 - i : i] = static_cast<uint8_t>(value >> 8 * i);
    return api.GCWritePort(port, FindRegister(kind, name).address, bytes, &size);
}

GC_ERROR Consumer::Wait(EVENT_HANDLE event, uint64_t timeoutMs) const
{
    uint8_t data[64];
    size_t size = sizeof data;
    return api.EventGetData(event, data, &size, timeoutMs);
}

std::future<GC_ERROR> Consumer::WaitElsewhere(EVENT_HANDLE event) const
{
    // The wait has no time limit, and the future's destructor waits for it. The event must
    // therefore be signalled, killed or unregistered before the future goes, and the consumer must
    // outlive it.
    return std::async(std::launch::async, [this, event] { return Wait(event, GENTL_INFINITE); });
}

BUFFER_HANDLE Consumer::NextFrame() const
{
    EVENT_NEW_BUFFER_DATA data{};
    size_t size = sizeof data;
    EXPECT_OK(api.EventGetData(newBuffer, &data, &size, kLongMs));
    EXPECT_EQ(data.pUserPointer, Info<void*>(data.BufferHandle, BUFFER_INFO_USER_PTR));
    return data.BufferHandle;
}

std::vector<uint8_t> Consumer::Bytes(BUFFER_HANDLE buffer) const
{
    const auto* base = Info<uint8_t*>(buffer, BUFFER_INFO_BASE);
    return {base, base + Info(buffer, BUFFER_INFO_SIZE_FILLED)};
}

} // namespace sim
