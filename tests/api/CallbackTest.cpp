// Feature, camera-event and device-lost handlers, and what each kind of handler may not do.
#include "tests/api/Fixture.h"

using namespace testing;

namespace
{

using Callbacks = Api;

TEST_F(Callbacks, WriteFiresTheHandlersOfWhatDependsOnItUntilTheyAreUnregistered)
{
    OpenedCamera camera = Open();
    auto width = camera.features->GetIntFeature("Width");
    std::vector<int64_t> sizes;
    CHandler& thrower = HandlerThat([] { throw 1; });
    CHandler& reader = Handler([&](const CHandler::Call& call) {
        EXPECT_EQ(call.userParam, &sizes);
        sizes.push_back(camera.features->GetIntFeature(call.featureName.c_str())->GetValue());
    });
    camera.features->RegisterFeatureCallback("PayloadSize", &thrower, nullptr);
    void* handle = camera.features->RegisterFeatureCallback("PayloadSize", &reader, &sizes);

    width->SetValue(100);
    camera.device->GetFeatureControl()->UnregisterFeatureCallback(handle);
    width->SetValue(200);
    camera.features->UnregisterFeatureCallback(handle);
    camera.features->UnregisterFeatureCallback(handle);
    width->SetValue(300);
    EXPECT_THAT(sizes, ElementsAre(100 * 480, 200 * 480));
    EXPECT_EQ(thrower.Calls(), 3u);
    EXPECT_THAT(simulator.OpenItems(), Not(Contains(Field(&sim::OpenItem::eventType, GenTL::EVENT_REMOTE_DEVICE))));
}

TEST_F(Callbacks, FeatureWhoseFirstParentIsTheRootIsNoEventFeature)
{
    // The root lists UserText first; the category of the camera's events lists it as well.
    EditDescription(sim::Kind::RemotePort, "<Category Name=\"Root\">",
                    "<Category Name=\"Root\"><pFeature>UserText</pFeature>");
    EditDescription(sim::Kind::RemotePort, "<Category Name=\"EventControl\">",
                    "<Category Name=\"EventControl\"><pFeature>UserText</pFeature>");
    OpenedCamera camera = Open();
    const auto delivery = Contains(Field(&sim::OpenItem::eventType, GenTL::EVENT_REMOTE_DEVICE));
    camera.features->RegisterFeatureCallback("UserText", &Handler(), nullptr);
    EXPECT_THAT(simulator.OpenItems(), Not(delivery));
    camera.features->RegisterFeatureCallback("EventTestValue", &Handler(), nullptr);
    EXPECT_THAT(simulator.OpenItems(), delivery);
}

TEST_F(Callbacks, CameraEventsArriveInOrderAndCanBeCountedAndFlushed)
{
    OpenedCamera camera = Open();
    EXPECT_EQ(camera.device->GetEventNumInQueue(), 0u);
    camera.device->FlushEvent();

    sim::CGate gate;
    std::vector<int64_t> values;
    CHandler& handler = HandlerThat([&] {
        values.push_back(camera.features->GetIntFeature("EventTestValue")->GetValue());
        gate.Pass();
        throw std::runtime_error("of no concern to the delivery");
    });
    camera.features->RegisterFeatureCallback("EventTestValue", &handler, nullptr);

    for (const uint32_t value : {1, 2, 3})
        simulator.FireEvent(kMono, value);
    EXPECT_TRUE(gate.WaitUntilReached());
    EXPECT_EQ(camera.device->GetEventNumInQueue(), 2u);
    camera.device->FlushEvent();
    for (const uint32_t value : {4, 5})
        simulator.FireEvent(kMono, value);
    gate.Release();

    EXPECT_TRUE(handler.WaitForCalls(3));
    camera.device->Close();
    EXPECT_THAT(values, ElementsAre(1, 4, 5));
}

TEST_F(Callbacks, LossReachesEveryRegisteredHandlerOnce)
{
    auto device = OpenDevice();
    CHandler& thrower = HandlerThat([] { throw 1; });
    CHandler& removed = Handler();
    CHandler& last = Handler([&](const CHandler::Call& call) { EXPECT_EQ(call.userParam, this); });
    device->RegisterDeviceOfflineCallback(&thrower, nullptr);
    device->UnregisterDeviceOfflineCallback(device->RegisterDeviceOfflineCallback(&removed, nullptr));
    device->RegisterDeviceOfflineCallback(&last, this);
    device->UnregisterDeviceOfflineCallback(this);

    simulator.Unplug(kMono);
    EXPECT_TRUE(last.WaitForCalls(1));
    device->Close();
    EXPECT_THAT((std::vector{thrower.Calls(), removed.Calls(), last.Calls()}), ElementsAre(1, 0, 1));
}

TEST_F(Callbacks, RegistrationNeedsAHandlerAndAFeature)
{
    OpenedCamera camera = Open();
    ExpectRefusals({
        {[&] { camera.features->RegisterFeatureCallback("Width", nullptr, nullptr); }, -5, "NULL Pointer"},
        {[&] { camera.features->UnregisterFeatureCallback(nullptr); }, -5, "NULL Pointer"},
        {[&] { camera.device->RegisterDeviceOfflineCallback(nullptr, nullptr); }, -5, "NULL Pointer"},
        {[&] { camera.device->UnregisterDeviceOfflineCallback(nullptr); }, -5, "NULL Pointer"},
        {[&] { camera.features->RegisterFeatureCallback("Nope", &Handler(), nullptr); }, -12,
         "The feature \"Nope\" is not implemented"},
    });
}

TEST_F(Callbacks, CaptureHandlerCannotEndItsOwnAcquisition)
{
    OpenedCamera camera = OpenTriggered();
    CHandler& other = Handler();
    CHandler& handler = HandlerThat([&] {
        ExpectRefusals({{[&] { camera.stream->StopGrab(); }, -7, "Can't stop capture in capture callback"},
                        {[&] { camera.stream->Close(); }, -7, "Can't close stream in capture callback"},
                        {[&] { camera.device->Close(); }, -7, "Can't close device in capture callback"},
                        {[&] { factory.Uninit(); }, -7, "Can't close device in capture callback"}});
        EXPECT_NO_THROW(camera.stream->StartGrab());
        EXPECT_NO_THROW(camera.device->RegisterDeviceOfflineCallback(&other, nullptr));
        EXPECT_NO_THROW(factory.Init()); // no Uninit is under way
    });
    camera.stream->RegisterCaptureCallback(&handler, nullptr);
    camera.Start();
    for (size_t frames = 1; frames <= 2; ++frames)
    {
        Trigger();
        EXPECT_TRUE(handler.WaitForCalls(frames));
        EXPECT_EQ(simulator.Peek(kMono, "TLParamsLocked"), 1);
    }
}

TEST_F(Callbacks, EventHandlerCannotCloseTheDeviceOrChangeTheCamerasHandlers)
{
    auto earlier = OpenDevice(kColor);
    OpenedCamera camera = Open();
    auto later = OpenDevice(kTwoStreams);
    CHandler& other = Handler();
    CHandler& handler = HandlerThat([&] {
        ExpectRefusals({{[&] { camera.features->RegisterFeatureCallback("Width", &other, nullptr); }, -7,
                         "Can't register feature event callback in callback"},
                        {[&] { camera.features->UnregisterFeatureCallback(&other); }, -7,
                         "Can't Unregister feature event callback in callback"},
                        {[&] { camera.device->Close(); }, -7, "Can't close device in event callback"},
                        {[&] { factory.Uninit(); }, -7, "Can't close device in event callback"}});
        EXPECT_NO_THROW(camera.device->GetFeatureControl()->RegisterFeatureCallback("LinkLabel", &other, nullptr));
    });
    camera.features->RegisterFeatureCallback("EventTestValue", &handler, nullptr);
    simulator.FireEvent(kMono, 1);
    EXPECT_TRUE(handler.WaitForCalls(1));

    // The refused Uninit got as far as this device.
    EXPECT_THAT([&] { earlier->GetStreamCount(); }, FailsWithStatus(-6));
    EXPECT_EQ(camera.device->GetStreamCount(), 1u);
    EXPECT_EQ(later->GetStreamCount(), 2u);
}

TEST_F(Callbacks, LossHandlerCannotCloseTheDeviceOrChangeItsKind)
{
    auto device = OpenDevice();
    CHandler& other = Handler();
    CHandler& handler = HandlerThat([&] {
        ExpectRefusals({{[&] { device->RegisterDeviceOfflineCallback(&other, nullptr); }, -7,
                         "Can't register offline callback in callback"},
                        {[&] { device->UnregisterDeviceOfflineCallback(&other); }, -7,
                         "Can't unregister offline callback in callback"},
                        {[&] { device->Close(); }, -7, "Can't close device in offline callback"},
                        {[&] { factory.Uninit(); }, -7, "Can't close device in offline callback"}});
    });
    device->RegisterDeviceOfflineCallback(&handler, nullptr);
    simulator.Unplug(kMono);
    EXPECT_TRUE(handler.WaitForCalls(1));
    EXPECT_EQ(device->GetStreamCount(), 1u);
}

TEST_F(Callbacks, FeatureHandlerCanUnregisterALossHandlerThatWaitsForItsNodeMap)
{
    OpenedCamera camera = Open();
    sim::CGate inLossHandler;
    CHandler& onLoss = HandlerThat([&] {
        inLossHandler.Pass();
        StatusOf([&] { camera.features->GetIntFeature("Width")->GetValue(); });
    });
    void* const registration = camera.device->RegisterDeviceOfflineCallback(&onLoss, nullptr);
    CHandler& onEvent = HandlerThat([&] {
        simulator.Unplug(kMono);
        EXPECT_TRUE(inLossHandler.WaitUntilReached());
        inLossHandler.Release();
        camera.device->UnregisterDeviceOfflineCallback(registration);
        EXPECT_EQ(onLoss.Calls(), 1u);
    });
    camera.features->RegisterFeatureCallback("EventTestValue", &onEvent, nullptr);
    simulator.FireEvent(kMono, 1);
    EXPECT_TRUE(onEvent.WaitForCalls(1));
}

TEST_F(Callbacks, FeatureHandlersOfTwoCamerasCanOpenByAddressAtOnce)
{
    OpenedCamera cameras[] = {Open(), OpenedCamera(sim::kU3vColor.serial)};
    CLatch bothInside(std::size(cameras));
    CHandler& handler = HandlerThat([&] {
        EXPECT_TRUE(bothInside.ArriveAndWait());
        EXPECT_THAT([] { IQVFactory::GetInstance().OpenDeviceByIP("192.168.10.99", QV_ACCESS_CONTROL); },
                    FailsWithStatus(QV_STATUS_NOT_FOUND_DEVICE));
    });
    for (OpenedCamera& camera : cameras)
    {
        camera.features->RegisterFeatureCallback("EventTestValue", &handler, nullptr);
        camera.features->GetCommandFeature("TestEventGenerate")->Execute();
    }
    EXPECT_TRUE(handler.WaitForCalls(2));
    for (OpenedCamera& camera : cameras)
        camera.device->Close();
}

TEST_F(Callbacks, HandlerThatAStartOrStopFiresCannotUndoItHalfway)
{
    OpenedCamera camera = Open();
    CHandler& other = Handler();
    CHandler& handler = HandlerThat([&] {
        EXPECT_THAT([&] { camera.stream->StopGrab(); }, FailsWithStatus(-7));
        EXPECT_THAT([&] { camera.stream->Close(); }, FailsWithStatus(-7));
        EXPECT_THAT([&] { camera.device->Close(); }, FailsWithStatus(-7));
        // An offline handler that waits to stop this stream would keep these waiting for the list of handlers.
        const std::string refusal =
            "-7 {Can't change offline callbacks in a feature callback of a start, stop, open or close}";
        EXPECT_EQ(FailureOf([&] { camera.device->RegisterDeviceOfflineCallback(&other, nullptr); }), refusal);
        EXPECT_EQ(FailureOf([&] { camera.device->UnregisterDeviceOfflineCallback(&other); }), refusal);
    });
    camera.features->RegisterFeatureCallback("TLParamsLocked", &handler, nullptr);
    camera.Start();
    EXPECT_NO_THROW(camera.stream->GetImage(kPatienceMs));
    camera.Stop();
    EXPECT_EQ(handler.Calls(), 2u);
}

} // namespace
