/*
 * Checks how a transport layer and an interface keep their lists of children in step with the
 * producer. Objects survive while their records are refreshed, an open child that vanishes is
 * parked in an unlisted list, and a failed or partial read is made good by a later update. A
 * typical test edits the simulated scene or injects a fault, calls Update on the transport layer
 * or the adapter, and compares both the objects and their records. A new adapter has to be listed
 * by an update of the transport layer before its own update can list cameras. Other tests cover
 * the factories and opening a camera by its IP address.
 */
#include "TLClass/TLClassMain/Device.h"
#include "TLClass/TLClassMain/GcFactory.h"
#include "TLClass/TLClassMain/GevInterface.h"
#include "TLClass/TLClassMain/TL.h"
#include "tests/tlclass/modules/ModuleTree.h"

#include <future>

using namespace GenTL;
using namespace testing;
using sim::Function;
using sim::Transport;

namespace
{

std::vector<std::string> Serials(const IInterface& iface)
{
    std::vector<std::string> serials;
    for (const auto& device : iface.GetDeviceList())
        serials.push_back(device->GetCommonDeviceInfo().serialNumber.value);
    return serials;
}

// The cast is to a reference, so a device of another class throws std::bad_cast and fails the test
// instead of being misread.
GEV_DEV_INFO AddressesOf(const IDevice& device)
{
    return dynamic_cast<const CGevDevice&>(device).GetGevDevInfo();
}

/// A producer call that fails, each time it is made, for one module only.
struct Refusal
{
    const char* name;
    Function function;
    int64_t code;   ///< The info command or the index.
    std::string id; ///< That of the call, if it has one.
    bool made;      ///< Whether the update still makes the module.
};

/// About the adapter that sees both GigE cameras.
class Lists : public ModuleTree
{
protected:
    void SetUp() override
    {
        ModuleTree::SetUp();
        adapter = boost::dynamic_pointer_cast<CGevInterface>(InterfaceOf(sim::kGevInterface1));
        // After a fatal failure in SetUp GoogleTest skips the test body, so the tests may use
        // adapter and tl without checking them.
        ASSERT_TRUE(adapter);
        tl = adapter->GetParentTL();
    }

    // The new adapter becomes the third of the GigE scene, which is index 2 in the refusals below.
    // No camera names it yet, so it sees none.
    void AddAdapter()
    {
        simulator.Edit(Transport::Gev, [](sim::Scene& scene) { scene.interfaces.push_back({.id = "Added"}); });
    }

    void Rename(const sim::KnownCamera& known, const std::string& userId)
    {
        simulator.EditCamera(known.serial, [&](sim::Camera& camera) { camera.userId = userId; });
    }

    boost::shared_ptr<IDevice> OpenByIp(const char* ip)
    {
        return adapter->OpenDeviceByIP(sim::ParseIp(ip).value_or(0), DEVICE_ACCESS_EXCLUSIVE);
    }

    /// The module's children after an update with the call refused, and after one more update without: the producer
    /// then reports no change, and a list read in part is read again all the same.
    template <class Module, class Children>
    auto ListsAroundRefusal(Module& module, const Refusal& refusal, Children children)
    {
        // All three parts must match, so a refusal with an empty ID applies to calls that carry
        // none. The lambda holds a reference to the refusal, which is fine because ClearFaults
        // removes it before this method returns.
        simulator.Intercept([&refusal](const sim::Call& call) {
            const bool refused =
                call.function == refusal.function && call.code == refusal.code && call.id == refusal.id;
            return refused ? GC_ERR_IO : GC_ERR_SUCCESS;
        });
        Update(module);
        // Held by value, so the second update cannot alter the first result.
        auto refused = children(module);
        simulator.ClearFaults();
        Update(module);
        return std::pair{refused, children(module)};
    }

