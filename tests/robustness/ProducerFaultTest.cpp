// An application's whole life, again and again, with another producer call failing each time, in each of the statuses
// that the library treats in a way of its own.
#include "tests/robustness/Rig.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace
{

using namespace GenTL;
using sim::Function;
using testing::IsEmpty;

/// Whether the public operation that made this call must fail when it does. Any other failure may be absorbed: what
/// cannot be read costs only its field, undoing, stopping and closing only log, and a worker thread has no caller.
bool MustBeReported(const sim::Call& call, GC_ERROR status)
{
    switch (call.function)
    {
    case Function::GCInitLib:
    case Function::TLOpen:
    case Function::DevOpenDataStream:
    case Function::DSAnnounceBuffer:
    case Function::DSAllocAndAnnounceBuffer:
    case Function::DSStartAcquisition:
        return true;
    case Function::IFOpenDevice:
        // A search by address goes on to the next interface, unless the camera refused.
        return !call.id.starts_with("IP::") || status == GC_ERR_ACCESS_DENIED;
    case Function::DSFlushQueue:
        return call.code == ACQ_QUEUE_ALL_TO_INPUT;
    case Function::GCRegisterEvent:
        // A producer without the camera's events or the lost-device event is used without them.
        return call.code == EVENT_NEW_BUFFER || status != GC_ERR_NOT_IMPLEMENTED;
    default:
        return false;
    }
}

/// Carries on after every failure, as far as it has the objects for it.
class CLife
{
public:
    /// The producer calls for which `fails` is true fail with `status`.
    CLife(sim::CSimulator& simulator, const std::function<bool(const sim::Call&)>& fails, GC_ERROR status)
        : m_simulator(simulator)
    {
        simulator.Intercept([this, fails, status](const sim::Call& call) -> GC_ERROR {
            if (!fails(call))
                return GC_ERR_SUCCESS;
            if (std::this_thread::get_id() == m_thread && (m_reportsAll || MustBeReported(call, status)))
                m_owed.push_back(call);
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
        Step([&] { Camera()->GetFloatFeature("ExposureTime")->SetValue(2000); }, kReportsAll);
        Step([&] { m_device->GetFeatureControl()->GetIntFeature("LinkEventCount")->GetValue(); }, kReportsAll);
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
        Step([&] { Camera()->GetCommandFeature("AcquisitionStop")->Execute(); }, kReportsAll);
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

    /// Marks a step that only reads or writes one feature, so that every producer call in it is the feature's own.
    static constexpr bool kReportsAll = true;

    /// A step in which a call failed that must be reported ends with the library's exception.
    void Step(const std::function<void()>& step, bool reportsAll = false)
    {
        m_owed.clear();
        m_reportsAll = reportsAll;
        try
        {
            step();
        }
        catch (const CQuovarException& error)
        {
            m_failures.emplace_back(error.what());
            return;
        }
        for (const sim::Call& call : m_owed)
            ADD_FAILURE() << "The failure of " << call << " was not reported";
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
    const std::thread::id m_thread = std::this_thread::get_id();
    // The present step's, which only this thread uses.
    bool m_reportsAll = false;
    std::vector<sim::Call> m_owed; ///< The calls that failed on this thread and must be reported.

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

constexpr auto kNever = [](const sim::Call&) { return false; };

/// Lives once with the faults and once without. False when no call failed.
bool SurvivesAndRecovers(const std::function<bool(const sim::Call&)>& fails, GC_ERROR status)
{
    sim::CSimulator simulator;
    SetScene(simulator);
    const std::vector<std::string> failures = CLife(simulator, fails, status).Run();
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
    if (faults.front().function == Function::GCCloseLib)
    {
        for (const sim::Transport transport : sim::kTransports)
            simulator.Control(transport).Reset();
        SetScene(simulator);
    }
    EXPECT_THAT(CLife(simulator, kNever, GC_ERR_SUCCESS).Run(), IsEmpty());
    EXPECT_THAT(simulator.OpenItems(), IsEmpty());
    return true;
}

/// A status that the library makes a path of its own for, and the name of its tests.
struct Status
{
    GC_ERROR status;
    const char* name;
};

/// The general failure first, then a wait that timed out or was ended, a function that the producer lacks, an entry
/// that is missing (which the library itself answers for a producer without it), a refused access, and a lost camera.
constexpr Status kStatuses[] = {{GC_ERR_IO, "Io"},
                                {GC_ERR_TIMEOUT, "Timeout"},
                                {GC_ERR_ABORT, "Abort"},
                                {GC_ERR_NOT_IMPLEMENTED, "NotImplemented"},
                                {-1, "MissingEntry"},
                                {GC_ERR_ACCESS_DENIED, "AccessDenied"},
                                {GC_ERR_DEVICE_LOST, "DeviceLost"}};

constexpr size_t kShards = 8;

class ProducerFault : public testing::TestWithParam<std::tuple<size_t, size_t>>
{
protected:
    const size_t m_statusIndex = std::get<0>(GetParam());
    const GC_ERROR m_status = kStatuses[m_statusIndex].status;
    const size_t m_shard = std::get<1>(GetParam());
};

TEST_P(ProducerFault, InAnyOneCallLeavesNothingOpenAndTheNextLifeWhole)
{
    // The general failure is tried in every call. The others, whose paths are fewer, share the calls out between
    // them, so that each costs a sixth of the general one and together they still meet every kind of call.
    const size_t others = std::size(kStatuses) - 1;
    const size_t first = m_statusIndex == 0 ? m_shard : m_shard + kShards * (m_statusIndex - 1);
    const size_t step = m_statusIndex == 0 ? kShards : kShards * others;
    size_t n = first;
    for (; !HasFailure(); n += step)
    {
        SCOPED_TRACE(testing::Message() << "call " << n);
        std::atomic<size_t> calls{0};
        if (!SurvivesAndRecovers([&](const sim::Call&) { return calls++ == n; }, m_status))
            break;
    }
    EXPECT_GT(n, first) << "no call was made to fail";
    RecordProperty("calls", std::to_string(n));
}

TEST_P(ProducerFault, InEveryCallOfOneFunctionLeavesNothingOpenAndTheNextLifeWhole)
{
    for (size_t index = m_shard; index <= static_cast<size_t>(Function::IFResetDevice); index += kShards)
        SurvivesAndRecovers([&](const sim::Call& call) { return call.function == static_cast<Function>(index); },
                            m_status);
}

INSTANTIATE_TEST_SUITE_P(Shard, ProducerFault,
                         testing::Combine(testing::Range<size_t>(0, std::size(kStatuses)),
                                          testing::Range<size_t>(0, kShards)),
                         [](const testing::TestParamInfo<ProducerFault::ParamType>& test) {
                             return kStatuses[std::get<0>(test.param)].name + std::to_string(std::get<1>(test.param));
                         });

} // namespace
