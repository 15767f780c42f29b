// Cables are pulled at random moments. QUOVAR_CABLE_CYCLES says how often, and QUOVAR_SEED varies the moments.
#include "tests/robustness/Rig.h"

#include <gmock/gmock.h>

#include <cstring>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>

namespace
{

using testing::IsEmpty;

/// What the process holds. The figures from /proc mean something on Linux only: under Wine they are Wine's own.
struct Resources
{
    size_t threads = CountEntries("/proc/self/task");
    size_t descriptors = CountEntries("/proc/self/fd");
    size_t residentKiB = ReadResidentKiB();
    size_t producerHandles = 0;

    static size_t CountEntries(const char* folder)
    {
        std::error_code missing;
        return std::distance(std::filesystem::directory_iterator(folder, missing), {});
    }

    static size_t ReadResidentKiB()
    {
        std::ifstream status("/proc/self/status");
        size_t size = 0;
        for (std::string word; status >> word;)
            if (word == "VmRSS:")
                status >> size;
        return size;
    }
};

/// A thread that has been joined, or that ended on its own, can still be listed for a moment while it is reaped.
void WaitForThreadsToEnd(size_t remaining)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (Resources().threads > remaining && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Resources Measure(const char* moment, const sim::CSimulator& simulator)
{
    const Resources held{.producerHandles = simulator.OpenItems().size()};
    std::cout << moment << ": " << held.threads << " threads, " << held.descriptors << " descriptors, "
              << held.producerHandles << " producer handles, " << held.residentKiB << " KiB resident\n";
    return held;
}

/// A camera that streams from its construction on: to a handler, or else to whoever calls Advance.
class CStation
{
public:
    CStation(const sim::CSimulator& simulator, const std::string& serial, bool byCallback)
        : m_camera(serial), m_byCallback(byCallback)
    {
        m_camera.features->GetIntFeature("Width")->SetValue(64);
        m_camera.features->GetIntFeature("Height")->SetValue(16);
        // With a trigger for each frame, a slow machine cannot be why one is lost.
        m_camera.features->GetEnumFeature("TriggerMode")->SetValue("On");
        m_format = simulator.FormatOf(serial);

        m_camera.device->RegisterDeviceOfflineCallback(&onLoss, nullptr);
        m_camera.features->RegisterFeatureCallback("EventTestValue", &m_onEvent, nullptr);
        if (byCallback)
            m_camera.stream->RegisterCaptureCallback(&m_onFrame, nullptr);
        m_camera.stream->SetAcqusitionBufferNumber(4);
        m_camera.Start();
    }
    ~CStation() { m_camera.device->Close(); }

    /// Triggers a frame, which must arrive unless the device is closed meanwhile.
    void Advance()
    {
        m_camera.features->GetCommandFeature("TriggerSoftware")->Execute();
        if (!m_byCallback)
            Receive(*m_camera.stream->GetImage(kPatienceMs));

        std::unique_lock lock(m_mutex);
        ++m_triggered;
        EXPECT_TRUE(m_changed.wait_for(lock, std::chrono::milliseconds(kPatienceMs),
                                       [&] { return m_closed || m_received == m_triggered; }));
    }

    void UseFeatures()
    {
        m_camera.features->GetFloatFeature("DeviceTemperature")->GetValue();
        m_camera.features->GetCommandFeature("TestEventGenerate")->Execute();
        m_camera.device->FlushEvent();
    }

    /// What an application does with a lost camera.
    void GiveUp()
    {
        Attempt([&] { m_camera.stream->StopGrab(); });
        Attempt([&] { m_camera.stream->Close(); });
        m_camera.device->Close();
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }

    CHandler onLoss;

private:
    void Receive(IImageData& image)
    {
        const std::lock_guard lock(m_mutex);
        EXPECT_EQ(image.GetFrameID(), ++m_received);
        // A frame that the pull overtakes has no description.
        if (image.GetStatus() == QV_FRAME_STATUS_SUCCESS)
        {
            const auto expected = sim::RenderFrame(m_format, m_received);
            EXPECT_EQ(std::memcmp(image.GetBuffer(), expected.data(), expected.size()), 0);
        }
        m_changed.notify_all();
    }

    CHandler m_onEvent;
    CHandler m_onFrame{[this](const CHandler::Call& call) { Receive(**call.image); }};
    OpenedCamera m_camera;
    const bool m_byCallback;
    sim::FrameFormat m_format;

    std::mutex m_mutex; // guards the members below
    std::condition_variable m_changed;
    uint64_t m_triggered = 0;
    uint64_t m_received = 0;
    bool m_closed = false;
};

constexpr const char* kSerials[] = {sim::kGevMono.serial, sim::kGevColor.serial, sim::kU3vColor.serial,
                                    sim::kUsbMono.serial};

class Cable : public testing::Test
{
protected:
    void Connect(size_t index, bool byCallback)
    {
        m_stations[index] = std::make_unique<CStation>(m_simulator, kSerials[index], byCallback);
        m_stations[index]->Advance();
    }

    void PullAndRecover(size_t victim)
    {
        CStation& lost = *m_stations[victim];
        std::unique_ptr<CStation> replacement;
        {
            CBackground others;
            others.Repeat([] { EXPECT_NO_THROW(Discover()); });
            for (const auto& each : m_stations)
                for (const auto use : {&CStation::Advance, &CStation::UseFeatures})
                    others.Repeat([&station = *each, use, &lost] {
                        EXPECT_TRUE(Attempt([&] { (station.*use)(); }) || &station == &lost);
                    });

            PullInsideSomeCall(kSerials[victim]);
            EXPECT_TRUE(lost.onLoss.WaitForCalls(1));
            const bool replugFirst = m_random() % 2 == 0;
            if (replugFirst)
                m_simulator.Replug(kSerials[victim]);
            lost.GiveUp();
            m_simulator.Replug(kSerials[victim]);

            Discover();
            replacement = std::make_unique<CStation>(m_simulator, kSerials[victim], m_random() % 2 == 0);
            replacement->Advance();
        }
        for (const auto& station : m_stations)
            EXPECT_EQ(station->onLoss.Calls(), station.get() == &lost ? 1U : 0U);
        m_stations[victim] = std::move(replacement);
    }

    /// Whichever thread makes a randomly chosen producer call finds the camera gone.
    void PullInsideSomeCall(const char* serial)
    {
        const auto pulled = std::make_shared<std::promise<void>>();
        const std::future<void> done = pulled->get_future();
        const auto countdown = std::make_shared<std::atomic<int64_t>>(m_random() % 1000);
        m_simulator.Intercept([this, serial, pulled, countdown](const sim::Call&) {
            if ((*countdown)-- == 0)
            {
                m_simulator.Unplug(serial);
                pulled->set_value();
            }
            return GenTL::GC_ERR_SUCCESS;
        });
        done.wait();
        m_simulator.ClearFaults();
    }

    sim::CSimulator m_simulator;
    std::mt19937 m_random{static_cast<uint32_t>(Setting("QUOVAR_SEED", 1))};
    std::unique_ptr<CStation> m_stations[std::size(kSerials)];
};

TEST_F(Cable, PulledCameraIsReportedOnceAndComesBackWhileTheOthersLoseNoFrame)
{
    IQVFactory::GetInstance().Init();
    const auto connectAll = [&] {
        Discover();
        for (size_t index = 0; index < std::size(kSerials); ++index)
            Connect(index, index % 2 == 0);
    };
    const auto closeAll = [&] { std::fill(std::begin(m_stations), std::end(m_stations), nullptr); };

    // With the cameras closed, the library keeps nothing of them: the first connection has loaded the producers,
    // which run no thread, and every worker thread is joined by the close of its device or stream.
    connectAll();
    closeAll();
    const Resources before = Measure("before", m_simulator);

    connectAll();
    for (int cycle = Setting("QUOVAR_CABLE_CYCLES", 20); cycle > 0 && !HasFailure(); --cycle)
        PullAndRecover(m_random() % std::size(kSerials));
    closeAll();

    if (QUOVAR_ON_LINUX)
        WaitForThreadsToEnd(before.threads);
    const Resources after = Measure("after", m_simulator);
    EXPECT_EQ(after.producerHandles, before.producerHandles);
    if (QUOVAR_ON_LINUX)
    {
        // Fewer would be no leak: a thread of an earlier test in the same process may have ended meanwhile.
        EXPECT_LE(after.threads, before.threads);
        EXPECT_EQ(after.descriptors, before.descriptors);
    }
    IQVFactory::GetInstance().Uninit();
    EXPECT_THAT(m_simulator.OpenItems(), IsEmpty());
    EXPECT_THAT(m_simulator.Misuses(), IsEmpty());
}

} // namespace
