/*
 * Checks what a search reports about simulated cameras and interfaces, how it can be ended early,
 * how a camera on a foreign address is brought into reach, and which access modes can coexist. The
 * tests edit the shared simulator and then act through a consumer's function table. An edit
 * reaches the consumer's device list only with its next search, so the order of edit, search and
 * query matters throughout.
 */
#include "tests/simulator/Consumer.h"

namespace sim
{
namespace
{

using Discovery = SimulatorTest;

TEST_F(Discovery, ListsReportAChangeOnlyAfterOne)
{
    const Consumer consumer(simulator);
    const auto interfacesChanged = [&] {
        // Starts at 2, so a call that succeeds without writing the flag reads as a change and
        // fails the EXPECT_FALSE below.
        bool8_t changed = 2;
        EXPECT_OK(consumer.api.TLUpdateInterfaceList(consumer.system, &changed, 0));
        return changed != 0;
    };
    EXPECT_OK(consumer.TryOpen(DeviceIdOf(kGevMono)));
    EXPECT_FALSE(interfacesChanged());
    EXPECT_FALSE(consumer.Search());
    simulator.EditCamera(kGevMono.serial, [](Camera& camera) { camera.interfaces = {kGevInterface0.id}; });
    EXPECT_FALSE(consumer.Search()) << "it still answers here, and a search shows nothing of its other wiring";

    // The list still holds one camera until the search runs, which then reports the change and
    // adds the second.
    simulator.EditCamera(kGevColor.serial, [](Camera& camera) { camera.interfaces = {kGevInterface0.id}; });
    EXPECT_THAT(consumer.DeviceIds(), ElementsAre(DeviceIdOf(kGevMono)));
    EXPECT_TRUE(consumer.Search());
    EXPECT_THAT(consumer.DeviceIds(), ElementsAre(DeviceIdOf(kGevMono), DeviceIdOf(kGevColor)));

    simulator.EditInterface(kGevInterface0.id, [](Interface& adapter) { adapter.address.ip = 0; });
    EXPECT_TRUE(interfacesChanged());
    EXPECT_TRUE(consumer.Search());
    EXPECT_THAT(consumer.DeviceIds(), IsEmpty());
}

TEST_F(Discovery, AStopEndsTheSearchEarlyAndLosesNoCamera)
{
    const Consumer consumer(simulator);
    // With this search time, a search without a timeout can end only through a stop.
    simulator.EditInterface(kGevInterface0.id, [](Interface& adapter) { adapter.searchTimeMs = UINT32_MAX; });
    const auto stop = [&] { EXPECT_OK(consumer.Write(consumer.iface, Kind::Interface, "DeviceStopUpdateList", 1)); };
    EXPECT_FALSE(consumer.Search(1));
    // No search is running yet, so the stop has to be remembered: the endless search that follows
    // returns at once.
    stop();
    EXPECT_FALSE(consumer.Search(GENTL_INFINITE));

    stop();
    // Updating the interface list discards the pending stop. Without that the next search would
    // end before WaitForSearch could see it.
    EXPECT_OK(consumer.api.TLUpdateInterfaceList(consumer.system, nullptr, 0));
    auto search = std::async(std::launch::async, [&] { return consumer.Search(GENTL_INFINITE); });
    EXPECT_TRUE(simulator.WaitForSearch(kGevInterface0.id)) << "a stop left over from the last discovery ended it";
    stop();
    EXPECT_FALSE(search.get());
}

TEST_F(Discovery, AForeignCameraNeedsABroadcastAndAFittingAddress)
{
    const Consumer consumer(simulator);
    const Api& api = consumer.api;
    const std::string id = DeviceIdOf(kGevForeign);
    // The ID is unknown until the list mode is set to 1 and a search has run. After that the
    // camera is listed, but its address does not fit and opening fails with an I/O error.
    EXPECT_EQ(consumer.TryOpen(id), GC_ERR_INVALID_ID);
    EXPECT_OK(consumer.Write(consumer.iface, Kind::Interface, "DeviceUpdateListMode", 1));
    EXPECT_TRUE(consumer.Search());
    EXPECT_EQ(consumer.TryOpen(id), GC_ERR_IO);

    EXPECT_EQ(api.IFForceIp(consumer.iface, id.c_str(), "192.168.10.300", kSubnetMask, ""), GC_ERR_INVALID_PARAMETER);
    EXPECT_OK(api.IFForceIp(consumer.iface, id.c_str(), "192.168.10.50", kSubnetMask, kGateway));
    // A reconnect keeps the forced address, while the restart below loses it.
    EXPECT_OK(api.IFResetDevice(consumer.iface, id.c_str(), kReconnect));
    EXPECT_OK(consumer.TryOpen("IP::192.168.10.50"));
    EXPECT_OK(api.IFResetDevice(consumer.iface, id.c_str(), kRestart));
    EXPECT_EQ(consumer.TryOpen("IP::192.168.10.50"), GC_ERR_INVALID_ID);

    // Unlike the forced address, this configuration outlives a restart, and it stores the user ID
    // as well.
    EXPECT_OK(api.IFIpConfiguration(consumer.iface, id.c_str(), kStaticIp, "192.168.10.60", kSubnetMask, "", "Home"));
    EXPECT_OK(api.IFResetDevice(consumer.iface, id.c_str(), kRestart));
    EXPECT_OK(consumer.TryOpen("IP::192.168.10.60"));
    EXPECT_EQ(simulator.GetCamera(kGevForeign.serial).userId, "Home");
}

TEST_F(Discovery, AccessModesHoldAgainstASecondOpener)
{
    Consumer consumer(simulator);
    const auto secondOpens = [&] {
        std::vector<GC_ERROR> statuses;
        for (const auto access : {DEVICE_ACCESS_READONLY, DEVICE_ACCESS_CONTROL, DEVICE_ACCESS_EXCLUSIVE})
            statuses.push_back(consumer.TryOpen(std::string("IP::") + kGevMono.ip, access));
        return statuses;
    };
    constexpr GC_ERROR kNo = GC_ERR_ACCESS_DENIED;
    // Each row gives the mode already held, then the results of opening read-only, with control
    // and exclusively. With control held, for example, only the read-only attempt succeeds.
    const std::pair<DEVICE_ACCESS_FLAGS, std::vector<GC_ERROR>> kCases[] = {{DEVICE_ACCESS_READONLY, {0, 0, kNo}},
                                                                            {DEVICE_ACCESS_CONTROL, {0, kNo, kNo}},
                                                                            {DEVICE_ACCESS_EXCLUSIVE, {kNo, kNo, kNo}}};
    for (const auto& each : kCases)
    {
        consumer.Open(each.first);
        EXPECT_EQ(secondOpens(), each.second);
        consumer.CloseDevice();

        // The same rules must hold when the camera belongs to another owner and this consumer has
        // nothing open.
        simulator.EditCamera(kGevMono.serial, [&](Camera& camera) { camera.otherOwner = each.first; });
        EXPECT_EQ(secondOpens(), each.second);
        // An owner left over from the control row would deny the exclusive Open of the next one.
        simulator.EditCamera(kGevMono.serial, [](Camera& camera) { camera.otherOwner = DEVICE_ACCESS_NONE; });
    }
}

TEST(Exports, OnlyTheGigEProducerHasTheExtensions)
{
    // A missing extension shows as a null entry in the function table, so a caller has to test the
    // pointer before using it.
    EXPECT_NE(CSimulator().Functions(Transport::Gev).IFForceIp, nullptr);
    EXPECT_EQ(CSimulator().Functions(Transport::U3v).IFForceIp, nullptr);
    EXPECT_EQ(CSimulator(CSimulator::WithoutExtensions).Functions(Transport::Gev).IFForceIp, nullptr);
}

} // namespace
} // namespace sim
