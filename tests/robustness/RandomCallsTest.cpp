// Threads and handlers make random public calls on shared objects, under the eyes of the sanitizers. Nothing may hang,
// and only CQuovarException may come out. QUOVAR_SEED chooses the calls, and QUOVAR_RANDOM_CALLS how many a thread
// makes.
//
// The handlers keep to the order that any application needs, lest two of them wait for each other:
// - they use only their own camera, and so do not call Uninit;
// - a feature handler uses only its own control and those after it: camera, device module, first and second stream;
// - a capture handler starts, stops and closes only its own stream and the one after it;
// - an offline handler may stop a stream, so no handler that a stop waits for registers or unregisters one.
#include "tests/robustness/Rig.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <shared_mutex>

namespace
{

using testing::IsEmpty;

constexpr size_t kStreams = 2;
// Control 0 is the camera's, 1 the device module's, and 2 and 3 the streams', so stream 1 has
// control 2 + 1 = 3.
constexpr size_t kFirstStreamControl = 2;
constexpr size_t kControls = kFirstStreamControl + kStreams;

/// What the calling thread is in the middle of.
struct Situation
{
    size_t depth = 0; ///< Of handlers.
    // The lowest control that AnyControl may pick. A value of 2 leaves the two streams, and
    // anything above 0 also rules out the CameraControl actions.
    size_t firstControl = 0;
    size_t firstStream = 0;
    // Set while this thread stops or closes something, or runs a handler that a stop may wait for.
    // Allows then refuses to register or unregister an offline handler.
    bool holdsUpAStop = false;
};

// Kept for each thread, so a handler on a thread of its own starts from the defaults, while one
// that runs inside a call inherits the limits of that call.
thread_local Situation t_situation;

// Gives a number from first to end - 1. The range must not be empty, since the remainder would
// then divide by zero.
size_t Pick(size_t first, size_t end)
{
    // Each thread takes the next seed at its first Pick. With QUOVAR_SEED at 1 they start from
    // 100000, 100001 and so on, and so make different calls.
    static std::atomic<uint32_t> nextSeed = Setting("QUOVAR_SEED", 1) * 100000U;
    thread_local std::mt19937 random(nextSeed++);
    return first + random() % (end - first);
}

bool OneIn(size_t count)
{
    return Pick(0, count) == 0;
}

/// The latest object of its kind, which may have been closed since.
template <class T>
class CShared
{
public:
    T Get()
    {
        // The copy is made under the lock but used without it, so a long call on the object does
        // not keep others from replacing it.
        const std::lock_guard lock(m_mutex);
        return m_value;
    }

    void Set(T value)
    {
        const std::lock_guard lock(m_mutex);
        // The old value leaves in the parameter, which is destroyed after the lock. Its release
        // thus runs without the mutex, and cannot hold up a handler that calls Get.
        std::swap(m_value, value);
    }

private:
    std::mutex m_mutex;
    T m_value{};
};

struct ControlFeatures
{
    const char* number; ///< Takes small multiples of the unit.
    int64_t unit;
    std::vector<const char*> watched;
};

// Rows 0 and 1 belong to the controls of the same number. Both streams share row 2, to which
// FeaturesOf brings down control 3.
const ControlFeatures kFeatures[] = {
    {"Height", 16, {"Height", "PayloadSize", "TLParamsLocked", "EventTestValue"}},
    {"LinkCommandRetryCount", 1, {"LinkCommandRetryCount"}},
    {"StreamTransferSize", 65536, {"StreamTransferSize", "TLParamsLocked"}},
};

// One camera with the latest objects opened on it, which threads and handlers use and replace at
// the same time. MakeRandomCall draws from kActions, the action works on the shared slots, and the
// handlers it registers come back through Handle to make further calls within narrower limits.
class CPlayground
{
public:
    CPlayground(const sim::CSimulator& simulator, const sim::KnownCamera& camera, bool flushes)
        : m_simulator(simulator), m_camera(camera), m_flushes(flushes)
    {
        Prepare();
    }

    void MakeRandomCall();
    bool SawEveryKindOfHandler() { return m_onFrame.Calls() > 0 && m_onFeature.Calls() > 0 && m_onLoss.Calls() > 0; }

private:
    enum Needs
    {
        Nothing,
        CameraControl,
        NoStopWaiting,
        NoHandler,
    };

    struct Action
    {
        size_t weight;
        Needs needs;
        void (*run)(CPlayground&);
    };
    static const Action kActions[];

