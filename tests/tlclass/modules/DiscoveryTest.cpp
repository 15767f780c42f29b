/*
 * Runs the update agencies on simulated producers and checks which cameras they find, what they
 * report as changed and which producer calls they make. A test puts edits, slow searches or faults
 * into the simulator, runs an agency over the first transport layer (GigE) or the second and third
 * (the others), and reads the cameras back through the transport layers' own lists. An agency is
 * made anew for a run, so what carries over from one run to the next lives in those modules and in
 * the simulator.
 */
#include "TLClass/TLClassMain/UpdateAgency.h"
#include "TLClass/TLClassMain/Updater.h"
#include "tests/tlclass/modules/ModuleTree.h"

#include <future>

using namespace GenTL;
using namespace testing;
using sim::Function;

namespace
{

constexpr uint64_t kTimeoutMs = 1000;

class Discovery : public Producers
{
protected:
    void SetUp() override { Init(); }

    static CGevUpdateAgency GigE()
    {
        return CGevUpdateAgency(std::make_unique<CGevParallelUpdater>(ModuleList<ITL>{TLs().at(0)}));
    }

    static CGenericUpdateAgency Others()
    {
        return CGenericUpdateAgency(
            std::make_unique<CGenericParallelUpdater>(ModuleList<ITL>{TLs().at(1), TLs().at(2)}));
    }

    // Takes a temporary, so a test cannot run the same agency twice by accident. The flag starts
    // as false and therefore stays false if the agency never writes it.
    static bool Run(IUpdateAgency&& agency, uint64_t timeoutMs = kTimeoutMs)
    {
        bool changed = false;
        agency.DoUpdate(timeoutMs, 0, &changed);
        return changed;
    }

    /// A camera counts once for each interface that sees it.
    static std::vector<std::string> Found()
    {
        std::vector<std::string> serials;
        for (const auto& iface : GetAllInterfaces(TLs()))
        {
            for (const auto& device : iface->GetDeviceList())
                serials.push_back(device->GetCommonDeviceInfo().serialNumber.value);
        }
        return serials;
    }

