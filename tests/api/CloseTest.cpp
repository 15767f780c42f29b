// What closing leaves behind, and closing while something else is going on.
#include "tests/api/Operations.h"

#include <thread>

using namespace testing;

namespace
{

// The text tells which object refused. After a device close the stream's own calls still answer
// with the stream's text, so the two are expected separately even when one Close caused both.
constexpr const char* kDeviceClosed = "Device object has been closed";
constexpr const char* kStreamClosed = "DataStream object has been closed";

using Closing = Api;

// Pointers taken before the close are kept and used again after OpenStream(0), which must hand
// back the same stream, control and feature objects. Values and registrations do not survive: the
// test checks both on these old pointers.
TEST_F(Closing, ReopenedStreamBringsItsControlAndFeaturesBack)
{
    OpenedCamera camera = OpenTriggered();
    auto control = camera.stream->GetFeatureControl();
    auto size = control->GetIntFeature("StreamTransferSize");
    CHandler& before = Handler();
    // Written before the handler is registered, so this change is not among its calls and the
    // count of zero at the end holds for the whole test.
    size->SetValue(2048);
    control->RegisterFeatureCallback("StreamTransferSize", &before, nullptr);
    camera.stream->RegisterCaptureCallback(&before, nullptr);
    const Operations operations = StreamOperations(camera.stream);

    camera.stream->Close();
    // A second Close has to return quietly; a refusal would throw here and end the test.
    camera.stream->Close();
    ExpectAllRefused(operations, -6, kStreamClosed);

    EXPECT_TRUE(camera.device->OpenStream(0) == camera.stream);
    EXPECT_TRUE(camera.stream->GetFeatureControl() == control);
    EXPECT_TRUE(control->GetIntFeature("StreamTransferSize") == size);
    // 2048 was written before the close, so 65536 shows that the reopened stream does not carry
    // the written value over.
    EXPECT_EQ(size->GetValue(), 65536);
    CHandler& after = Handler();
    control->RegisterFeatureCallback("StreamTransferSize", &after, nullptr);
    size->SetValue(4096);
    EXPECT_EQ(after.Calls(), 1u);

    camera.Start();
    Trigger();
    EXPECT_NO_THROW(camera.stream->GetImage(kPatienceMs));
    EXPECT_EQ(before.Calls(), 0u);
}

// Two sets of objects exist for one camera. The old set must stay refused after the reopening, and
// nothing done through it may reach the camera that the new set is using.
TEST_F(Closing, ClosedDeviceStaysClosedWhenItsCameraIsOpenedAgain)
{
    OpenedCamera old = Open();
    CHandler& handler = Handler();
    old.features->RegisterFeatureCallback("Width", &handler, nullptr);
    old.device->RegisterDeviceOfflineCallback(&handler, nullptr);
    const Operations ofDevice = DeviceOperations(old.device);
    const Operations ofStream = StreamOperations(old.stream);
    old.device->Close();

    OpenedCamera fresh(kMono);
    ExpectAllRefused(ofDevice, -6, kDeviceClosed);
    ExpectAllRefused(ofStream, -6, kStreamClosed);
    fresh.Start();
    // Closing the old objects once more while the new stream is grabbing must leave the
    // acquisition alone: AcquisitionStatus stays 1 and an image still arrives.
    old.stream->Close();
    old.device->Close();
    EXPECT_EQ(simulator.Peek(kMono, "AcquisitionStatus"), 1);
    EXPECT_NO_THROW(fresh.stream->GetImage(kPatienceMs));

    CHandler& lost = Handler();
    fresh.device->RegisterDeviceOfflineCallback(&lost, nullptr);
    simulator.Unplug(kMono);
    // Waiting for the new device's handler first makes sure that the loss has been reported before
    // the old handlers' count is read.
    EXPECT_TRUE(lost.WaitForCalls(1));
    EXPECT_EQ(handler.Calls(), 0u);
}

TEST_F(Closing, FeatureOutlivesItsControlStreamAndDevice)
{
    Operations ofCamera;
    QVSmartPtr<IIntFeature> ofStream;
    {
        OpenedCamera camera = Open();
        ofCamera = CameraFeatureOperations(*camera.features);
        ofStream = camera.stream->GetFeatureControl()->GetIntFeature("StreamTransferSize");
        // The inner scope drops the device, stream and control pointers after the close, so the
        // calls below run on features whose owners the test no longer holds.
        camera.device->Close();
    }
    ExpectAllRefused(ofCamera, -6, kDeviceClosed);
    ExpectRefusals({{[&] { ofStream->GetValue(); }, -6, kStreamClosed}});
    // The same calls change their answer from -6 to -13: once the library is shut down, that state
    // is reported ahead of the closed device.
    factory.Uninit();
    ExpectAllRefused(ofCamera, -13, "Not init API");
}

TEST_F(Closing, DeviceThatOnlyTheFactoryHoldsCanBeClosed)
{
    // The smart pointer returned by OpenDevice is gone at the end of this statement. The raw
    // pointer is valid only through a reference held elsewhere, so Close must not let the object
    // vanish under its own running call.
    IQVDevice* device = OpenDevice().getPtr();
    device->Close();
    EXPECT_THAT(simulator.OpenItems(sim::Kind::Device), IsEmpty());
}

TEST_F(Closing, KeptCallbackImageLosesItsBufferWhenThatIsFreed)
{
    OpenedCamera camera = OpenTriggered();
    auto config = camera.device->CreateImageProcessConfig();
    QVSmartPtr<IImageData> kept;
    // The handler stores a reference to the image that goes on after the callback returns. The
    // image object stays usable for calls, but its buffer belongs to the stream and goes away with
    // the steps below.
    CHandler& handler = Handler([&](const CHandler::Call& call) { kept = *call.image; });
    camera.stream->RegisterCaptureCallback(&handler, nullptr);

    // Two ways to free the buffer: a restart with another width, and closing the device. The close
    // has to come last, because each pass of the loop needs a running acquisition to trigger the
    // next frame.
    const Step ends[] = {[&] {
                             camera.Stop();
                             camera.features->GetIntFeature("Width")->SetValue(1280);
                             camera.Start();
                         },
                         [&] { camera.device->Close(); }};
    size_t frames = 0;
    camera.Start();
    for (const Step& freeTheBuffer : ends)
    {
        Trigger();
        // The handler's count runs on over both passes, so the first waits for call 1 and the
        // second for call 2.
        ASSERT_TRUE(handler.WaitForCalls(++frames));
        // Converting has to work while the buffer is there; otherwise the failures after the free
        // would prove nothing.
        EXPECT_NE(kept->ConvertToRaw8(QV_BIT_0_7), nullptr);
        freeTheBuffer();
        EXPECT_EQ(kept->GetBuffer(), nullptr);
        EXPECT_THAT([&] { kept->ConvertToRaw8(QV_BIT_0_7); }, FailsWithStatus(-1));
        EXPECT_THAT([&] { kept->ConvertToRGB24(QV_BIT_0_7, QV_CONVERT_BILINEAR, false); }, FailsWithStatus(-1));
        EXPECT_THAT([&] { kept->ImageProcess(config); }, FailsWithStatus(-1));
    }
}

// With the camera gone, the stream's StopGrab and Close fail with -4, and the device's Close is
// the way out: it succeeds and ends the pending GetImage. Afterwards the stream answers -6, as for
// an ordinary close.
TEST_F(Closing, LostCameraIsLetGoThroughItsDeviceAndComesBack)
{
    OpenedCamera camera = OpenTriggered();
    camera.Start();
    auto waiter = WaitInGetImage(camera);
    simulator.Unplug(kMono);
    EXPECT_THAT([&] { camera.stream->StopGrab(); }, FailsWithStatus(-4));
    EXPECT_THAT([&] { camera.stream->Close(); }, FailsWithStatus(-4));
    camera.device->Close();
    // The thread was waiting before the cable was pulled, yet its call reports the abort made by
    // the close and not the -4 of the lost camera.
    EXPECT_EQ(waiter.get(), GenTL::GC_ERR_ABORT);
    EXPECT_THAT([&] { camera.stream->StopGrab(); }, FailsWithStatus(-6));

    simulator.Replug(kMono);
    camera = Open();
    camera.Start();
    EXPECT_NO_THROW(camera.stream->GetImage(kPatienceMs));
}

/// One of the calls that end an acquisition.
struct Ending
{
    const char* name;
    // A plain function pointer takes lambdas without captures only, so each ending gets the camera
    // as its argument.
    void (*end)(OpenedCamera&);
    int32_t streamStatus; ///< What the stream's features answer afterwards.
    // What the camera's features answer afterwards. It differs from the stream's status where the
    // stream alone is closed: -6 there, 0 here.
    int32_t cameraStatus;
};

// GoogleTest finds this overload by the argument's type, and PrintToStringParamName builds the
// test names from it. The names may therefore hold only letters, digits and underscores.
void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

class Ended : public Api, public WithParamInterface<Ending>
{
protected:
    void End() { GetParam().end(camera); }