    static bool Allows(Needs needs)
    {
        return !(needs == CameraControl && t_situation.firstControl > 0) &&
               !(needs == NoStopWaiting && t_situation.holdsUpAStop) && !(needs == NoHandler && t_situation.depth > 0);
    }

    static IQVFactory& Factory() { return IQVFactory::GetInstance(); }
    static size_t AnyControl() { return Pick(t_situation.firstControl, kControls); }
    // With firstStream at 0, half the picks take stream 0 and half are drawn from both, so it gets
    // three in four and the threads meet there more often. With firstStream at 1, only stream 1 is
    // left.
    static size_t AnyStream() { return OneIn(2) ? t_situation.firstStream : Pick(t_situation.firstStream, kStreams); }
    static const ControlFeatures& FeaturesOf(size_t control)
    {
        return kFeatures[std::min(control, kFirstStreamControl)];
    }
    QVSmartPtr<IQVDevice> Device() { return m_device.Get(); }
    QVSmartPtr<IQVStream> Stream() { return m_streams[AnyStream()].Get(); }
    void Send(const char* command) { m_controls[0].Get()->GetCommandFeature(command)->Execute(); }

    /// The stream, for a call that starts, stops or closes it.
    QVSmartPtr<IQVStream> StreamToChange()
    {
        // Set before the call, and kept until MakeRandomCall restores the situation, so it also
        // binds a handler that runs on this thread during the stop.
        t_situation.holdsUpAStop = true;
        return Stream();
    }

    void Prepare()
    {
        UseSmallFrames(m_simulator, m_camera.serial);
        m_simulator.Poke(m_camera.serial, "AcquisitionFrameRate", 500);
    }

    void Open()
    {
        const bool byAddress = *m_camera.ip != '\0' && OneIn(2);
        QVSmartPtr<IQVDevice> device = byAddress ? Factory().OpenDeviceByIP(m_camera.ip, QV_ACCESS_EXCLUSIVE)
                                                 : Factory().OpenDeviceBySN(m_camera.serial, QV_ACCESS_EXCLUSIVE);
        // The slots are set one after the other, so another thread may for a moment use the new
        // device with the controls of the old one.
        m_device.Set(device);
        m_controls[0].Set(device->GetRemoteFeatureControl());
        m_controls[1].Set(device->GetFeatureControl());
        // Opening is allowed in any handler but registering is not, so the need is checked here
        // and not in the table.
        if (Allows(NoStopWaiting))
            WatchForLoss();
    }

    void OpenStream()
    {
        const size_t index = AnyStream();
        QVSmartPtr<IQVStream> stream = Device()->OpenStream(static_cast<uint32_t>(index));
        m_streams[index].Set(stream);
        m_controls[kFirstStreamControl + index].Set(stream->GetFeatureControl());
        // Comes after the slots are set, so the stream can still be used by others if this throws.
        stream->SetAcqusitionBufferNumber(3);
    }

    void WatchForLoss() { m_lossRegistration.Set(Device()->RegisterDeviceOfflineCallback(&m_onLoss, nullptr)); }

    void WatchFeature()
    {
        const size_t control = AnyControl();
        const auto& names = FeaturesOf(control).watched;
        m_registrations[control].Set(m_controls[control].Get()->RegisterFeatureCallback(
            names[Pick(0, names.size())], &m_onFeature, &m_indexes[control]));
    }

    void UseFeature()
    {
        const size_t control = AnyControl();
        // Two times in three the feature fetched earlier is used again, even if its device has
        // been closed or replaced since.
        if (OneIn(3))
            m_numbers[control].Set(m_controls[control].Get()->GetIntFeature(FeaturesOf(control).number));
        m_numbers[control].Get()->GetValue();
        m_numbers[control].Get()->SetValue(FeaturesOf(control).unit * static_cast<int64_t>(Pick(1, 4)));
    }

    void Flush()
    {
        // Only tries the lock, so that a handler never blocks here. When a GetImage is under way
        // elsewhere, the flush is skipped.
        if (const std::unique_lock lock(m_flushLock, std::try_to_lock); lock && m_flushes)
            Stream()->FlushQueue();
    }

    void GetImage()
    {
        // The lock is shared, so several threads may wait for images at once, but none while a
        // flush runs.
        if (const std::shared_lock lock(m_flushLock, std::try_to_lock); lock)
            m_image.Set(Stream()->GetImage(3));
    }

    void Convert(IImageData& image)
    {
        QVSmartPtr<IImageProcessConfig> config = m_config.Get();
        image.ConvertToRaw8(QV_BIT_0_7);
        image.ConvertToRGB24(QV_BIT_0_7, 0, OneIn(2));
        image.ImageProcess(config);
    }

