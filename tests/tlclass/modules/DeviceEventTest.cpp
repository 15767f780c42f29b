#include "tests/tlclass/modules/ModuleTree.h"

using namespace GenTL;
using namespace testing;
using sim::Function;

namespace
{

class COnFeature final : public IFeatureCallback
{
public:
    explicit COnFeature(std::function<void()> action) : m_action(std::move(action)) {}
    void DoOnFeatureCallback(GenApi::INode*) override { m_action(); }
    std::unique_ptr<IFeatureCallback> Clone() const override { return std::make_unique<COnFeature>(m_action); }

private:
    std::function<void()> m_action;
};

/// A handler whose copy cannot be made.
class CRefusesCopy final : public IDeviceOfflineCallback
{
public:
    IDeviceOfflineCallback* Clone() const override { throw std::bad_alloc(); }
    void DoOnDeviceOfflineCallback() override {}
};

/// The inboxes are members, so that they outlive the threads that the tear-down ends.
class DeviceEvents : public OpenStream
{
protected:
    /// The callback notes the event's value, and then runs the action.
    void WatchEvents(const std::function<void()>& action = [] {})
    {
        IFeatureControl* camera = device->GetRemoteFeatureControl();
        const COnFeature callback([this, camera, action] {
            EXPECT_EQ(os::CurrentThreadId(), device->GetRemoteDeviceEventThreadID());
            values.Add(camera->DoGetInt("EventTestValue"));
            action();
        });
        camera->RegisterFeatureCallback("EventTestValue", &callback);
        device->StartGetRemoteDeviceEventThread();
    }

    void* WatchLoss(char name)
    {
        return device->RegisterDeviceOfflineCallback(COnLost([this, name] {
            EXPECT_TRUE(device->IsOffline());
            EXPECT_EQ(os::CurrentThreadId(), device->GetDeviceOfflineThreadID());
            notices.Add(name);
        }));
    }

