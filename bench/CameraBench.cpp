// What the library adds to a frame, a feature read and a discovery, through its public interface.
#include "bench/Figures.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Application.h"
#include "tests/support/Simulator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

using namespace GenTL;

namespace
{

constexpr int64_t kSmallSide = 32;
constexpr int64_t kSensorWidth = 2448;
constexpr int64_t kSensorHeight = 2048;
constexpr size_t kBufferCount = 10;

std::string SerialOf(size_t index)
{
    return "BENCH" + std::to_string(index);
}

/// Replaces the USB3 cameras by some that have a frame ready whenever a buffer is queued.
void AddUnpacedCameras(const sim::CSimulator& simulator, size_t count, int64_t width, int64_t height)
{
    simulator.Edit(sim::Transport::U3v, [count](sim::Scene& scene) {
        scene.cameras.clear();
        for (size_t i = 0; i < count; ++i)
            scene.cameras.push_back({.serial = SerialOf(i), .interfaces = {sim::kU3vInterface.id}, .unpaced = true});
    });
    for (size_t i = 0; i < count; ++i)
    {
        simulator.Poke(SerialOf(i), "Width", static_cast<double>(width));
        simulator.Poke(SerialOf(i), "Height", static_cast<double>(height));
    }
}

/// What one thread has received. Each has a cache line to itself, so that cameras do not slow one another down.
struct alignas(64) Tally : ICaptureCallbackHandler
{
    void Count()
    {
        frames.store(frames.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        allocations.store(AllocationsOfThisThread(), std::memory_order_relaxed);
    }

    void OnCaptureCallback(QVSmartPtr<IImageData>&, void*) override { Count(); }

    std::atomic<uint64_t> frames{0};
    std::atomic<uint64_t> allocations{0};
};

/// Sleeps while other threads receive frames, and reports the processor time that the process spent on each.
void MeasureFrames(benchmark::State& state, const std::vector<Tally>& tallies)
{
    const auto sum = [&](std::atomic<uint64_t> Tally::*field) {
        double total = 0;
        for (const Tally& tally : tallies)
            total += static_cast<double>((tally.*field).load());
        return total;
    };
    for (const Tally& tally : tallies)
    {
        while (tally.frames < 2 * kBufferCount)
            std::this_thread::yield();
    }

    const double frames = sum(&Tally::frames);
    const double allocations = sum(&Tally::allocations);
    const std::clock_t start = std::clock();
    while (state.KeepRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double nanoseconds = 1e9 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;

    state.counters["nsPerFrame"] = nanoseconds / (sum(&Tally::frames) - frames);
    state.counters["allocations"] = sum(&Tally::allocations) - allocations;
}

void CallbackRoad(benchmark::State& state)
{
    std::vector<Tally> tallies(state.range(0));
    const sim::CSimulator simulator;
    AddUnpacedCameras(simulator, tallies.size(), kSmallSide, kSmallSide);
    const CLibrary library;
    Discover();
    for (size_t i = 0; i < tallies.size(); ++i)
    {
        OpenedCamera camera(SerialOf(i));
        camera.stream->SetAcqusitionBufferNumber(kBufferCount);
        camera.stream->RegisterCaptureCallback(&tallies[i], nullptr);
        camera.Start();
    }
    MeasureFrames(state, tallies);
}

/// The calls into the producer that the library makes for a frame, and nothing else.
void ReceiveBare(const sim::Api& api, DS_HANDLE stream, EVENT_HANDLE event)
{
    static constexpr BUFFER_INFO_CMD kCommands[] = {1, 9, 10, 11, 12, 13, 14, 15, 18, 19, 3, 16, 20, 21, 0, 2, 7};

    EVENT_NEW_BUFFER_DATA data{};
    size_t size = sizeof data;
    api.EventGetData(event, &data, &size, kPatienceMs);
    for (const BUFFER_INFO_CMD command : kCommands)
    {
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        uint64_t value = 0;
        size = sizeof value;
        api.DSGetBufferInfo(stream, data.BufferHandle, command, &type, &value, &size);
    }
    api.DSQueueBuffer(stream, data.BufferHandle);
}

void BareLoop(benchmark::State& state)
{
    std::vector<Tally> tallies(1);
    const sim::CSimulator simulator;
    AddUnpacedCameras(simulator, 1, kSmallSide, kSmallSide);

    // The library only sets the acquisition up: without a handler it runs no thread and takes no frame.
    const CLibrary library;
    Discover();
    OpenedCamera camera(SerialOf(0));
    camera.stream->SetAcqusitionBufferNumber(kBufferCount);
    camera.Start();
    const sim::Api& api = simulator.Functions(sim::Transport::U3v);
    const sim::OpenItem event = simulator.OpenItems(sim::Kind::Event).at(0);

    const std::jthread receiver([&](const std::stop_token& stop) {
        while (!stop.stop_requested())
        {
            ReceiveBare(api, event.parent, event.handle);
            tallies[0].Count();
        }
    });
    MeasureFrames(state, tallies);
}

/// Lets a thread pass only while it is open. Each road of frames passes it once a frame, so that a closed gate holds
/// the road still and costs it nothing.
class CGate
{
public:
    void Pass()
    {
        if (m_open.load(std::memory_order_acquire))
            return;
        std::unique_lock lock(m_mutex);
        ++m_held;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open.load(std::memory_order_relaxed); });
        --m_held;
    }