    boost::shared_ptr<CGevInterface> adapter;
    boost::shared_ptr<ITL> tl;
};

using InterfaceList = Lists;
using DeviceList = Lists;
using OpenByAddress = Lists;
using Factories = Lists;

TEST_F(InterfaceList, KeepsItsObjectsAndRefreshesTheirAddresses)
{
    const auto before = tl->GetInterfaceList();
    EXPECT_EQ(adapter->GetGevIfInfo().ip.value, sim::Ip(192, 168, 10, 2));
    EXPECT_EQ(adapter->GetCommonInterfaceInfo().description.value, "Simulated adapter GevInterface1");
    // Nothing was edited yet. This shows that the true further down comes from the edit and not
    // from the mere call.
    EXPECT_FALSE(Update(*tl));

    simulator.Edit(Transport::Gev, [](sim::Scene& scene) {
        scene.interfaces[1].mac = 0x020000000009;
        scene.interfaces[1].address = {sim::Ip(10, 1, 2, 3), sim::Ip(255, 0, 0, 0), sim::Ip(10, 0, 0, 1)};
        // Swapped after the edit, so the changed adapter moves from index 1 to index 0. MAC,
        // address and position all differ now and the ID alone is left to recognise it by.
        std::swap(scene.interfaces[0], scene.interfaces[1]);
    });

    EXPECT_TRUE(Update(*tl));
    EXPECT_THAT(tl->GetInterfaceList(), ElementsAre(before.at(1), before.at(0)));
    const GEV_IF_INFO addresses = adapter->GetGevIfInfo();
    EXPECT_EQ(addresses.mac.value, 0x020000000009);
    EXPECT_EQ(addresses.ip.value, sim::Ip(10, 1, 2, 3));
    EXPECT_EQ(addresses.subnetMask.value, sim::Ip(255, 0, 0, 0));
    EXPECT_EQ(addresses.gateway.value, sim::Ip(10, 0, 0, 1));
    // The record given out has no link to the addresses; they are read through GetGevIfInfo.
    EXPECT_EQ(adapter->GetInterfaceInfo().special, nullptr);
}

TEST_F(InterfaceList, ParksAnInterfaceOpenUntilItReturns)
{
    const auto before = tl->GetInterfaceList();
    sim::Interface removed;
    simulator.Edit(Transport::Gev, [&](sim::Scene& scene) {
        removed = scene.interfaces.back();
        scene.interfaces.pop_back();
    });
    EXPECT_TRUE(Update(*tl));
    // The adapter was the last in the scene, so the first one remains. The fixture's adapter is
    // now found in the unlisted list, still open, and is the very object that comes back to the
    // list below.
    EXPECT_THAT(tl->GetInterfaceList(), ElementsAre(before.at(0)));
    EXPECT_THAT(tl->GetUnlistedInterfaceList(), ElementsAre(adapter));
    EXPECT_TRUE(adapter->IsOpen());

    simulator.Edit(Transport::Gev, [&](sim::Scene& scene) { scene.interfaces.push_back(removed); });
    EXPECT_TRUE(Update(*tl));
    EXPECT_EQ(tl->GetInterfaceList(), before);
    EXPECT_THAT(tl->GetUnlistedInterfaceList(), IsEmpty());
}

TEST_F(InterfaceList, IsRebuiltAfterAFailureAlthoughTheProducerReportsNoFurtherChange)
{
    const auto before = tl->GetInterfaceList();
    AddAdapter();

    // A refused update call is swallowed and reported as no change, whereas a refused count, as in
    // the next step, throws. The added adapter stays pending through both.
    simulator.FailNext(Function::TLUpdateInterfaceList);
    EXPECT_FALSE(Update(*tl));
    simulator.FailNext(Function::TLGetNumInterfaces);
    EXPECT_THAT([&] { Update(*tl); }, Raises<CUnexpectedError>("Simulated fault"));
    // The failing write leaves one of the two information vectors shorter than the other. The
    // update then throws rather than pair records that belong to different interfaces.
    simulator.FailAt(Function::GCWritePort, 2);
    EXPECT_THAT([&] { Update(*tl); },
                Raises<CUnexpectedError>("The two interface information vectors have different size"));

    // An interface that does not open is in neither list, and costs the others nothing.
    for (const Function step : {Function::TLOpenInterface, Function::GCGetPortInfo})
    {
        simulator.FailNext(step);
        Update(*tl);
        EXPECT_EQ(tl->GetInterfaceList(), before);
        EXPECT_THAT(tl->GetUnlistedInterfaceList(), IsEmpty());
    }

    // The producer has had no news since the first update of this test. The change is reported
    // because the list was still incomplete, and the following update, with a whole list, reports
    // none.
    EXPECT_TRUE(Update(*tl));
    EXPECT_THAT(tl->GetInterfaceList(),
                ElementsAre(before.at(0), before.at(1), Pointee(Property(&IInterface::IsOpen, true))));
    EXPECT_FALSE(Update(*tl));
}

TEST_F(InterfaceList, MakesAnInterfaceOfARecordOnlyOnceItTellsWhatTheInterfaceIs)
{
    // Without its listed ID the interface cannot be made at all. In the other two rows that ID is
    // known, so the object is made at once and the same object must be complete after the next
    // update.
    const Refusal refusals[] = {
        {"its listed ID", Function::TLGetInterfaceID, 2, "", false},
        {"its own ID", Function::TLGetInterfaceInfo, INTERFACE_INFO_ID, "Added", true},
        {"its kind, which is that of its transport layer", Function::TLGetInterfaceInfo, INTERFACE_INFO_TLTYPE, "Added",
         true},
    };
    AddAdapter();
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.name);
        const auto [list, after] =
            ListsAroundRefusal(*tl, refusal, [](const ITL& each) { return each.GetInterfaceList(); });
        ASSERT_THAT(list, SizeIs(refusal.made ? 3 : 2));
        ASSERT_THAT(after, SizeIs(3));
        // In the row that refuses the type this is the object made without it, as the comparison
        // below shows. The GigE class must therefore have been chosen from the type of the
        // transport layer.
        const auto added = boost::dynamic_pointer_cast<CGevInterface>(after.back());
        ASSERT_TRUE(added);
        EXPECT_THAT(added->GetInterfaceInfo().id, FieldsAre("Added", true));
        EXPECT_THAT(added->GetInterfaceInfo().tlType, FieldsAre(kTLTypeGev, true));
        if (refusal.made)
        {
            EXPECT_EQ(added, list.back());
        }

