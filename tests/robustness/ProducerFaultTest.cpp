// An application's whole life, again and again, with another producer call failing each time.
// QUOVAR_FAULT_STATUS chooses the status of the failure.
#include "tests/robustness/Rig.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace
{

using namespace GenTL;
using testing::IsEmpty;

/// Carries on after every failure, as far as it has the objects for it.
class CLife
{
public:
    /// The producer calls for which `fails` is true fail.
    CLife(sim::CSimulator& simulator, const std::function<bool(const sim::Call&)>& fails) : m_simulator(simulator)
    {
        const GC_ERROR status = Setting("QUOVAR_FAULT_STATUS", GC_ERR_IO);
        simulator.Intercept([this, fails, status](const sim::Call& call) -> GC_ERROR {
            if (!fails(call))
                return GC_ERR_SUCCESS;
            Note(m_faults);
            return status;
        });
    }
    ~CLife() { m_simulator.ClearFaults(); }

    /// Returns what went wrong.
    std::vector<std::string> Run()
    {
        IQVFactory& factory = IQVFactory::GetInstance();
        Step([&] { factory.Init(); });
        Step([&] { m_device = factory.OpenDeviceByIP(sim::kGevColor.ip, QV_ACCESS_EXCLUSIVE); });
        Step([&] { m_stream = m_device->OpenStream(0); });
        Step([&] { Require(Discover().size() == 2, "a camera is missing"); });
        StreamByWaiting(sim::kGevColor.serial);

        // That camera is left for Uninit to close, while it is grabbing.
        m_device = {};
        m_stream = {};
        Step([&] { m_device = factory.OpenDeviceBySN(sim::kU3vColor.serial, QV_ACCESS_CONTROL); });
        Step([&] { m_stream = m_device->OpenStream(0); });
        Step([&] { m_device->RegisterDeviceOfflineCallback(&m_onLoss, nullptr); });
        UseFeaturesAndEvents(sim::kU3vColor.serial);
        StreamByCallback(sim::kU3vColor.serial);
        Step([&] { m_device->ExportConfigFile(m_file.Name()); });
        Step([&] { m_device->ImportConfigFile(m_file.Name()); });
        Step([&] { m_stream->Close(); });

        if (!m_device.IsNull())
        {
            EXPECT_NO_THROW(m_device->Close());
        }
        EXPECT_NO_THROW(factory.Uninit());
        EXPECT_EQ(m_onLoss.Calls(), 0U);
        return m_failures;
    }

private:
    void UseFeaturesAndEvents(const std::string& serial)
    {
        Step([&] { Require(m_device->GetDeviceInfo().GetSN() == serial.c_str(), "another camera was opened"); });
        Step([&] { Camera()->GetFloatFeature("ExposureTime")->SetValue(2000); });
        Step([&] { m_device->GetFeatureControl()->GetIntFeature("LinkEventCount")->GetValue(); });
        Step([&] {
            Camera()->RegisterFeatureCallback("EventTestValue", &m_onEvent, nullptr);
            m_simulator.FireEvent(serial, 7);
            Await(m_events);
        });
        Step([&] { m_device->GetEventNumInQueue(); });
        Step([&] { m_device->FlushEvent(); });
    }

    void StreamByWaiting(const std::string& serial)
    {
        Step([&] {
            StartAndTrigger(serial);
            m_stream->GetImage(m_faults == 0 ? kPatienceMs : kGraceMs)->ConvertToRaw8(QV_BIT_0_7);
        });
        Step([&] { m_stream->FlushQueue(); });
    }

    void StreamByCallback(const std::string& serial)
    {
        Step([&] {
            m_stream->RegisterCaptureCallback(&m_onFrame, nullptr);
            StartAndTrigger(serial);
            Await(m_frames);
        });
        Step([&] { Camera()->GetCommandFeature("AcquisitionStop")->Execute(); });
        Step([&] { m_stream->StopGrab(); });
    }

    void StartAndTrigger(const std::string& serial)
    {
        m_stream->SetAcqusitionBufferNumber(2);
        m_stream->StartGrab();
        Camera()->GetCommandFeature("AcquisitionStart")->Execute();
        m_simulator.Poke(serial, "TriggerSoftware");
    }

    QVSmartPtr<IQVFeatureControl> Camera() { return m_device->GetRemoteFeatureControl(); }

    void Step(const std::function<void()>& step)
    {
        try
        {
            step();
        }
        catch (const CQuovarException& error)
        {
            m_failures.emplace_back(error.what());
        }
    }

    void Require(bool condition, const char* complaint)
    {
        if (!condition)
            m_failures.emplace_back(complaint);
    }

    void Note(std::atomic<size_t>& count)
    {
        const std::lock_guard lock(m_mutex);
        ++count;
        m_noted.notify_all();
    }

    void Await(const std::atomic<size_t>& count)
    {
        std::unique_lock lock(m_mutex);
        m_noted.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] { return count + m_faults != 0; });
        Require(m_noted.wait_for(lock, std::chrono::milliseconds(kGraceMs), [&] { return count != 0; }),
                "a handler was not called");
    }

    /// How long a frame or event is waited for when a fault may have cost it.
    static constexpr uint32_t kGraceMs = 20;

    sim::CSimulator& m_simulator;
    const CScratchFile m_file;
    std::vector<std::string> m_failures;

    std::mutex m_mutex; // held to raise the three counts
    std::condition_variable m_noted;
    std::atomic<size_t> m_faults{0};
    std::atomic<size_t> m_events{0};
    std::atomic<size_t> m_frames{0};

    CHandler m_onLoss;
    CHandler m_onEvent{[this](const CHandler::Call&) { Note(m_events); }};
    CHandler m_onFrame{[this](const CHandler::Call& call) {
        Attempt([&] { (*call.image)->ConvertToRaw8(QV_BIT_0_7); });
        Note(m_frames);
    }};
    QVSmartPtr<IQVDevice> m_device;
    QVSmartPtr<IQVStream> m_stream;
};