    void PullCable()
    {
        // Keeps each unplug together with its replug. Otherwise another thread could unplug the
        // camera before Prepare has set it up again, which is needed because unplugging loses the
        // frame size.
        const std::lock_guard lock(m_cableLock);
        m_simulator.Unplug(m_camera.serial);
        m_simulator.Replug(m_camera.serial);
        Prepare();
    }

    // The common body of the handlers. The enter function narrows what the thread may do, random
    // calls follow, and the outer situation is put back at the end, because the thread may go on
    // with the call that it was in.
    void Handle(const std::function<void()>& enter)
    {
        const Situation outer = t_situation;
        enter();
        ++t_situation.depth;
        // At depth 1 another call follows with a chance of 1/2, at depth 2 with 1/3, and at depth
        // 3 none, so nested handlers come to an end.
        while (t_situation.depth <= 2 && OneIn(1 + t_situation.depth))
            MakeRandomCall();
        t_situation = outer;
    }

    const sim::CSimulator& m_simulator;
    const sim::KnownCamera m_camera;
    // A flush lets the producer overwrite a frame that is being delivered. So the frames of a camera that is flushed
    // are not read in the handler, and GetImage does not overlap the flush.
    const bool m_flushes;
    std::shared_mutex m_flushLock;
    const CScratchFile m_file;
    std::mutex m_cableLock;
    // Each element holds its own position, which tells a feature handler its control and a capture
    // handler its stream.
    std::array<size_t, kControls> m_indexes{0, 1, 2, 3}; // the handlers' parameters point here

    CHandler m_onLoss{[this](const CHandler::Call&) { Handle([] {}); }};
    CHandler m_onFeature{[this](const CHandler::Call& call) {
        Handle([&] {
            // The maximum keeps the limit of an outer handler: control 0 reported inside a handler
            // of control 2 still leaves only 2 and 3.
            t_situation.firstControl = std::max(t_situation.firstControl, *static_cast<size_t*>(call.userParam));
        });
    }};
    CHandler m_onFrame{[this](const CHandler::Call& call) {
        // Has an Attempt of its own, so that a failed conversion does not skip the random calls
        // below.
        if (!m_flushes)
            Attempt([&] { Convert(**call.image); });
        Handle([&] {
            t_situation.firstStream = *static_cast<size_t*>(call.userParam);
            // A stop of this stream may be waiting for this very handler.
            t_situation.holdsUpAStop = true;
        });
    }};