        // Gone and back for the next row.
        simulator.Edit(Transport::Gev, [](sim::Scene& scene) { scene.interfaces.pop_back(); });
        Update(*tl);
        // The first update parks the interface because it is open. Only closed is it dropped by
        // the second; otherwise AddAdapter would bring back the old object and the next row would
        // not test the making of one.
        added->DoCloseInterface();
        Update(*tl);
        AddAdapter();
    }
}

TEST_F(InterfaceList, AdapterThatCannotTellItsOwnAddressHasThatOfTheTransportLayersTable)
{
    std::string description = simulator.Description(Transport::Gev, sim::Kind::Interface);
    // The entry that refers to the feature goes first, then the node itself is renamed, so the
    // description keeps no reference to a node that does not exist.
    for (const auto& [from, to] : {std::pair{"<pFeature>GevInterfaceSubnetIPAddress</pFeature>", ""},
                                   {"Name=\"GevInterfaceSubnetIPAddress\"", "Name=\"Other\""}})
        description.replace(description.find(from), std::string_view(from).size(), to);
    simulator.Edit(Transport::Gev, [&](sim::Scene& scene) {
        scene.interfaces.push_back({.id = "Added", .address = {sim::Ip(192, 168, 20, 1)}});
        scene.interfaces.back().port.description = description;
    });
    Update(*tl);
    const auto added = boost::dynamic_pointer_cast<CGevInterface>(InterfaceOf({"Added", "", ""}));
    ASSERT_TRUE(added);
    // The adapter's own description no longer has the feature, so this value can only have come
    // from the transport layer.
    EXPECT_THAT(added->GetGevIfInfo().ip, FieldsAre(sim::Ip(192, 168, 20, 1), true));
}

