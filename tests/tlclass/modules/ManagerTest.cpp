/*
 * Checks how the manager loads the simulated producers and how it lets go of them. Tests on
 * Manager begin with nothing loaded and initialise it themselves; tests on Shutdown begin with a
 * loaded tree whose lists are filled, and call Uninit in the middle. The manager is one shared
 * instance, so a test may end loaded or unloaded only because the fixture's TearDown uninitialises
 * it again before it looks for leaks.
 */
#include "TLClass/TLClassFeature/FeatureControl.h"
#include "TLClass/TLClassMain/TL.h"
#include "TLClass/TLClassMain/TLManager.h"
#include "tests/tlclass/modules/ModuleTree.h"

using namespace testing;
using sim::Function;
using sim::Transport;

namespace
{

using Manager = Producers;
using Shutdown = ModuleTree;

TEST_F(Manager, LoadsTheProducersThatExistInTheOrderOfTheirNames)
{
    // Must be set before DoInit: the value is expected under GENICAM_CACHE_V3_0 once the producers
    // are loaded.
    ASSERT_TRUE(os::SetEnvironment("QUOVAR_GENICAM_CACHE", "a cache"));
    // Three names give two producers: the missing file is passed over, and the others keep the
    // order in which they are named here.
    CTLManager::GetInstance()->DoInit(
        {simulator.FileName(Transport::U3v), "Missing.cti", simulator.FileName(Transport::Gev)});

    const ModuleList<ITL> tls = TLs();
    ASSERT_THAT(tls, SizeIs(2));
    EXPECT_EQ(tls[0]->GetTLInfo().tlType.value, "U3V");
    EXPECT_EQ(tls[0]->GetTLInfo().vendor.value, sim::kVendor);
    EXPECT_FALSE(boost::dynamic_pointer_cast<CGevTL>(tls[0]));
    EXPECT_TRUE(boost::dynamic_pointer_cast<CGevTL>(tls[1]));
    EXPECT_THAT(tls, Each(Pointee(Property(&ITL::IsOpen, true))));
    EXPECT_EQ(os::GetEnvironment("GENICAM_CACHE_V3_0"), "a cache");

    // The refused second call must leave the loaded producers as they were, which the next
    // comparison checks by pointer.
    EXPECT_THAT(Init, Raises<CUnexpectedError>("Can not initialize again without uninitialization"));
    EXPECT_EQ(TLs(), tls);

    Uninit();
    EXPECT_THAT(TLs(), IsEmpty());
    // The local list still owns the objects, so they can be asked after the shutdown; they must
    // then be closed and have dropped their information.
    EXPECT_FALSE(tls[0]->IsOpen());
    EXPECT_FALSE(tls[0]->GetTLInfo().tlType.valid);
}

TEST_F(Manager, StaysUninitialisedWithoutAProducer)
{
    EXPECT_THROW(CTLManager::GetInstance()->DoInit({"Missing.cti"}), CNotFoundTLError);
    // Would raise the "initialize again" error if the failed attempt had left the manager
    // initialised.
    Init();
    EXPECT_THAT(TLs(), SizeIs(3));
}

TEST_F(Manager, KeepsNoProducerWhenAnyStepOfAnyProducerFails)
{
    const auto thrown = FailEachCall(
        Init, [] { EXPECT_THAT(TLs(), IsEmpty()); }, Uninit);

    // The map has one entry per function, however many producers call it. Pair also checks which
    // function the error names, Key only that the failure was thrown.
    EXPECT_THAT(thrown,
                UnorderedElementsAre(Pair("GCInitLib", "CTLManager::CGCInitLibAgency::CGCInitLibAgency"),
                                     Pair("TLOpen", "CTL::CTLOpenAgency::CTLOpenAgency"), Key("GCGetNumPortURLs"),
                                     Key("GCGetPortURLInfo"), Key("GCReadPort"), Key("GCGetPortInfo")));
}

TEST_F(Shutdown, GoesOnThroughEveryRefusal)
{
    // An open stream on an open device gives the shutdown a handle to close at each of the four
    // levels that refuse below.
    Open(sim::kUsbMono)->GetDataStreamList().at(0)->DoOpenDataStream();
    for (const Function function : {Function::DSClose, Function::DevClose, Function::IFClose, Function::TLClose})
        simulator.FailAlways(function);
    simulator.StartRecording();

    Uninit();

    // One call for each producer: a refused close further down must not keep a library loaded.
    EXPECT_THAT(simulator.Calls(Function::GCCloseLib), SizeIs(3));
    EXPECT_THAT(TLs(), IsEmpty());
}

TEST_F(Shutdown, ClosesWhatIsParkedAndFreesTheWholeTree)
{
    // Weak pointers, since a strong one would keep its module alive and defeat the check at the
    // end.
    std::vector<boost::weak_ptr<CGcObject>> modules;
    {
        const auto device = Open(sim::kGevColor);
        const auto iface = device->GetParentInterface();
        const auto stream = device->GetDataStreamList().at(0);
        stream->DoOpenDataStream();
        device->RegisterDeviceOfflineCallback(COnLost());
        device->StartGetRemoteDeviceEventThread();

        // Taking the interface out of the scene while its device is open makes the two updates
        // park both of them in the unlisted lists.
        simulator.Edit(Transport::Gev, [](sim::Scene& scene) { scene.interfaces.pop_back(); });
        Update(*iface);
        Update(*iface->GetParentTL());
        ASSERT_THAT(iface->GetUnlistedOpenDeviceList(), ElementsAre(device));
        ASSERT_THAT(iface->GetParentTL()->GetUnlistedInterfaceList(), ElementsAre(iface));
        // The last entry is a listed device that was not opened, so the check covers listed and
        // parked modules alike.
        modules = {stream, device, iface, iface->GetParentTL(), DeviceOf(sim::kUsbMono)};
    }

    Uninit();

    EXPECT_THAT(simulator.OpenItems(), IsEmpty());
    for (const auto& each : modules)
        EXPECT_TRUE(each.expired());
}

TEST_F(Shutdown, ModulesThatOutliveItReachNoProducerNotEvenAReloadedOne)
{
    auto device = Open(sim::kGevMono);
    auto stream = device->GetDataStreamList().at(0);
    auto camera = device->GetRemoteNodeMap();
    stream->DoOpenDataStream();
    stream->RegisterNewBufferCallback(COnBuffer());
    TLClass::CBufferInitInfo settings;
    settings.SetPayloadSize(1 << 20);
    stream->DoStartDataStreamAcqusition(&settings);
    void* const handle = device->RegisterDeviceOfflineCallback(COnLost());

    Uninit();
    Init();
    // Recording starts only after the reload, so a call that turns up at the end can come only
    // from the modules of the first load.
    simulator.StartRecording();

    const auto isCutOff = Raises<CUnexpectedError>("The TL library is not complete");
    EXPECT_THAT([&] { device->DoOpenDevice(GenTL::DEVICE_ACCESS_CONTROL); }, isCutOff);
    EXPECT_THAT([&] { device->DoResetDevice(sim::kRestart); }, isCutOff);
    EXPECT_THAT([&] { device->GetParentInterface()->DoOpenInterface(); }, isCutOff);
    EXPECT_THAT([&] { device->GetParentInterface()->GetParentTL()->DoOpenTL(); }, isCutOff);
    EXPECT_THAT([&] { stream->DoOpenDataStream(); },
                Raises<CUnexpectedError>("The node map of remote device  is invalid"));
    EXPECT_THROW(device->StartGetRemoteDeviceEventThread(), CInvalidHandleError);
    EXPECT_THROW(CFeatureControl(camera).DoGetFloat("DeviceTemperature"), CQvException);
    EXPECT_FALSE(Update(*device->GetParentInterface()));
    EXPECT_FALSE(Update(*device->GetParentInterface()->GetParentTL()));
    // The serial number was stored in the device, so it stays readable without a producer.
    EXPECT_EQ(device->GetCommonDeviceInfo().serialNumber.value, sim::kGevMono.serial);
    // Unregistering, closing and dropping the last local references come before the final check
    // because they too must not call a producer.
    device->UnregisterDeviceOfflineCallback(handle);
    device->DoCloseDevice();
    camera.reset();
    device.reset();
    stream.reset();

    EXPECT_THAT(simulator.Calls(), IsEmpty());
}

} // namespace
