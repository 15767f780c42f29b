#include "tests/tlclass/modules/ModuleTree.h"

#include <future>
#include <mutex>

using namespace GenTL;
using namespace testing;
using sim::Function;

namespace
{

using Device = ModuleTree;
using DeviceClose = OpenStream;

void ExpectClosed(const IDevice& device)
{
    EXPECT_FALSE(device.IsOpen());
    EXPECT_THAT(device.GetDataStreamList(), IsEmpty());
    EXPECT_EQ(device.GetDeviceHandle(), nullptr);
    EXPECT_EQ(device.GetRemotePortHandle(), nullptr);
    EXPECT_EQ(device.GetFeatureControl(), nullptr);
    EXPECT_EQ(device.GetRemoteFeatureControl(), nullptr);
    EXPECT_EQ(device.GetNodeMap(), nullptr);
    EXPECT_EQ(device.GetRemoteNodeMap(), nullptr);
    EXPECT_EQ(device.GetRemoteXML(), "");
}

TEST_F(Device, OpensOnceAndBuildsEverythingAnewAfterAClose)
{
    const auto device = Open(sim::kU3vColor);
    const auto streams = device->GetDataStreamList();
    ASSERT_THAT(streams, SizeIs(2));
    EXPECT_EQ(streams[1]->GetParentDevice(), device);
    EXPECT_TRUE(device->GetFeatureControl()->HasFeature("DeviceID"));
    EXPECT_EQ(device->GetRemoteFeatureControl()->DoGetInt("SensorWidth"), sim::kSensorWidth);

    simulator.StartRecording();
    device->DoOpenDevice(DEVICE_ACCESS_EXCLUSIVE);
    EXPECT_THAT([&] { device->DoOpenDevice(DEVICE_ACCESS_CONTROL); },
                Raises<CInvalidAccessError>("The device has already been opened"));
    device->DoCloseDevice();
    device->DoCloseDevice();
    EXPECT_THAT(simulator.Calls(), ElementsAre(Field(&sim::Call::function, Function::DevClose)));
    ExpectClosed(*device);
    EXPECT_EQ(device->GetAccessMode(), uint32_t{DEVICE_ACCESS_EXCLUSIVE});

    device->DoOpenDevice(DEVICE_ACCESS_READONLY);
    EXPECT_THAT(simulator.Calls(Function::IFOpenDevice), ElementsAre(Field(&sim::Call::code, DEVICE_ACCESS_READONLY)));
    EXPECT_THAT(device->GetDataStreamList(), ElementsAre(Ne(streams[0]), Ne(streams[1])));
}

TEST_F(Device, UndoesAnOpenThatFailsAtAnyStep)
{
    const auto device = DeviceOf(sim::kU3vColor);

    const auto thrown = FailEachCall([&] { device->DoOpenDevice(DEVICE_ACCESS_EXCLUSIVE); },
                                     [&] { ExpectClosed(*device); }, [&] { device->DoCloseDevice(); });

    EXPECT_THAT(thrown,
                UnorderedElementsAre(Pair("IFOpenDevice", "CDevice::CIFOpenDeviceAgency::CIFOpenDeviceAgency"),
                                     Pair("DevGetPort", "CDevice::DoOpenDevice"),
                                     Pair("DevGetNumDataStreams", "CDevice::__UpdateDSList"), Key("GCGetNumPortURLs"),
                                     Key("GCGetPortURLInfo"), Key("GCReadPort"), Key("GCGetPortInfo")));
}

TEST_F(Device, EndsAnOpenDuringWhichAnUpdateDroppedItAndStaysParkedWhileOpen)
{
    // Without streams, no stream of its own could notice.
    for (const uint32_t streamCount : {1U, 0U})
    {
        SCOPED_TRACE(Message() << streamCount << " streams");
        simulator.EditCamera(sim::kUsbMono.serial, [&](sim::Camera& camera) { camera.streamCount = streamCount; });
        const auto device = DeviceOf(sim::kUsbMono);
        const auto iface = device->GetParentInterface();
        const auto gate = simulator.HoldNext(Function::DevGetPort);
        auto opening = std::async(std::launch::async, [&] { device->DoOpenDevice(DEVICE_ACCESS_EXCLUSIVE); });
        EXPECT_TRUE(gate->WaitUntilReached());

        simulator.EditCamera(sim::kUsbMono.serial,
                             [&](sim::Camera& camera) { camera.model = "Another" + std::to_string(streamCount); });
        Update(*iface);
        gate->Release();

        EXPECT_NO_THROW(opening.get());
        EXPECT_TRUE(device->IsOpen());
        EXPECT_THAT(device->GetDataStreamList(), SizeIs(streamCount));
        EXPECT_THAT(iface->GetDeviceList(), Not(Contains(device)));
        EXPECT_THAT(iface->GetUnlistedOpenDeviceList(), ElementsAre(device));
        device->DoCloseDevice();
        Update(*iface);
        EXPECT_THAT(iface->GetUnlistedOpenDeviceList(), IsEmpty());
    }
}

TEST_F(Device, IsClosedByACloseThatCameDuringItsOpen)
{
    const auto device = DeviceOf(sim::kUsbMono);
    const auto gate = simulator.HoldNext(Function::DevGetPort);
    auto opening = std::async(std::launch::async, [&] { device->DoOpenDevice(DEVICE_ACCESS_EXCLUSIVE); });
    EXPECT_TRUE(gate->WaitUntilReached());

    // Were it to find the device still closed, it would leave it open.
    std::promise<void> closeCalled;
    auto closing = std::async(std::launch::async, [&] {
        closeCalled.set_value();
        device->DoCloseDevice();
    });
    closeCalled.get_future().wait();
    gate->Release();
    opening.get();
    closing.get();

    ExpectClosed(*device);
    EXPECT_THAT(simulator.OpenItems(sim::Kind::Device),
                Not(Contains(Field(&sim::OpenItem::name, sim::kUsbMono.serial))));
}

TEST_F(Device, ChangesItsAddressWhileClosed)
{
    const auto device = DeviceOf(sim::kGevColor);
    const auto camera = [&] { return simulator.GetCamera(sim::kGevColor.serial); };

    device->DoIpConfiguration(sim::kStaticIp, "192.168.10.50", "255.255.0.0", "192.168.0.1", "Moved");
    EXPECT_THAT(camera().address,
                FieldsAre(sim::Ip(192, 168, 10, 50), sim::Ip(255, 255, 0, 0), sim::Ip(192, 168, 0, 1)));
    EXPECT_EQ(camera().userId, "Moved");

    device->DoForceIp("10.0.0.5", "255.0.0.0", "10.0.0.1");
    EXPECT_THAT(camera().CurrentAddress(),
                FieldsAre(sim::Ip(10, 0, 0, 5), sim::Ip(255, 0, 0, 0), sim::Ip(10, 0, 0, 1)));

    device->DoResetDevice(sim::kRestart);
    EXPECT_FALSE(camera().forcedAddress.has_value());
    EXPECT_THROW(device->DoResetDevice(99), CInvalidParameterError);
}

TEST_F(DeviceClose, RefusesAnOpenMeanwhileEvenFromAHandlerThatItWaitsFor)
{
    CInbox<std::string> outcomes;
    std::promise<void> stopping;
    const std::shared_future<void> stopped = stopping.get_future().share();
    stream->RegisterNewBufferCallback(COnBuffer([&](const BUFFER_INFORMATION&) {
        if (!outcomes.Items().empty())
            return;
        outcomes.Add("frame");
        stopped.wait_for(kPatience);
        try
        {
            device->DoOpenDevice(DEVICE_ACCESS_EXCLUSIVE);
            outcomes.Add("opened");
        }
        catch (const CInvalidAccessError& error)
        {
            outcomes.Add(error.what());
        }
    }));
    Start();
    simulator.Poke(kSerial, "AcquisitionStart");
    ASSERT_THAT(outcomes.WaitFor(1), SizeIs(1));

    // The close kills the wait of the thread that runs the handler, and then waits for it to end.
    std::once_flag once;
    simulator.Intercept([&](const sim::Call& call) {
        if (call.function == Function::EventKill)
            std::call_once(once, [&] { stopping.set_value(); });
        return GC_ERR_SUCCESS;
    });
    device->DoCloseDevice();
    simulator.ClearFaults();

    EXPECT_THAT(outcomes.Items(), ElementsAre("frame", HasSubstr("The device has already been opened")));
    ExpectClosed(*device);
}

TEST_F(DeviceClose, EndsTheStreamAndThenTheEventsBeforeItGivesBackTheHandle)
{
    stream->SetUserBufferNumber(1);
    stream->RegisterNewBufferCallback(COnBuffer());
    Start();
    device->StartGetRemoteDeviceEventThread();
    device->RegisterDeviceOfflineCallback(COnLost([] { ADD_FAILURE() << "A close is no loss"; }));
    simulator.StartRecording();

    device->DoCloseDevice();

    EXPECT_THAT(CallsAmong({Function::DSStopAcquisition, Function::DSFlushQueue, Function::DSRevokeBuffer,
                            Function::GCWritePort, Function::GCUnregisterEvent, Function::DSClose, Function::DevClose}),
                ElementsAre("DSStopAcquisition", "DSFlushQueue", "DSRevokeBuffer", "GCWritePort", "GCUnregisterEvent",
                            "DSClose", "GCUnregisterEvent", "GCUnregisterEvent", "DevClose"));
    EXPECT_THAT(simulator.Calls(Function::DSStopAcquisition),
                ElementsAre(Field(&sim::Call::code, ACQ_STOP_FLAGS_KILL)));
    EXPECT_FALSE(stream->IsOpen() || stream->IsStarted() || stream->IsNewBufferCallbackRegistered());
    EXPECT_EQ(stream->GetNewBufferThreadID(), 0U);
    EXPECT_EQ(device->GetRemoteDeviceEventThreadID(), 0U);
    EXPECT_EQ(device->GetDeviceOfflineThreadID(), 0U);
}

} // namespace