TEST_F(InterfaceList, AdapterWhoseDescriptionFailedToBeReadAtItsOpenReadsItAtItsNextSearch)
{
    std::atomic<bool> refused{false};
    simulator.Intercept([&](const sim::Call& call) {
        // The exchange comes last in the condition, so only a matching read sets the flag. The
        // first such read is refused and later ones pass.
        const bool refuses = call.function == Function::GCReadPort && call.kind == sim::Kind::Interface &&
                             call.address == 0x140 && !refused.exchange(true);
        return refuses ? GC_ERR_IO : GC_ERR_SUCCESS;
    });
    AddAdapter();
    Update(*tl);
    const auto added = InterfaceOf({"Added", "", ""});
    // Without this check the test would also pass its setup when the read at that address never
    // happened.
    ASSERT_TRUE(refused);
    EXPECT_FALSE(added->GetCommonInterfaceInfo().description.valid);
    Update(*added);
    EXPECT_THAT(added->GetCommonInterfaceInfo().description, FieldsAre("Simulated adapter Added", true));
}

TEST_F(Factories, MakeTheGigEVariantsOnlyForTheExactTypeGev)
{
    CGenTLLib* const lib = DeviceOf(sim::kGevColor)->GetGenTLLib();
    COMMON_DEVICE_INFO common;
    GEV_DEV_INFO addresses;
    // The type is compared as it stands: "gev" differs in case and "GEV " by a trailing space, and
    // both give the general classes.
    for (const auto& [type, gev] : {std::pair{"GEV", true}, {"gev", false}, {"GEV ", false}, {"U3V", false}})
    {
        SCOPED_TRACE(type);
        TL_INFORMATION tlRecord;
        tlRecord.tlType.value = type;
        INTERFACE_INFORMATION interfaceRecord;
        interfaceRecord.tlType.value = type;
        DEVICE_INFORMATION deviceRecord;
        deviceRecord.tlType.value = type;
        // Both links are needed for the GigE device, which takes its common and address records
        // through them; the cases at the end show that it refuses to be made without.
        deviceRecord.common = &common;
        deviceRecord.special = &addresses;

        EXPECT_EQ(boost::dynamic_pointer_cast<CGevTL>(CTLFactory::CreateTL(lib, tlRecord)) != nullptr, gev);
        const auto iface = CInterfaceFactory::CreateInterface(lib, tl, nullptr, interfaceRecord);
        EXPECT_EQ(boost::dynamic_pointer_cast<CGevInterface>(iface) != nullptr, gev);
        const auto device = CDeviceFactory::CreateDevice(lib, adapter, nullptr, deviceRecord);
        EXPECT_EQ(boost::dynamic_pointer_cast<CGevDevice>(device) != nullptr, gev);
    }

    // Each would be read through a link that is null or of another kind.
    GEV_IF_INFO adapterAddresses;
    // The last pair compiles because both address records derive from SPECIAL_INFO, so the wrong
    // kind can be noticed only at run time.
    const std::pair<COMMON_DEVICE_INFO*, SPECIAL_INFO*> refused[] = {
        {nullptr, &addresses}, {&common, nullptr}, {&common, &adapterAddresses}};
    for (const auto& [commonLink, specialLink] : refused)
    {
        DEVICE_INFORMATION record;
        record.tlType.value = kTLTypeGev;
        record.common = commonLink;
        record.special = specialLink;
        EXPECT_THAT([&] { CDeviceFactory::CreateDevice(lib, adapter, nullptr, record); },
                    Raises<CUnexpectedError>("Invalid parameter"));
    }
}