/// Two cameras, with nothing else that would only repeat their calls.
void SetScene(const sim::CSimulator& simulator)
{
    for (const sim::Transport transport : sim::kTransports)
        simulator.Edit(transport, [](sim::Scene& scene) {
            std::erase_if(scene.cameras, [](const sim::Camera& camera) {
                return camera.serial != sim::kGevColor.serial && camera.serial != sim::kU3vColor.serial;
            });
            std::erase_if(scene.interfaces,
                          [](const sim::Interface& each) { return each.id == sim::kUsbInterface.id; });
            for (sim::Camera& camera : scene.cameras)
                camera.streamCount = 1;
            for (sim::Interface& each : scene.interfaces)
                each.searchTimeMs = 0;
        });
    for (const char* serial : {sim::kGevColor.serial, sim::kU3vColor.serial})
    {
        UseSmallFrames(simulator, serial);
        simulator.Poke(serial, "TriggerMode", 1);
    }
}

/// Lives once with the faults and once without. False when no call failed.
bool SurvivesAndRecovers(const std::function<bool(const sim::Call&)>& fails)
{
    sim::CSimulator simulator;
    SetScene(simulator);
    const std::vector<std::string> failures = CLife(simulator, fails).Run();
    const std::vector<sim::Call> faults = simulator.Faults();
    if (faults.empty())
    {
        EXPECT_THAT(failures, IsEmpty());
        return false;
    }

    SCOPED_TRACE(testing::Message() << "after the failure of " << faults.front());
    EXPECT_THAT(simulator.Leaks(), IsEmpty());
    EXPECT_THAT(simulator.Misuses(), IsEmpty());

    // Unloading ends a producer that refused to close, but the test keeps these loaded.
    if (faults.front().function == sim::Function::GCCloseLib)
    {
        for (const sim::Transport transport : sim::kTransports)
            simulator.Control(transport).Reset();
        SetScene(simulator);
    }
    EXPECT_THAT(CLife(simulator, [](const sim::Call&) { return false; }).Run(), IsEmpty());
    EXPECT_THAT(simulator.OpenItems(), IsEmpty());
    return true;
}

constexpr size_t kShards = 8;

using ProducerFault = testing::TestWithParam<size_t>;

TEST_P(ProducerFault, InAnyOneCallLeavesNothingOpenAndTheNextLifeWhole)
{
    size_t n = GetParam();
    for (; !HasFailure(); n += kShards)
    {
        SCOPED_TRACE(testing::Message() << "call " << n);
        std::atomic<size_t> calls{0};
        if (!SurvivesAndRecovers([&](const sim::Call&) { return calls++ == n; }))
            break;
    }
    EXPECT_GT(n, GetParam()) << "no call was made to fail";
    RecordProperty("calls", std::to_string(n));
}

TEST_P(ProducerFault, InEveryCallOfOneFunctionLeavesNothingOpenAndTheNextLifeWhole)
{
    for (size_t index = GetParam(); index <= static_cast<size_t>(sim::Function::IFResetDevice); index += kShards)
        SurvivesAndRecovers([&](const sim::Call& call) { return call.function == static_cast<sim::Function>(index); });
}

INSTANTIATE_TEST_SUITE_P(Shard, ProducerFault, testing::Range<size_t>(0, kShards));

} // namespace
