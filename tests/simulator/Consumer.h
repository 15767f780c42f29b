#pragma once

#include "tests/support/Simulator.h"

#include <gmock/gmock.h>

#include <future>
#include <utility>

#define EXPECT_OK(call) EXPECT_EQ(call, GenTL::GC_ERR_SUCCESS)

namespace sim
{

using namespace GenTL;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

inline constexpr uint64_t kLongMs = 60000;

struct Target
{
    Transport transport;
    KnownInterface iface;
    KnownCamera camera;
};

/// One camera of each producer.
inline constexpr Target kTargets[] = {{Transport::Gev, kGevInterface0, kGevMono},
                                      {Transport::U3v, kU3vInterface, kU3vColor},
                                      {Transport::Usb, kUsbInterface, kUsbMono}};

std::string DeviceIdOf(const KnownCamera& camera);

/// A GenTL consumer that uses the C functions alone, and expects each of its steps to succeed.
struct Consumer
{
    /// Goes as far as the open interface, after a first search.
    explicit Consumer(const CSimulator& simulator, const Target& target = kTargets[0]);
    ~Consumer() { Close(); }

    /// True when the list has changed.
    bool Search(uint64_t timeoutMs = kLongMs) const;
    std::vector<std::string> DeviceIds() const;
    /// The status of an open that is closed again at once.
    GC_ERROR TryOpen(const std::string& id, DEVICE_ACCESS_FLAGS access = DEVICE_ACCESS_CONTROL) const;

    /// Opens the camera and its first stream.
    void Open(DEVICE_ACCESS_FLAGS access = DEVICE_ACCESS_CONTROL);
    /// Announces and queues buffers, and starts the stream but not the camera.
    void Start(size_t bufferCount);
    void Stop();
    void CloseDevice();
    void Close();

    GC_ERROR Write(PORT_HANDLE port, Kind kind, std::string_view name, uint32_t value) const;
    GC_ERROR Command(std::string_view name, uint32_t value = 1) const
    {
        return Write(remote, Kind::RemotePort, name, value);
    }
    GC_ERROR Wait(EVENT_HANDLE event, uint64_t timeoutMs) const;
    std::future<GC_ERROR> WaitElsewhere(EVENT_HANDLE event) const;
    BUFFER_HANDLE NextFrame() const;
    std::vector<uint8_t> Bytes(BUFFER_HANDLE buffer) const;

    template <class T = uint64_t>
    T Info(BUFFER_HANDLE buffer, BUFFER_INFO_CMD command) const
    {
        T value{};
        size_t size = sizeof value;
        EXPECT_OK(api.DSGetBufferInfo(stream, buffer, command, nullptr, static_cast<void*>(&value), &size));
        return value;
    }

    /// Calls query(text, size) for the size, and then for the text.
    template <class Query>
    static std::string Text(Query query)
    {
        size_t size = 0;
        EXPECT_OK(query(nullptr, &size));
        std::vector<char> text(size + 1);
        EXPECT_OK(query(text.data(), &size));
        return text.data();
    }

    const Api& api;
    const Target target;
    TL_HANDLE system = nullptr;
    IF_HANDLE iface = nullptr;
    DEV_HANDLE device = nullptr;
    PORT_HANDLE remote = nullptr;
    DS_HANDLE stream = nullptr;
    EVENT_HANDLE newBuffer = nullptr;
    std::vector<BUFFER_HANDLE> buffers;
    std::vector<std::vector<uint8_t>> memory;
};

/// Fails a test that leaves something open.
class SimulatorTest : public testing::Test
{
protected:
    void TearDown() override { EXPECT_THAT(simulator.Leaks(), IsEmpty()); }

    CSimulator simulator;
};

} // namespace sim
