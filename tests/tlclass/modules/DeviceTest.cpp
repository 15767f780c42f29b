#include "tests/tlclass/modules/ModuleTree.h"

#include <future>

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

TEST_F(Device, UndoesAnOpenDuringWhichAnUpdateDroppedIt)
{
    const auto device = DeviceOf(sim::kUsbMono);
    const auto gate = simulator.HoldNext(Function::DevGetPort);
    auto opening = std::async(std::launch::async, [&] { device->DoOpenDevice(DEVICE_ACCESS_EXCLUSIVE); });
    EXPECT_TRUE(gate->WaitUntilReached());

    simulator.EditCamera(sim::kUsbMono.serial, [](sim::Camera& camera) { camera.model = "Another"; });
    Update(*device->GetParentInterface());
    gate->Release();

    EXPECT_THAT([&] { opening.get(); }, Raises<CInvalidParameterError>("removed in the process of updating"));
    ExpectClosed(*device);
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