    // The buffers must be gone after all four endings, even after StopGrab, which leaves both
    // feature groups answering 0.
    void ExpectEnded()
    {
        EXPECT_THAT(simulator.OpenItems(sim::Kind::Buffer), IsEmpty());
        EXPECT_EQ(StatusOf([&] { streamFeature->GetValue(); }), GetParam().streamStatus);
        EXPECT_EQ(StatusOf([&] { cameraFeature->GetValue(); }), GetParam().cameraStatus);
    }

    /// Ends the acquisition while the gate holds the call.
    void ExpectCallToFinish(const std::shared_ptr<sim::CGate>& gate, const Step& call)
    {
        auto caller = InBackground(call);
        // The call must be inside the producer before the ending starts; otherwise the ending
        // could come first and the call be refused instead of finishing.
        EXPECT_TRUE(gate->WaitUntilReached());

        // The wake-up shows that the other thread has begun.
        auto waiter = WaitInGetImage(camera);
        auto ender = InBackground([&] { End(); });
        waiter.wait();
        gate->Release();
        // The held call was let in before the ending, so it has to complete with 0 and not with
        // the status of a closed object.
        EXPECT_EQ(caller.get(), 0);
        EXPECT_EQ(ender.get(), 0);
        ExpectEnded();
    }

    // Members are initialised in the order of their declaration, and the three below are taken
    // from the camera or from one another, so this order must stay.
    OpenedCamera camera = OpenTriggered();
    QVSmartPtr<IQVFeatureControl> streamControl = camera.stream->GetFeatureControl();
    QVSmartPtr<IFloatFeature> streamFeature = streamControl->GetFloatFeature("StreamTransferTimeout");
    QVSmartPtr<IFloatFeature> cameraFeature = camera.features->GetFloatFeature("ExposureTime");
};

TEST_P(Ended, WakesEveryThreadInGetImage)
{
    camera.Start();
    auto first = WaitInGetImage(camera);
    const auto gate = simulator.HoldNext(sim::Function::EventGetData);
    auto second = WaitInGetImage(camera);
    EXPECT_TRUE(gate->WaitUntilReached());

    // The second thread is on its way into the producer's wait, and misses the first wake-up.
    auto ender = InBackground([&] { End(); });
    // The first thread is awaited while the second is still held, so the second enters its wait
    // after a wake-up has been used. An ending that signals once would leave it there for good.
    EXPECT_EQ(first.get(), GenTL::GC_ERR_ABORT);
    gate->Release();
    EXPECT_EQ(second.get(), GenTL::GC_ERR_ABORT);
    EXPECT_EQ(ender.get(), 0);
    ExpectEnded();
}

TEST_P(Ended, WakesAFeatureHandlerInGetImage)
{
    camera.Start();
    CHandler& handler = HandlerThat(
        [&] { EXPECT_THAT([&] { camera.stream->GetImage(kHourMs); }, FailsWithStatus(GenTL::GC_ERR_ABORT)); });
    camera.features->RegisterFeatureCallback("ExposureTime", &handler, nullptr);
    auto writer = InBackground([&] { cameraFeature->SetValue(20); });
    // The handler runs inside the SetValue of the writer thread. Once a waiter is seen, that write
    // is stuck in GetImage, and End has to get through although the write has not returned.
    EXPECT_TRUE(simulator.WaitForWaiter(kMono, GenTL::EVENT_NEW_BUFFER));
    End();
    EXPECT_EQ(writer.get(), 0);
    ExpectEnded();
}

TEST_P(Ended, LetsAWriteThatIsInsideTheProducerFinish)
{
    // Started before the gate is armed, so that a port write made by the start cannot be the one
    // that is held.
    camera.Start();
    ExpectCallToFinish(simulator.HoldNext(sim::Function::GCWritePort), [&] { streamFeature->SetValue(20); });
}

TEST_P(Ended, LetsAFlushThatIsInsideTheProducerFinish)
{
    camera.Start();
    ExpectCallToFinish(simulator.HoldNext(sim::Function::DSFlushQueue), [&] { camera.stream->FlushQueue(); });
}

TEST_P(Ended, FromAHandlerOfTheCameraWhileTheCaptureHandlerWaitsForItsFeatures)
{
    sim::CGate gate;
    // The capture handler is parked at the gate until the camera's handler releases it. It then
    // reads a camera feature while the write that fired the other handler is still under way. If
    // End waited for the reader and the reader for that write, neither would return.
    CHandler& reader = HandlerThat([&] {
        gate.Pass();
        cameraFeature->GetValue();
    });
    camera.stream->RegisterCaptureCallback(&reader, nullptr);
    CHandler& ender = HandlerThat([&] {
        gate.Release();
        EXPECT_NO_THROW(End());
    });
    camera.features->RegisterFeatureCallback("ExposureTime", &ender, nullptr);
    // Another handler on the same feature, so the acquisition can end while a further callback of
    // the same write is still due.
    camera.features->RegisterFeatureCallback("ExposureTime", &Handler(), nullptr);
    camera.Start();
    Trigger();
    EXPECT_TRUE(gate.WaitUntilReached());

    cameraFeature->SetValue(20);
    EXPECT_EQ(ender.Calls(), 1u);
    ExpectEnded();
}

TEST_P(Ended, FromAHandlerOfTheStream)
{
    camera.Start();
    // The ending runs inside a callback of the stream's own control, so with three of the endings
    // that control is closed under the SetValue below, which must still return without an error.
    CHandler& ender = HandlerThat([&] { EXPECT_NO_THROW(End()); });
    streamControl->RegisterFeatureCallback("StreamTransferTimeout", &ender, nullptr);
    streamFeature->SetValue(20);
    EXPECT_EQ(ender.Calls(), 1u);
    ExpectEnded();
}

TEST_P(Ended, ByTwoThreadsWhileOthersUseEverything)
{
    CHandler& handler = HandlerThat([&] { camera.features->GetFloatFeature("DeviceTemperature")->GetValue(); });
    camera.features->RegisterFeatureCallback("EventTestValue", &handler, nullptr);
    camera.features->GetEnumFeature("TriggerMode")->SetValue("Off");
    camera.Start();

    const Step uses[] = {
        [&] { camera.stream->GetImage(kHourMs); },
        [&] { streamFeature->SetValue(20); },
        [&] { camera.features->GetCommandFeature("TestEventGenerate")->Execute(); },
        [&] { camera.device->GetDeviceInfo(); },
        [&] { camera.device->GetEventNumInQueue(); },
        [&] {
            camera.device->UnregisterDeviceOfflineCallback(
                camera.device->RegisterDeviceOfflineCallback(&handler, nullptr));
        },
        [&] {
            streamControl->UnregisterFeatureCallback(
                streamControl->RegisterFeatureCallback("StreamID", &handler, nullptr));
        },
    };
    const auto endedOrClosed = AnyOf(0, -6, -13, GenTL::GC_ERR_ABORT);
    // Holds the ending back until each of the seven threads has started.
    CLatch running(std::size(uses));
    std::atomic<bool> done{false};
    std::vector<std::future<int32_t>> users;
    for (const Step& use : uses)
    {
        users.push_back(InBackground([&] {
            running.CountDown();
            for (; !done; std::this_thread::yield())
                EXPECT_THAT(StatusOf(use), endedOrClosed) << "use " << &use - uses;
        }));
    }
    EXPECT_TRUE(running.Wait());
    auto other = InBackground([&] { End(); });
    // Both threads run the same ending at once. Whichever comes second may find the work done, so
    // a refusal counts as well as success.
    EXPECT_THAT(StatusOf([&] { End(); }), endedOrClosed);
    EXPECT_THAT(other.get(), endedOrClosed);
    ExpectEnded();
    // A thread inside a call sees the flag only when that call returns. The Uninit that follows
    // ends calls still waiting, such as a GetImage with its long timeout.
    done = true;
    factory.Uninit();
}

INSTANTIATE_TEST_SUITE_P(Acquisition, Ended,
                         Values(Ending{"StopGrab", [](OpenedCamera& camera) { camera.stream->StopGrab(); }, 0, 0},
                                Ending{"StreamClose", [](OpenedCamera& camera) { camera.stream->Close(); }, -6, 0},
                                Ending{"DeviceClose", [](OpenedCamera& camera) { camera.device->Close(); }, -6, -6},
                                Ending{"Uninit", [](OpenedCamera&) { IQVFactory::GetInstance().Uninit(); }, -13, -13}),
                         PrintToStringParamName());

} // namespace
