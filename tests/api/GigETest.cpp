// Addressing and resetting GigE cameras by their MAC address.
#include "tests/api/Fixture.h"

using namespace testing;

namespace
{

// A camera that discovery does not list until it has been given an address that fits, so the tests
// reach it by its MAC address.
constexpr const sim::KnownCamera& kStray = sim::kGevForeign;
constexpr const char* kNewIp = "192.168.10.77";
// The same address, mask and gateway that Configure and Force pass as text. Change them together,
// or the comparisons with the simulator's camera fail.
constexpr sim::Address kNewAddress{sim::Ip(192, 168, 10, 77), sim::Ip(255, 255, 0, 0), sim::Ip(192, 168, 10, 9)};

class GigE : public Api
{
protected:
    // The base is built first, so the simulator is in place when Init runs. Initialising here lets
    // a test call the factory without opening a camera.
    explicit GigE(sim::CSimulator::Variant variant = sim::CSimulator::WithExtensions) : Api(variant) { factory.Init(); }

    void Configure(const char* mac, uint32_t mode = sim::kStaticIp)
    {
        factory.GigEIpConfiguration(mac, mode, kNewIp, "255.255.0.0", "192.168.10.9", "Found");
    }

    void Force(const char* mac) { factory.GigEForceIp(mac, kNewIp, "255.255.0.0", "192.168.10.9"); }
};

// The variant has to be handed down through the constructors, because GigE's constructor already
// initialises the library.
class GigEWithoutExtensions : public GigE
{
protected:
    GigEWithoutExtensions() : GigE(sim::CSimulator::WithoutExtensions) {}
};

// Follows a forced address through its life: set at once, seen by the library after the next
// discovery, refused while the camera is open, and gone after a restart. The configured address of
// the next test outlasts that restart.
TEST_F(GigE, ForcedAddressMakesACameraOfAnotherSubnetUsableUntilItRestarts)
{
    EXPECT_THAT(SerialsOf(Discover()), Not(Contains(kStray.serial)));
    Force(kStray.mac);
    EXPECT_EQ(simulator.GetCamera(kStray.serial).forcedAddress, kNewAddress);

    // The known cameras are still those of the last discovery.
    EXPECT_THAT([&] { factory.OpenDeviceByMAC(kStray.mac, QV_ACCESS_CONTROL); }, FailsWithStatus(-3));
    EXPECT_NO_THROW(factory.OpenDeviceBySN(kMono, QV_ACCESS_CONTROL));

    EXPECT_THAT(SerialsOf(Discover()), Contains(kStray.serial));
    auto device = factory.OpenDeviceByMAC(kStray.mac, QV_ACCESS_CONTROL);
    EXPECT_EQ(device->GetDeviceInfo().GetIP(), kNewIp);
    EXPECT_THAT([&] { Force(kStray.mac); }, FailsWithStatus(-8, "Access denied:"));
    device->Close();

    factory.GigEResetDevice(kStray.mac, sim::kRestart);
    EXPECT_THAT(SerialsOf(Discover()), Not(Contains(kStray.serial)));
}

TEST_F(GigE, ConfiguredAddressAndNameLastOverARestart)
{
    Configure(kStray.mac);
    factory.GigEResetDevice(kStray.mac, sim::kRestart);
    EXPECT_EQ(simulator.GetCamera(kStray.serial).address, kNewAddress);
    // Opening by user ID relies on the last discovery, so the new name cannot be found without
    // this one.
    Discover();
    EXPECT_EQ(factory.OpenDeviceByUserID("Found", QV_ACCESS_CONTROL)->GetDeviceInfo().GetIP(), kNewIp);
}

TEST_F(GigE, ResetTakesTheCameraFromWhoeverHasItOpen)
{
    auto device = OpenDevice();
    CHandler& lost = Handler();
    device->RegisterDeviceOfflineCallback(&lost, nullptr);
    factory.GigEResetDevice(sim::kGevMono.mac, sim::kReconnect);
    EXPECT_TRUE(lost.WaitForCalls(1));
    // The lost device is closed before the camera is opened again, this time with OpenDevice's
    // default of exclusive access.
    device->Close();
    EXPECT_NO_THROW(OpenDevice());
}

TEST_F(GigE, SearchOfTheWholeNetworkLeavesAnOpenByAddressUnderWay)
{
    // The open by address makes a device that no list of the producer's has, and is held before it ends.
    const auto gate = simulator.HoldNext(sim::Function::DevGetPort);
    // InBackground hands back a status and nothing else, so the opened device travels through this
    // promise.
    std::promise<QVSmartPtr<IQVDevice>> opened;
    auto opening =
        InBackground([&] { opened.set_value(factory.OpenDeviceByIP(sim::kGevColor.ip, QV_ACCESS_CONTROL)); });
    ASSERT_TRUE(gate->WaitUntilReached());
    // Resetting a different camera makes the library search while the other thread is still held
    // inside its open.
    factory.GigEResetDevice(kStray.mac, sim::kReconnect);
    gate->Release();

    // The status is checked first because a failed open never fills the promise, and waiting for
    // its value would then not end.
    ASSERT_EQ(opening.get(), 0);
    EXPECT_EQ(opened.get_future().get()->GetDeviceInfo().GetSN(), kColor);
    EXPECT_THAT(SerialsOf(Discover()), ElementsAre(kMono, kColor, _, _));
}

TEST_F(GigE, ModesReachTheProducerUnchanged)
{
    simulator.StartRecording();
    // 4 and 7 are the outermost modes tested as accepted; the next test has 3 and 8 refused.
    Configure(kStray.mac, 4);
    Configure(kStray.mac, 7);
    EXPECT_THAT(simulator.Calls(sim::Function::IFIpConfiguration),
                ElementsAre(Field(&sim::Call::code, 4), Field(&sim::Call::code, 7)));
}

TEST_F(GigE, BadArgumentsAreRefusedBeforeAnySearch)
{
    const char* const empty = "strDeviceMacAddress is empty";
    simulator.StartRecording();
    // A reset with mode 0 is refused on its own as an invalid parameter, yet with an empty MAC
    // address the address is what gets reported, so it is checked first.
    ExpectRefusals({{[&] { Configure("", 0); }, -5, empty},
                    {[&] { Force(""); }, -5, empty},
                    {[&] { factory.GigEResetDevice("", 0); }, -5, empty},
                    {[&] { Configure(kStray.mac, 3); }, -5, "Ip configure mode is undefined"},
                    {[&] { Configure(kStray.mac, 8); }, -5, "Ip configure mode is undefined"},
                    {[&] { factory.GigEResetDevice(kStray.mac, 0); }, -5, "Invalid Param"},
                    {[&] { factory.GigEResetDevice(kStray.mac, 3); }, -5, "Invalid Param"}});
    EXPECT_THAT(simulator.Calls(), IsEmpty());

    // These come after the check for no calls, since well-formed addresses pass the argument
    // checks and fail at the lookup.
    ExpectRefusals({{[&] { Force("02-51-56-00-0c-03"); }, -3, "Not found device"},
                    {[&] { Configure("02:51:56:00:0C:03"); }, -3, "Not found device"}});
}

// The arguments are ones that succeed in the tests above, so the producer without extensions is
// the sole cause of the refusals.
TEST_F(GigEWithoutExtensions, EveryOperationReportsTheIncompleteProducer)
{
    const char* const incomplete = "The TL library is not complete";
    ExpectRefusals({{[&] { Configure(kStray.mac); }, -1, incomplete},
                    {[&] { Force(kStray.mac); }, -1, incomplete},
                    {[&] { factory.GigEResetDevice(kStray.mac, sim::kRestart); }, -1, incomplete}});
}

} // namespace