// Takes the second camera on purpose: an update that read index 0 for every device would give the
// values of the first one here.
TEST_F(DeviceList, DescribesEachCameraFromItsOwnIndex)
{
    const sim::Camera camera = simulator.GetCamera(sim::kGevColor.serial);
    const auto device = adapter->GetDeviceList().at(1);

    const DEVICE_INFORMATION info = device->GetDeviceInfo();
    EXPECT_EQ(info.id.value, camera.DeviceId());
    EXPECT_EQ(info.vendor.value, sim::kVendor);
    EXPECT_EQ(info.model.value, camera.model);
    EXPECT_EQ(info.displayName.value, camera.DisplayName());
    EXPECT_EQ(info.accessStatus.value, DEVICE_ACCESS_STATUS_READWRITE);
    // The links are empty in the record handed out. The common and address records have getters of
    // their own.
    EXPECT_EQ(info.common, nullptr);
    EXPECT_EQ(info.special, nullptr);
    EXPECT_EQ(device->GetCommonDeviceInfo().userID.value, camera.userId);
    EXPECT_EQ(device->GetCommonDeviceInfo().version.value, sim::kDeviceVersion);
    const GEV_DEV_INFO addresses = AddressesOf(*device);
    EXPECT_EQ(addresses.mac.value, static_cast<int64_t>(camera.mac));
    EXPECT_EQ(addresses.ip.value, camera.address.ip);
    EXPECT_EQ(addresses.subnetMask.value, camera.address.mask);
    EXPECT_EQ(addresses.gateway.value, camera.address.gateway);

    EXPECT_FALSE(boost::dynamic_pointer_cast<CGevDevice>(DeviceOf(sim::kU3vColor)));
}

TEST_F(DeviceList, KeepsItsObjectsAndRefreshesTheirRecords)
{
    const auto before = adapter->GetDeviceList();
    EXPECT_FALSE(Update(*adapter));

    Rename(sim::kGevColor, "Renamed");
    simulator.Edit(Transport::Gev, [](sim::Scene& scene) {
        scene.cameras[1].address.ip = sim::Ip(192, 168, 10, 99);
        std::swap(scene.cameras[0], scene.cameras[1]);
    });
    // Hides the vendor alone. A value that is not available must neither fail the update nor wipe
    // what an earlier one read, while the user ID and IP address are still refreshed.
    simulator.Intercept([](const sim::Call& call) {
        const bool hidden = call.function == Function::IFGetDeviceInfo && call.code == DEVICE_INFO_VENDOR;
        return hidden ? GC_ERR_NOT_AVAILABLE : GC_ERR_SUCCESS;
    });

    EXPECT_TRUE(Update(*adapter));
    // The camera at index 1 moved to index 0 together with its object, so a record is matched to
    // its device by what it tells and not by its place.
    EXPECT_THAT(adapter->GetDeviceList(), ElementsAre(before.at(1), before.at(0)));
    EXPECT_EQ(before[1]->GetCommonDeviceInfo().userID.value, "Renamed");
    EXPECT_EQ(AddressesOf(*before[1]).ip.value, sim::Ip(192, 168, 10, 99));
    // What the producer no longer tells stays as it was read before.
    EXPECT_THAT(before[1]->GetDeviceInfo().vendor, FieldsAre(sim::kVendor, true));
    EXPECT_THAT(before[1]->GetDeviceInfo().model, FieldsAre(sim::kGevColor.model, true));
}

TEST_F(DeviceList, MakesADeviceOfARecordOnlyOnceItTellsWhatTheCameraIs)
{
    const std::string id = simulator.GetCamera(sim::kGevColor.serial).DeviceId();
    const Refusal refusals[] = {
        {"its listed ID", Function::IFGetDeviceID, 1, "", false},
        {"its own ID", Function::IFGetDeviceInfo, DEVICE_INFO_ID, id, true},
        {"its kind, which is that of its interface", Function::IFGetDeviceInfo, DEVICE_INFO_TLTYPE, id, true},
    };
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.name);
        // The device is closed, so this update forgets it. The replugged camera then needs a new
        // object, which is what the refusal is meant to disturb.
        simulator.Unplug(sim::kGevColor.serial);
        Update(*adapter);
        simulator.Replug(sim::kGevColor.serial);
        const auto [list, after] =
            ListsAroundRefusal(*adapter, refusal, [](const IInterface& each) { return each.GetDeviceList(); });
        ASSERT_THAT(list, SizeIs(refusal.made ? 2 : 1));
        ASSERT_THAT(after, SizeIs(2));
        const auto device = after.back();
        ASSERT_TRUE(boost::dynamic_pointer_cast<CGevDevice>(device));
        EXPECT_THAT(device->GetDeviceInfo().id, FieldsAre(id, true));
        EXPECT_THAT(device->GetDeviceInfo().tlType, FieldsAre(kTLTypeGev, true));
        // The MAC comes from a separate address record, so this shows that the record of the same
        // camera was joined to the device.
        EXPECT_EQ(AddressesOf(*device).mac.value, static_cast<int64_t>(simulator.GetCamera(sim::kGevColor.serial).mac));
        if (refusal.made)
        {
            EXPECT_EQ(device, list.back());
        }
    }
}