    CInbox<int64_t> values;
    CInbox<char> notices;
};

using CameraEvents = DeviceEvents;
using DeviceLost = DeviceEvents;

TEST_F(CameraEvents, ReachTheNodeMapInOrderWhateverBecameOfTheOnesBefore)
{
    simulator.StartRecording();
    WatchEvents([] { throw std::runtime_error("The callback fails"); });
    device->StartGetRemoteDeviceEventThread();
    EXPECT_THAT(simulator.Calls(Function::GCRegisterEvent), SizeIs(1));

    simulator.FailNext(Function::EventGetDataInfo);
    simulator.FireEvent(kSerial, 1);
    simulator.Control(sim::Transport::Usb).FireEvent(kSerial, sim::kTestEventId + 1, {0});
    simulator.FireEvent(kSerial, 2);
    simulator.FireEvent(kSerial, 3);

    EXPECT_THAT(values.WaitFor(2), ElementsAre(2, 3));
}

TEST_F(CameraEvents, ThatWaitCanBeCountedAndFlushed)
{
    EXPECT_EQ(device->GetEventNumInQueue(), 0U);
    const auto gate = simulator.HoldNext(Function::EventGetData);
    WatchEvents();
    simulator.FireEvent(kSerial, 1);
    simulator.FireEvent(kSerial, 2);
    EXPECT_EQ(device->GetEventNumInQueue(), 2U);

    device->FlushRemoteDeviceEvent();
    simulator.FireEvent(kSerial, 3);
    gate->Release();
    EXPECT_THAT(values.WaitFor(1), ElementsAre(3));

    device->DoCloseDevice();
    EXPECT_EQ(device->GetEventNumInQueue(), 0U);
    device->FlushRemoteDeviceEvent();
}

TEST_F(DeviceEvents, AFailedStartLeavesNothingRegistered)
{
    const size_t events = simulator.OpenItems(sim::Kind::Event).size();
    const std::pair<Function, size_t> steps[] = {
        {Function::GCRegisterEvent, 1}, {Function::EventGetInfo, 1}, {Function::EventGetInfo, 2}};
    for (const auto& [function, call] : steps)
    {
        simulator.FailAt(function, call);
        EXPECT_THROW(device->StartGetRemoteDeviceEventThread(), CUnexpectedError);
    }
    simulator.FailNext(Function::GCRegisterEvent);
    EXPECT_THROW(WatchLoss('A'), CUnexpectedError);
    EXPECT_THROW(device->RegisterDeviceOfflineCallback(CRefusesCopy()), std::bad_alloc);
    EXPECT_THAT(simulator.OpenItems(sim::Kind::Event), SizeIs(events));
    EXPECT_EQ(device->GetDeviceOfflineThreadID(), 0U);

    WatchEvents();
    WatchLoss('B');
    simulator.FireEvent(kSerial, 7);
    EXPECT_THAT(values.WaitFor(1), ElementsAre(7));
    simulator.Unplug(kSerial);
    EXPECT_THAT(notices.WaitFor(1), ElementsAre('B'));
}

TEST_F(DeviceEvents, ThatTheProducerDoesNotImplementAreNoError)
{
    simulator.FailAlways(Function::GCRegisterEvent, GC_ERR_NOT_IMPLEMENTED);
    WatchEvents();
    EXPECT_NE(WatchLoss('A'), nullptr);
    device->FlushRemoteDeviceEvent();

    EXPECT_EQ(device->GetEventNumInQueue(), 0U);
    EXPECT_EQ(device->GetRemoteDeviceEventThreadID(), 0U);
    EXPECT_EQ(device->GetDeviceOfflineThreadID(), 0U);
}

TEST_F(DeviceEvents, EndWithACloseWhoseKillsAreRefused)
{
    for (const bool unregistrationRefused : {false, true})
    {
        device->DoOpenDevice(DEVICE_ACCESS_EXCLUSIVE);
        WatchLoss('A');
        ASSERT_TRUE(simulator.WaitForWaiter(kSerial, EVENT_DEVICE_LOST));
        simulator.FailAlways(Function::EventKill);
        if (unregistrationRefused)
        {
            simulator.FailNext(Function::GCUnregisterEvent);
        }
        else
        {
            WatchEvents();
            stream->RegisterNewBufferCallback(COnBuffer());
            Start();
        }

        device->DoCloseDevice();

        simulator.ClearFaults();
        EXPECT_THAT(simulator.OpenItems(), Not(Contains(Field(&sim::OpenItem::name, kSerial))));
        EXPECT_THAT(notices.Items(), IsEmpty());
    }
}

TEST_F(DeviceLost, CallsTheCallbacksOnceInOrderUntilOneThrows)
{
    WatchLoss('A');
    const void* removed = WatchLoss('R');
    WatchLoss('B');
    device->RegisterDeviceOfflineCallback(COnLost([] { throw std::runtime_error("The callback fails"); }));
    WatchLoss('C');
    device->UnregisterDeviceOfflineCallback(removed);
    device->UnregisterDeviceOfflineCallback(this);
    EXPECT_FALSE(device->IsOffline());

    simulator.Unplug(kSerial);
    notices.WaitFor(2);
    WatchLoss('L');
    EXPECT_TRUE(device->IsOpen());
    device->DoCloseDevice();
    EXPECT_THAT(notices.Items(), ElementsAre('A', 'B'));
    EXPECT_FALSE(device->IsOffline());

    simulator.Replug(kSerial);
    device->DoOpenDevice(DEVICE_ACCESS_EXCLUSIVE);
    WatchLoss('N');
    simulator.Unplug(kSerial);
    EXPECT_THAT(notices.WaitFor(3), ElementsAre('A', 'B', 'N'));
}

TEST_F(DeviceLost, DoesNotMakeTheOtherThreadsSpin)
{
    using Clock = std::chrono::steady_clock;
    constexpr size_t kWaits = 12;
    stream->RegisterNewBufferCallback(COnBuffer());
    Start();
    WatchEvents();
    std::map<uint32_t, CInbox<Clock::time_point>> waits;
    waits[stream->GetNewBufferThreadID()];
    waits[device->GetRemoteDeviceEventThreadID()];

    simulator.Unplug(kSerial);
    simulator.Intercept([&](const sim::Call& call) {
        if (call.function == Function::EventGetData)
            waits.at(os::CurrentThreadId()).Add(Clock::now());
        return GC_ERR_SUCCESS;
    });

    // A quarter of the pauses, and a busy machine can only make them longer.
    for (auto& thread : waits)
    {
        const auto times = thread.second.WaitFor(kWaits);
        EXPECT_TRUE(times.size() >= kWaits && times[kWaits - 1] - times[0] >= std::chrono::milliseconds(50));
    }
    device->DoCloseDevice();
    simulator.ClearFaults();
}

} // namespace