    static constexpr const char* kMono = sim::kGevMono.serial;
    static constexpr const char* kColor = sim::kGevColor.serial;
};

TEST_F(Discovery, ReportsAChangeOfEitherPassAndGivesItsTimeoutToTheDevicesOnly)
{
    simulator.StartRecording();
    EXPECT_TRUE(Run(Others()));
    EXPECT_THAT(Found(), ElementsAre(sim::kU3vColor.serial, sim::kUsbMono.serial));
    EXPECT_THAT(simulator.Calls(Function::TLUpdateInterfaceList), Each(Field(&sim::Call::timeoutMs, 0)));
    EXPECT_THAT(simulator.Calls(Function::IFUpdateDeviceList), Each(Field(&sim::Call::timeoutMs, kTimeoutMs)));
    // Nothing was edited since the first run, so this is the baseline for the two checks below:
    // the unplugged camera shows up in the device pass, the new MAC in the interface pass.
    EXPECT_FALSE(Run(Others()));

    simulator.Unplug(sim::kUsbMono.serial);
    EXPECT_TRUE(Run(Others()));
    simulator.EditInterface(sim::kUsbInterface.id, [](sim::Interface& each) { each.mac = 1; });
    EXPECT_TRUE(Run(Others()));
}

TEST_F(Discovery, LooksBeyondTheSubnetOnlyByLimitedBroadcast)
{
    bool changed = false;
    GigE().DoUpdateByLimitedBroadcast(kTimeoutMs, 1, &changed);
    EXPECT_TRUE(changed);
    // The first adapter contributes kMono and the foreign camera, the second kMono and kColor. The
    // ordinary update below drops the foreign one again.
    EXPECT_THAT(Found(), ElementsAre(kMono, sim::kGevForeign.serial, kMono, kColor));

    EXPECT_TRUE(Run(GigE()));
    EXPECT_THAT(Found(), ElementsAre(kMono, kMono, kColor));
}

TEST_F(Discovery, RunsTheUpdatesOfEachPassAtTheSameTime)
{
    for (const Function update : {Function::TLUpdateInterfaceList, Function::IFUpdateDeviceList})
    {
        CInbox<sim::Transport> arrivals;
        // A call returns only after both transports have arrived. Were the updates run one after
        // the other, the first would wait for a second that cannot start before it returns.
        simulator.Intercept([&](const sim::Call& call) {
            if (call.function == update)
            {
                arrivals.Add(call.transport);
                EXPECT_THAT(arrivals.WaitFor(2), SizeIs(2)) << update;
            }
            return GC_ERR_SUCCESS;
        });
        Run(Others());
        // The interceptor refers to arrivals, which dies at the end of this round, so it has to be
        // removed first.
        simulator.ClearFaults();
        EXPECT_THAT(arrivals.Items(), UnorderedElementsAre(sim::Transport::U3v, sim::Transport::Usb));
    }
}

TEST_F(Discovery, StopsTheOtherSearchesWhenTheFirstHasFinished)
{
    // Left alone, the second adapter would search for twice the patience. The run can be ready
    // within the patience only if the first adapter's finish cuts that search short, and the
    // cameras of the stopped adapter must still be listed.
    constexpr uint32_t kBeyondPatienceMs = 2 * kPatienceMs;
    simulator.EditInterface(sim::kGevInterface1.id,
                            [](sim::Interface& each) { each.searchTimeMs = kBeyondPatienceMs; });

    auto discovery = std::async(std::launch::async, [] { return Run(GigE(), kBeyondPatienceMs); });

    ASSERT_EQ(discovery.wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(discovery.get());
    EXPECT_THAT(Found(), ElementsAre(kMono, kMono, kColor));
}

TEST_F(Discovery, EmptiesAnAdapterWithoutAnAddressAndLetsItStopNoSearch)
{
    // Fills both adapters first, so that the next run has a camera to remove from the one that
    // loses its address.
    Run(GigE());
    simulator.EditInterface(sim::kGevInterface0.id, [](sim::Interface& each) { each.address.ip = 0; });
    // Keeps this search running after the adapter without an address is done, which is when a
    // wrong command to stop would be sent.
    simulator.EditInterface(sim::kGevInterface1.id, [](sim::Interface& each) { each.searchTimeMs = 50; });
    Run(GigE());
    EXPECT_THAT(Found(), ElementsAre(kMono, kColor));

    simulator.StartRecording();
    EXPECT_FALSE(Run(GigE()));
    EXPECT_THAT(simulator.Calls(Function::IFUpdateDeviceList),
                ElementsAre(Field(&sim::Call::timeoutMs, 0), Field(&sim::Call::timeoutMs, kTimeoutMs)));
    // The two writes set the kind of broadcast; a third would be the command to stop.
    EXPECT_THAT(CallsAmong({Function::GCWritePort, Function::IFUpdateDeviceList}),
                ElementsAre("GCWritePort", "GCWritePort", "IFUpdateDeviceList", "IFUpdateDeviceList"));
}

TEST_F(Discovery, KeepsTheFailureOfOneModuleFromTheOthersAndFromTheCaller)
{
    for (const Function count : {Function::TLGetNumInterfaces, Function::IFGetNumDevices})
    {
        simulator.ClearFaults();
        simulator.Intercept([count](const sim::Call& call) {
            return call.function == count && call.transport == sim::Transport::U3v ? GC_ERR_IO : GC_ERR_SUCCESS;
        });
        Run(Others());
        EXPECT_THAT(Found(), ElementsAre(sim::kUsbMono.serial)) << count;
    }
}

TEST_F(Discovery, SearchesAnAdapterThatLacksTheSearchControls)
{
    std::string description = simulator.Description(sim::Transport::Gev, sim::Kind::Interface);
    for (const std::string name : {"DeviceUpdateListMode", "DeviceStopUpdateList"})
    {
        for (size_t at = description.find(name); at != std::string::npos; at = description.find(name))
            description.replace(at, 6, "Vendor");
    }
    simulator.EditInterface(sim::kGevInterface1.id, [&](sim::Interface& each) {
        each.port.description = description;
        each.searchTimeMs = 50;
    });

    EXPECT_TRUE(Run(GigE()));
    EXPECT_THAT(Found(), ElementsAre(kMono, kMono, kColor));
}

} // namespace