TEST_F(DeviceList, CameraIsListedWithoutAnAddressThatTheProducerCannotTell)
{
    using Edits = std::vector<std::pair<const char*, const char*>>;
    // The gateway is missing in two ways: the node is gone under its name, with both references to
    // it removed, or it exists but is write-only.
    const std::pair<const char*, Edits> producers[] = {
        {"no feature",
         {{"<pFeature>GevDeviceGateway</pFeature>", ""},
          {"<pSelected>GevDeviceGateway</pSelected>", ""},
          {"Name=\"GevDeviceGateway\"", "Name=\"Other\""}}},
        {"a feature that is never readable",
         {{"<Integer Name=\"GevDeviceGateway\">",
           "<Integer Name=\"GevDeviceGateway\"><ImposedAccessMode>WO</ImposedAccessMode>"}}},
    };
    for (const auto& [name, edits] : producers)
    {
        SCOPED_TRACE(name);
        std::string description = simulator.Description(Transport::Gev, sim::Kind::Interface);
        for (const auto& [from, to] : edits)
            description.replace(description.find(from), std::string_view(from).size(), to);
        simulator.Edit(Transport::Gev, [&](sim::Scene& scene) {
            scene.interfaces.push_back({.id = "Added", .address = scene.interfaces[1].address});
            scene.interfaces.back().port.description = description;
            // A camera lists the interfaces that see it, so this makes the colour camera visible
            // through the new adapter as well.
            scene.cameras[1].interfaces.push_back("Added");
        });
        Update(*tl);
        const auto added = InterfaceOf({"Added", "", ""});
        Update(*added);

        ASSERT_THAT(Serials(*added), ElementsAre(sim::kGevColor.serial));
        const GEV_DEV_INFO addresses = AddressesOf(*added->GetDeviceList().at(0));
        EXPECT_TRUE(addresses.mac.valid && addresses.ip.valid && addresses.subnetMask.valid);
        // One unreadable address leaves its own field invalid; the camera and the other three
        // addresses are kept.
        EXPECT_FALSE(addresses.gateway.valid);
        // The list is whole so, and is not read again.
        EXPECT_FALSE(Update(*added));

        simulator.Edit(Transport::Gev, [](sim::Scene& scene) {
            scene.interfaces.pop_back();
            scene.cameras[1].interfaces.pop_back();
        });
        Update(*tl);
        // Closed between the two updates, so that the next round gets a new adapter rather than
        // the parked one with the earlier description.
        added->DoCloseInterface();
        Update(*tl);
    }
}

TEST_F(DeviceList, ParksAVanishedDeviceForAsLongAsItIsOpen)
{
    const auto open = Open(sim::kGevColor);
    // Weak, so that the test itself does not keep the device alive. It expires after the update
    // because a closed device is not parked.
    const boost::weak_ptr<IDevice> closed = adapter->GetDeviceList().at(0);
    simulator.Unplug(sim::kGevColor.serial);
    simulator.Unplug(sim::kGevMono.serial);
    EXPECT_TRUE(Update(*adapter));
    EXPECT_THAT(adapter->GetDeviceList(), IsEmpty());
    EXPECT_THAT(adapter->GetUnlistedOpenDeviceList(), ElementsAre(open));
    EXPECT_TRUE(closed.expired());

    simulator.Replug(sim::kGevColor.serial);
    EXPECT_TRUE(Update(*adapter));
    // The same object moves from the parked devices back to the list, still open, so whoever holds
    // it need not open it again.
    EXPECT_THAT(adapter->GetDeviceList(), ElementsAre(open));
    EXPECT_THAT(adapter->GetUnlistedOpenDeviceList(), IsEmpty());
    EXPECT_TRUE(open->IsOpen());

    simulator.Unplug(sim::kGevColor.serial);
    Update(*adapter);
    open->DoCloseDevice();
    // Dropping a parked device that was closed leaves the list as it was and so does not count as
    // a change.
    EXPECT_FALSE(Update(*adapter));
    EXPECT_THAT(adapter->GetUnlistedOpenDeviceList(), IsEmpty());
}