    void Open(bool open)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open.store(open, std::memory_order_release);
        }
        m_changed.notify_all();
    }

    /// Closes the gate and waits until a thread is held at it.
    void CloseOnThread()
    {
        Open(false);
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_held > 0; });
    }

private:
    std::atomic<bool> m_open{false};
    std::mutex m_mutex; // guards m_held
    std::condition_variable m_changed;
    size_t m_held = 0;
};

struct GatedTally : Tally
{
    void OnCaptureCallback(QVSmartPtr<IImageData>&, void*) override
    {
        gate.Pass();
        Count();
    }

    CGate gate;
};

/// The processor time of the whole process for each frame of one road, while the gates of the others are closed.
double NanosecondsPerFrame(CGate& gate, const Tally& tally)
{
    gate.Open(true);
    const uint64_t warm = tally.frames + 2 * kBufferCount;
    while (tally.frames < warm)
        std::this_thread::yield();
    const uint64_t frames = tally.frames;
    const std::clock_t start = std::clock();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double nanoseconds = 1e9 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    const auto count = static_cast<double>(tally.frames - frames);
    gate.CloseOnThread();
    return nanoseconds / count;
}

/// One camera delivers frames by callback and another to a bare loop, in turns, each iteration one window of each.
/// Both gates must be open before the library closes the cameras, which waits for the callback to return.
void CallbackInTurns(benchmark::State& state)
{
    const sim::CSimulator simulator;
    AddUnpacedCameras(simulator, 2, kSmallSide, kSmallSide);
    GatedTally byCallback;
    GatedTally bare;
    const CLibrary library;
    Discover();
    OpenedCamera callbackCamera(SerialOf(0));
    callbackCamera.stream->SetAcqusitionBufferNumber(kBufferCount);
    callbackCamera.stream->RegisterCaptureCallback(&byCallback, nullptr);
    callbackCamera.Start();
    OpenedCamera bareCamera(SerialOf(1));
    bareCamera.stream->SetAcqusitionBufferNumber(kBufferCount);
    bareCamera.Start();

    const sim::Api& api = simulator.Functions(sim::Transport::U3v);
    const std::vector<sim::OpenItem> events = simulator.OpenItems(sim::Kind::Event);
    const auto event =
        std::find_if(events.begin(), events.end(), [](const sim::OpenItem& item) { return item.name == SerialOf(1); });
    if (event == events.end())
    {
        state.SkipWithError("The bare camera has no event open");
        byCallback.gate.Open(true);
        return;
    }
    std::jthread receiver([&](const std::stop_token& stop) {
        while (!stop.stop_requested())
        {
            bare.gate.Pass();
            ReceiveBare(api, event->parent, event->handle);
            bare.Count();
        }
    });

    std::vector<double> ratios;
    for ([[maybe_unused]] auto pair : state)
    {
        const double callback = NanosecondsPerFrame(byCallback.gate, byCallback);
        ratios.push_back(callback / NanosecondsPerFrame(bare.gate, bare));
    }
    ReportRatios(state, std::move(ratios));
    receiver.request_stop();
    bare.gate.Open(true);
    byCallback.gate.Open(true);
}