    // The slots stand after the handlers and m_indexes, and so are destroyed before them. An
    // object released here can still reach its handler.
    CShared<QVSmartPtr<IQVDevice>> m_device;
    CShared<QVSmartPtr<IQVStream>> m_streams[kStreams];
    CShared<QVSmartPtr<IQVFeatureControl>> m_controls[kControls];
    CShared<QVSmartPtr<IIntFeature>> m_numbers[kControls];
    CShared<void*> m_registrations[kControls];
    CShared<void*> m_lossRegistration;
    CShared<QVSmartPtr<IImageData>> m_image;
    CShared<QVSmartPtr<IImageProcessConfig>> m_config;
};

// Init weighs 20 against 1 for Uninit, so the library is soon up again. Opening and starting weigh
// more than closing and stopping, so that the other calls often find something to work on.
const CPlayground::Action CPlayground::kActions[] = {
    {20, Nothing, [](CPlayground&) { Factory().Init(); }},
    {1, NoHandler,
     [](CPlayground&) {
         t_situation.holdsUpAStop = true;
         Factory().Uninit();
     }},
    {8, Nothing, [](CPlayground&) { Discover(); }},
    {1, Nothing, [](CPlayground& p) { p.PullCable(); }},
    {40, Nothing, [](CPlayground& p) { p.Open(); }},
    {6, Nothing,
     [](CPlayground& p) {
         t_situation.holdsUpAStop = true;
         p.Device()->Close();
     }},
    {10, NoStopWaiting, [](CPlayground& p) { p.WatchForLoss(); }},
    {10, NoStopWaiting,
     [](CPlayground& p) { p.Device()->UnregisterDeviceOfflineCallback(p.m_lossRegistration.Get()); }},
    {10, Nothing, [](CPlayground& p) { p.Device()->GetEventNumInQueue(); }},
    {10, Nothing, [](CPlayground& p) { p.Device()->FlushEvent(); }},
    {10, CameraControl, [](CPlayground& p) { p.Device()->GetDeviceInfo(); }},
    {10, CameraControl, [](CPlayground& p) { p.m_config.Set(p.Device()->CreateImageProcessConfig()); }},
    {10, CameraControl, [](CPlayground& p) { p.Device()->ExportConfigFile(p.m_file.Name()); }},
    {10, CameraControl, [](CPlayground& p) { p.Device()->ImportConfigFile(p.m_file.Name()); }},

    {60, Nothing, [](CPlayground& p) { p.OpenStream(); }},
    {15, Nothing, [](CPlayground& p) { p.StreamToChange()->Close(); }},
    {40, Nothing, [](CPlayground& p) { p.StreamToChange()->StartGrab(); }},
    {25, Nothing, [](CPlayground& p) { p.StreamToChange()->StopGrab(); }},
    {30, Nothing,
     [](CPlayground& p) {
         // The index is picked once, because the handler's parameter must name the stream that it
         // is registered on.
         const size_t index = AnyStream();
         p.m_streams[index].Get()->RegisterCaptureCallback(&p.m_onFrame, &p.m_indexes[index]);
     }},
    {10, Nothing, [](CPlayground& p) { p.Stream()->UnregisterCaptureCallback(); }},
    {10, Nothing, [](CPlayground& p) { p.Stream()->SetAcqusitionBufferNumber(Pick(1, 5)); }},
    {10, Nothing, [](CPlayground& p) { p.Flush(); }},
    {30, Nothing, [](CPlayground& p) { p.GetImage(); }},
    {10, Nothing, [](CPlayground& p) { p.Convert(*p.m_image.Get()); }},

    {80, Nothing, [](CPlayground& p) { p.UseFeature(); }},
    {30, Nothing, [](CPlayground& p) { p.WatchFeature(); }},
    {15, Nothing,
     [](CPlayground& p) {
         const size_t control = AnyControl();
         p.m_controls[control].Get()->UnregisterFeatureCallback(p.m_registrations[control].Get());
     }},
    {10, Nothing,
     [](CPlayground& p) {
         uint32_t word = 0;
         size_t size = sizeof word;
         p.m_controls[AnyControl()].Get()->ReadPort(sim::kScratch.address, &word, &size);
     }},
    {50, CameraControl, [](CPlayground& p) { p.Send("AcquisitionStart"); }},
    {20, CameraControl, [](CPlayground& p) { p.Send("TestEventGenerate"); }},
};

void CPlayground::MakeRandomCall()
{
    // Must not be below the largest weight. A drawn action is kept with a chance of weight in 80:
    // UseFeature each time, PullCable once in 80 draws. Actions that need Nothing are allowed
    // everywhere, so the loop finds one even in a nested handler.
    constexpr size_t kMaxWeight = 80;
    const Action* action = nullptr;
    do
        action = &kActions[Pick(0, std::size(kActions))];
    while (Pick(0, kMaxWeight) >= action->weight || !Allows(action->needs));

    // Checked here, because the library would drop what leaves a handler.
    const Situation before = t_situation;
    EXPECT_NO_THROW(Attempt([&] { action->run(*this); }));
    // Takes back the flag that a stop or close has set, without which this thread could never
    // register an offline handler again.
    t_situation = before;
}

TEST(RandomCalls, FromThreadsAndHandlersNeitherHangNorTouchFreedMemory)
{
    const sim::CSimulator simulator;
    CPlayground playgrounds[] = {{simulator, sim::kGevColor, true}, {simulator, sim::kU3vColor, false}};
    {
        // The threads are declared after the library, so they are joined before it goes. The
        // playgrounds outlive both, and still hold their last objects when the simulator is asked
        // what is open.
        const CLibrary library;
        const auto play = [&] { playgrounds[Pick(0, std::size(playgrounds))].MakeRandomCall(); };
        CBackground others;
        for (int thread = 0; thread < 3; ++thread)
            others.Repeat(play);
        for (int call = Setting("QUOVAR_RANDOM_CALLS", 2000); call > 0; --call)
            play();
        // The other threads play on meanwhile. The test goes past the set number of calls if it
        // must, so that it cannot pass without calls from each kind of handler on both cameras.
        while (!playgrounds[0].SawEveryKindOfHandler() || !playgrounds[1].SawEveryKindOfHandler())
            play();
    }
    EXPECT_THAT(simulator.OpenItems(), IsEmpty());
    EXPECT_THAT(simulator.Misuses(), IsEmpty());
}

} // namespace