TEST_F(DeviceList, IsRebuiltAfterAFailureAlthoughTheProducerReportsNoFurtherChange)
{
    const auto open = Open(sim::kGevColor);
    const auto before = adapter->GetDeviceList();
    Rename(sim::kGevColor, "Renamed");

    simulator.FailNext(Function::IFUpdateDeviceList);
    EXPECT_FALSE(Update(*adapter));
    simulator.FailNext(Function::IFGetNumDevices);
    EXPECT_THAT([&] { Update(*adapter); }, Raises<CUnexpectedError>("Simulated fault"));
    // The second write of the selector belongs to the common records, the fourth to the addresses.
    for (const size_t write : {2, 4})
    {
        simulator.FailAt(Function::GCWritePort, write);
        EXPECT_THAT([&] { Update(*adapter); },
                    Raises<CUnexpectedError>("The two device information vectors have different size"));
    }
    // None of the failed updates has touched the list; the old objects are all there and in order.
    EXPECT_EQ(adapter->GetDeviceList(), before);

    // A camera whose ID cannot be read is left out until it can.
    simulator.FailAlways(Function::IFGetDeviceID);
    Update(*adapter);
    EXPECT_THAT(adapter->GetDeviceList(), IsEmpty());
    // The open device is parked, while the closed one has no place left. That is why the list
    // further down can name only the open device and accepts any object for the first camera.
    EXPECT_THAT(adapter->GetUnlistedOpenDeviceList(), ElementsAre(open));
    simulator.ClearFaults();

    EXPECT_TRUE(Update(*adapter));
    EXPECT_THAT(adapter->GetDeviceList(), ElementsAre(_, open));
    EXPECT_EQ(open->GetCommonDeviceInfo().userID.value, "Renamed");
    EXPECT_FALSE(Update(*adapter));
}

TEST_F(DeviceList, CanBeRebuiltWhileItsDevicesAreOpenedAndRead)
{
    const auto device = DeviceOf(sim::kGevColor);
    std::atomic<bool> done{false};
    auto updates = std::async(std::launch::async, [&] {
        // Each round writes another value than the last, so the producer has a change to report
        // and the lists are rebuilt. The counter wraps from 255 to 0, which is still a different
        // value.
        for (uint8_t round = 0; !done; ++round)
        {
            Rename(sim::kGevColor, std::to_string(round));
            simulator.EditInterface(sim::kGevInterface1.id, [&](sim::Interface& each) { each.mac = round; });
            Update(*tl);
            Update(*adapter);
        }
    });

    for (int round = 0; round < 10; ++round)
    {
        // Also stops an exception from leaving the test before done is set. The destructor of the
        // future would then wait for a loop that never ends.
        EXPECT_NO_THROW({
            device->DoOpenDevice(DEVICE_ACCESS_CONTROL);
            EXPECT_EQ(DeviceOf(sim::kGevColor), device);
            EXPECT_EQ(InterfaceOf(sim::kGevInterface1), adapter);
            EXPECT_TRUE(AddressesOf(*device).mac.valid && adapter->GetGevIfInfo().mac.valid);
            device->DoCloseDevice();
        });
    }
    // Must come before get, which waits for the loop to finish and passes on an exception from the
    // updating thread.
    done = true;
    updates.get();
}