void GetImage(benchmark::State& state)
{
    const sim::CSimulator simulator;
    AddUnpacedCameras(simulator, 1, kSensorWidth, kSensorHeight);
    const CLibrary library;
    Discover();
    OpenedCamera camera(SerialOf(0));
    camera.Start();
    for (size_t i = 0; i < kBufferCount; ++i)
        camera.stream->GetImage(kPatienceMs);

    while (state.KeepRunning())
        benchmark::DoNotOptimize(camera.stream->GetImage(kPatienceMs)->GetBuffer());
}

void CopyFrame(benchmark::State& state)
{
    // As many sources as the stream has buffers, so that both sides find them equally cold.
    const size_t size = kSensorWidth * kSensorHeight;
    const std::vector<uint8_t> sources(kBufferCount * size, 1);
    std::vector<uint8_t> copy(size);
    for (size_t i = 0; state.KeepRunning(); ++i)
    {
        std::memcpy(copy.data(), &sources[i % kBufferCount * size], size);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

void GetCachedFeature(benchmark::State& state)
{
    const sim::CSimulator simulator;
    const CLibrary library;
    Discover();
    QVSmartPtr<IIntFeature> width = OpenedCamera(sim::kGevMono.serial).features->GetIntFeature("Width");
    width->GetValue();

    const uint64_t before = AllocationsOfThisThread();
    while (state.KeepRunning())
        benchmark::DoNotOptimize(width->GetValue());
    const uint64_t allocations = AllocationsOfThisThread() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
}

void Discovery(benchmark::State& state)
{
    const sim::CSimulator simulator;
    simulator.Edit(sim::Transport::Gev, [&](sim::Scene& scene) {
        scene = {};
        for (uint32_t i = 0; i < state.range(0); ++i)
        {
            const std::string id = "Adapter" + std::to_string(i);
            scene.interfaces.push_back(
                {.id = id, .mac = 0xA0 + i, .address = {sim::Ip(10, 0, i, 1)}, .searchTimeMs = 50});
            scene.cameras.push_back(
                {.serial = SerialOf(i), .interfaces = {id}, .mac = 0xC0 + i, .address = {sim::Ip(10, 0, i, 2)}});
        }
    });
    const CLibrary library;
    Discover();

    while (state.KeepRunning())
        benchmark::DoNotOptimize(Discover().size());
}

BENCHMARK(CallbackRoad)->Arg(1)->Arg(4)->Iterations(1);
BENCHMARK(BareLoop)->Iterations(1);
BENCHMARK(CallbackInTurns)->Iterations(41)->Repetitions(1);
BENCHMARK(GetImage)->UseRealTime();
BENCHMARK(CopyFrame)->UseRealTime();
BENCHMARK(GetCachedFeature);
BENCHMARK(Discovery)->Arg(1)->Arg(8)->Iterations(3);

const bool kFigures =
    AddFigure({"Processor time for a frame by callback / a bare loop of the same GenTL calls", "CallbackRoad/1",
               "BareLoop", 1.2, "nsPerFrame", "CallbackInTurns"}) &&
    AddFigure({"Allocations for frames by callback", "CallbackRoad/1", "", 0, "allocations"}) &&
    AddFigure({"Processor time for a frame with four cameras / with one", "CallbackRoad/4", "CallbackRoad/1", 1.25,
               "nsPerFrame"}) &&
    AddFigure({"GetImage of a waiting 5 MB frame / one memcpy of it", "GetImage", "CopyFrame", 1.5}) &&
    AddFigure({"IIntFeature::GetValue, cached / locking and unlocking a recursive mutex", "GetCachedFeature",
               "LockRecursiveMutex", 10}) &&
    AddFigure({"Allocations in IIntFeature::GetValue", "GetCachedFeature", "", 0, "allocations"}) &&
    AddFigure({"Discovery over 8 interfaces / over 1", "Discovery/8", "Discovery/1", 1.2});

} // namespace