TEST_F(OpenByAddress, ParksTheDeviceAndLeavesTheListedCameraWhereItIs)
{
    const auto listed = adapter->GetDeviceList();
    const auto device = OpenByIp(sim::kGevColor.ip);

    EXPECT_TRUE(device->IsOpen());
    // The device has an ID made from its address and not the listed one, so the two objects for
    // one camera do not collide in the lists.
    EXPECT_EQ(device->GetDeviceInfo().id.value, "IP::192.168.10.12");
    // Read from the opened camera itself, which proves that the address led to the right one.
    EXPECT_EQ(device->GetRemoteFeatureControl()->DoGetString("DeviceSerialNumber"), sim::kGevColor.serial);
    EXPECT_EQ(adapter->GetDeviceList(), listed);
    EXPECT_THAT(adapter->GetUnlistedOpenDeviceList(), ElementsAre(device));
    EXPECT_THAT([&] { OpenByIp(sim::kGevColor.ip); },
                Raises<CInvalidAccessError>("The device has already been opened"));
    // The parked device does not count as a change, and it stays parked because it is open.
    EXPECT_FALSE(Update(*adapter));
    EXPECT_THAT(adapter->GetUnlistedOpenDeviceList(), ElementsAre(device));

    // The listed device in use holds the address as well; the closed device by address is forgotten.
    device->DoCloseDevice();
    listed.at(1)->DoOpenDevice(DEVICE_ACCESS_CONTROL);
    EXPECT_THAT([&] { OpenByIp(sim::kGevColor.ip); },
                Raises<CInvalidAccessError>("The device has already been opened"));
    EXPECT_THAT(adapter->GetUnlistedOpenDeviceList(), IsEmpty());
    // With the listed device closed nothing holds the address any longer, and opening by address
    // works again.
    listed[1]->DoCloseDevice();
    EXPECT_TRUE(OpenByIp(sim::kGevColor.ip)->IsOpen());
}

TEST_F(OpenByAddress, NeedsNoDiscoveryAndStaysParkedWhileOpen)
{
    simulator.Unplug(sim::kGevColor.serial);
    Update(*adapter);
    // Plugged in again without an update, so the camera can be reached but the adapter does not
    // list it yet.
    simulator.Replug(sim::kGevColor.serial);
    const auto device = OpenByIp(sim::kGevColor.ip);
    EXPECT_TRUE(device->IsOpen());
    EXPECT_THAT(Serials(*adapter), ElementsAre(sim::kGevMono.serial));
    EXPECT_THAT(adapter->GetUnlistedOpenDeviceList(), ElementsAre(device));

    // Discovery makes a second object for the camera and does not take over the parked one. Both
    // lists then have a device for the same camera until the one opened by address is closed and
    // an update follows.
    EXPECT_TRUE(Update(*adapter));
    EXPECT_THAT(Serials(*adapter), ElementsAre(sim::kGevMono.serial, sim::kGevColor.serial));
    EXPECT_THAT(adapter->GetUnlistedOpenDeviceList(), ElementsAre(device));
    device->DoCloseDevice();
    EXPECT_FALSE(Update(*adapter));
    EXPECT_THAT(adapter->GetUnlistedOpenDeviceList(), IsEmpty());
}

TEST_F(OpenByAddress, ThrowsOnlyARefusedAccessAndHidesNoCamera)
{
    const auto before = adapter->GetDeviceList();
    // No camera answers at this address. The caller still gets a device, which is not open, so
    // IsOpen has to be checked; a refused access, as below, throws instead.
    EXPECT_FALSE(OpenByIp("192.168.10.77")->IsOpen());

    simulator.FailNext(Function::IFOpenDevice, GC_ERR_ACCESS_DENIED);
    EXPECT_THROW(OpenByIp(sim::kGevColor.ip), CInvalidAccessError);
    EXPECT_EQ(adapter->GetDeviceList(), before);
    // Neither attempt left a device behind, so a failed opening does not block the address for the
    // next one.
    EXPECT_THAT(adapter->GetUnlistedOpenDeviceList(), IsEmpty());
}

} // namespace
