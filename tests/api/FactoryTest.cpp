// Initialising, shutting down and listing cameras.
#include "tests/api/Operations.h"

using namespace testing;

namespace
{

using Factory = Api;

// Copies fourteen texts of a camera's description into strings of their own, in a fixed order. A
// list compared with the result must follow the same order.
Texts FieldsOf(const CQVDeviceInfo& info)
{
    Texts fields;
    for (const auto& field :
         {info.GetVendorName(), info.GetModelName(), info.GetSN(), info.GetDisplayName(), info.GetDeviceID(),
          info.GetUserID(), info.GetMAC(), info.GetIP(), info.GetSubnetMask(), info.GetGateway(), info.GetNICMAC(),
          info.GetNICIP(), info.GetNICSubnetMask(), info.GetNICGateway()})
        fields.emplace_back(field.c_str());
    return fields;
}

TEST_F(Factory, WorksOnlyBetweenInitAndUninitAndStartsAfreshEachTime)
{
    // The second round shows that nothing is left from the first: the library must refuse again
    // after Uninit, and the camera opened in the first round must be unknown until the next
    // search.
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        factory.Uninit();
        ExpectAllRefused(FactoryOperations(), -13, "Not init API");

        factory.Init();
        // Init calls are not counted. The second adds no systems, so there are three and not six,
        // and the single Uninit of the next round undoes both.
        factory.Init();
        EXPECT_THAT(simulator.OpenItems(sim::Kind::System), SizeIs(3));
        ExpectRefusals({{[&] { factory.OpenDeviceBySN(kMono, QV_ACCESS_CONTROL); }, -3, "Not found device"}});
        OpenDevice();
    }
}

// An Init that fails midway has to close what it had opened and leave the library as if it had not
// been called, so that a later Init can succeed.
TEST_F(Factory, FailedInitLeavesTheLibraryUninitialised)
{
    simulator.FailAt(sim::Function::TLOpen, 2);
    EXPECT_THAT([&] { factory.Init(); }, FailsWithStatus(GenTL::GC_ERR_IO, "Simulated fault"));
    EXPECT_THAT(Discover, FailsWithStatus(-13));
    EXPECT_THAT(simulator.OpenItems(), IsEmpty());
    EXPECT_NO_THROW(OpenDevice());
}

TEST_F(Factory, InitThatMeetsAnotherThreadsInitOrUninitReturnsWithTheLibraryInitialised)
{
    // The other call is held in the producer with most of its work still to do.
    const struct
    {
        const char* other;
        sim::Function held;
        Step call;
    } rows[] = {
        {"Init", sim::Function::GCInitLib, [&] { factory.Init(); }},
        {"Uninit", sim::Function::DevClose, [&] { factory.Uninit(); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.other);
        // DevClose is reached only if a device is open when Uninit runs; without one the gate
        // would wait in vain.
        if (row.held == sim::Function::DevClose)
            OpenDevice();
        const auto gate = simulator.HoldNext(row.held);
        auto other = InBackground(row.call);
        ASSERT_TRUE(gate->WaitUntilReached());
        CLatch started(1);
        auto init = InBackground([&] {
            started.CountDown();
            factory.Init();
        });
        // The latch shows that the second thread runs, not that it is already inside Init. The
        // outcome must be the same either way, so the check does not depend on the timing.
        EXPECT_TRUE(started.Wait());
        gate->Release();

        EXPECT_EQ(other.get(), 0);
        EXPECT_EQ(init.get(), 0);
        EXPECT_NO_THROW(Discover());
        EXPECT_THAT(simulator.OpenItems(sim::Kind::System), SizeIs(3));
        // Leaves the library uninitialised, so the next row starts with a full Init of its own.
        factory.Uninit();
    }
}

// A handler that waited in Init for Uninit to finish, while Uninit waited for that handler, would
// hang both. Init therefore has to answer with a refusal.
TEST_F(Factory, InitInAHandlerThatUninitWaitsForIsRefused)
{
    OpenedCamera camera = OpenTriggered();
    CLatch closing(1);
    std::promise<int32_t> status;
    camera.stream->RegisterCaptureCallback(&HandlerThat([&] {
        EXPECT_TRUE(closing.Wait());
        status.set_value(StatusOf([&] { factory.Init(); }));
    }),
                                           nullptr);
    camera.Start();
    Trigger();
    // The close stops the camera before it waits for the handler.
    const auto gate = simulator.HoldNext(sim::Function::GCWritePort, sim::Kind::RemotePort);
    auto uninit = InBackground([&] { factory.Uninit(); });
    ASSERT_TRUE(gate->WaitUntilReached());
    // The handler may go on only now that Uninit is held inside the producer, so its Init is sure
    // to meet an Uninit under way.
    closing.CountDown();
    // The status is fetched before the gate opens, so the refusal cannot have waited for Uninit to
    // finish.
    EXPECT_EQ(status.get_future().get(), QV_STATUS_INVALID_CALL);
    gate->Release();
    EXPECT_EQ(uninit.get(), 0);
}

TEST_F(Factory, InitFromAnyHandlerWhileAnotherThreadUninitsIsRefusedAtOnce)
{
    // The Uninit is held in the close of the camera opened first, while the second camera's handler calls Init. What
    // fired the handler may hold what the Uninit needs next: the stream that it stops, the node map that it writes, the
    // thread that the Uninit joins. The last row's handler is fired by the Uninit itself.
    using Arm = std::function<void(OpenedCamera&, CHandler&)>;
    // Builds an arming step for one camera feature. The inner lambda keeps its own copy of the
    // name pointer, because it is called after this one has returned.
    const auto onCamera = [](const char* feature) {
        return [feature](OpenedCamera& camera, CHandler& handler) {
            camera.features->RegisterFeatureCallback(feature, &handler, nullptr);
        };
    };
    const Arm onStreamLock = [](OpenedCamera& camera, CHandler& handler) {
        // Grabbing starts before the handler is registered, so the handler hears the parameters
        // being unlocked when the stream stops and not the locking at the start.
        camera.stream->StartGrab();
        camera.stream->GetFeatureControl()->RegisterFeatureCallback("TLParamsLocked", &handler, nullptr);
    };
    const struct
    {
        const char* firedBy;
        Arm arm;
        std::function<void(OpenedCamera&)> fire; // none: the Uninit's own close of the camera
    } rows[] = {
        {"a feature write", onCamera("ExposureTime"),
         [](OpenedCamera& camera) { camera.features->GetFloatFeature("ExposureTime")->SetValue(500); }},
        {"Execute", onCamera("TestEventGenerate"),
         [](OpenedCamera& camera) { camera.features->GetCommandFeature("TestEventGenerate")->Execute(); }},
        {"StartGrab", onCamera("TLParamsLocked"), [](OpenedCamera& camera) { camera.stream->StartGrab(); }},
        {"StopGrab", onStreamLock, [](OpenedCamera& camera) { camera.stream->StopGrab(); }},
        {"a stream's close", onStreamLock, [](OpenedCamera& camera) { camera.stream->Close(); }},
        {"a device's close", onStreamLock, [](OpenedCamera& camera) { camera.device->Close(); }},
        {"a camera event", onCamera("EventTestValue"), [&](OpenedCamera&) { simulator.FireEvent(kTwoStreams, 1); }},
        {"a frame",
         [](OpenedCamera& camera, CHandler& handler) {
             camera.stream->RegisterCaptureCallback(&handler, nullptr);
             camera.Start();
         },
         [&](OpenedCamera&) { Trigger(kTwoStreams); }},
        {"a cable pull",
         [](OpenedCamera& camera, CHandler& handler) {
             camera.device->RegisterDeviceOfflineCallback(&handler, nullptr);
         },
         [&](OpenedCamera&) { simulator.Unplug(kTwoStreams); }},
        {"Uninit", onStreamLock, {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.firedBy);
        simulator.Poke(kTwoStreams, "TriggerMode");
        factory.Init();
        Discover();
        // Opened ahead of the second camera, so that its close is the one in which Uninit is held,
        // with the second camera still open.
        const QVSmartPtr<IQVDevice> first = factory.OpenDeviceBySN(kMono, QV_ACCESS_EXCLUSIVE);
        OpenedCamera camera(kTwoStreams);
        std::atomic<bool> armed{false};
        std::promise<std::string> refusal;
        CHandler& handler = HandlerThat([&] {
            // The handler may also fire while the row is being set up, or several times later. The
            // exchange lets just one call after arming fill the promise, since setting it twice
            // would throw.
            if (armed.exchange(false))
                refusal.set_value(FailureOf([&] { factory.Init(); }));
        });
        row.arm(camera, handler);

        const auto gate = simulator.HoldNext(sim::Function::DevClose);
        auto uninit = InBackground([&] { factory.Uninit(); });
        ASSERT_TRUE(gate->WaitUntilReached());
        armed = true;
        std::future<int32_t> fired;
        // An empty function stands for the last row. There the gate is opened at once, so that
        // Uninit goes on to the second camera and fires the handler from its own close.
        if (row.fire)
            fired = InBackground([&] { row.fire(camera); });
        else
            gate->Release();
        auto refused = refusal.get_future();
        // Except in the last row, the first camera's close is still held here, so a refusal that
        // arrives did not wait for Uninit. The time limit turns a deadlock into a failed check.
        EXPECT_EQ(ResultWithin(refused, "Init in the handler"),
                  "-7 {Can't init in callback while Uninit is under way, which may be waiting for that callback}");
        gate->Release();
        // Nothing was started in the last row, and its future has no result to ask for.
        if (fired.valid())
        {
            EXPECT_EQ(ResultWithin(fired, "The call that fired the handler"), 0);
        }
        EXPECT_EQ(ResultWithin(uninit, "Uninit"), 0);
        // Puts the second camera back for the next row, after the cable pull has removed it.
        simulator.Replug(kTwoStreams);
    }
}

TEST_F(Factory, AdapterWithoutAnAddressThatFailsCostsOnlyItself)
{
    simulator.EditInterface(sim::kGevInterface0.id, [](sim::Interface& each) { each.address.ip = 0; });
    // The failure hits one adapter that also has no address. Neither Init nor the search may fail
    // as a whole, and the four cameras must still be listed.
    FailOnInterface(sim::Function::IFGetNumDevices, sim::kGevInterface0.id);
    factory.Init();
    EXPECT_THAT(SerialsOf(Discover()), ElementsAre(kMono, kColor, sim::kUsbMono.serial, kTwoStreams));
}

TEST_F(Factory, KnownCamerasKeepTheOrderOfDiscoveryWhileTheGigEListIsSortedByMac)
{
    // The mono camera comes first on the adapters but sorts last.
    simulator.EditCamera(kMono, [](sim::Camera& camera) {
        camera.mac += 0x100;
        camera.userId = "Twin";
    });
    simulator.EditCamera(kColor, [](sim::Camera& camera) { camera.userId = "Twin"; });
    factory.Init();
    EXPECT_THAT(SerialsOf(Discover()), ElementsAre(kColor, kMono, _, _));
    // Both cameras bear the same user ID. The sorted list starts with the color camera, yet the
    // open picks the mono one, so the search follows the order of discovery and not that of the
    // list.
    EXPECT_EQ(factory.OpenDeviceByUserID("Twin", QV_ACCESS_CONTROL)->GetDeviceInfo().GetSN(), kMono);
}

TEST_F(Factory, ListsCamerasByProducerAndGigECamerasByMacAddress)
{
    simulator.EditCamera(kMono, [](sim::Camera& camera) { camera.mac += 0x100; });
    factory.Init();
    Orvesta::TList_vector list = Discover();
    EXPECT_THAT(SerialsOf(list), ElementsAre(kColor, kMono, sim::kUsbMono.serial, kTwoStreams));
    // The list still holds the four cameras found above. Both searches must refuse it and not
    // append to it or clear it.
    ExpectRefusals({{[&] { factory.UpdateDeviceList(0, list); }, -5, "vectorDeviceInfo must be empty"},
                    {[&] { factory.UpdateAllDeviceList(0, list); }, -5, "vectorDeviceInfo must be empty"}});

    Orvesta::TList_vector all;
    factory.UpdateAllDeviceList(1000, all);
    // The wider search also finds a camera that cannot be accessed. It takes its place by MAC
    // address between the other two, while the plain list leaves it out.
    ASSERT_THAT(SerialsOf(all), ElementsAre(kColor, sim::kGevForeign.serial, kMono, _, _));
    EXPECT_EQ(all[1].GetAccessStatus(), QV_ACCESS_STATUS_NOACCESS);
}

TEST_F(Factory, DescribesACameraAlikeWhetherListedOrOpenedByItsAddressAlone)
{
    const sim::KnownCamera& known = sim::kGevMono;
    // Same order as in FieldsOf, ending with the address data of the adapter that the camera is
    // found on.
    const Texts expected{sim::kVendor,
                         known.model,
                         known.serial,
                         "QV-500M-GE (GEV0001)",
                         "QV-500M-GE-GEV0001",
                         known.userId,
                         known.mac,
                         known.ip,
                         sim::kSubnetMask,
                         sim::kGateway,
                         sim::kGevInterface0.mac,
                         sim::kGevInterface0.ip,
                         sim::kSubnetMask,
                         sim::kGateway};
    factory.Init();
    // No search has run yet in this test, so the description has to be gathered from the address
    // alone and still match the listed one.
    auto device = factory.OpenDeviceByIP(known.ip, QV_ACCESS_CONTROL);
    EXPECT_EQ(FieldsOf(device->GetDeviceInfo()), expected);
    EXPECT_EQ(device->GetDeviceInfo().GetDeviceClass(), QV_DEVICE_CLASS_GEV);
    // Closed before the search, because the listed camera is expected to be free for reading and
    // writing.
    device->Close();

    const Orvesta::TList_vector list = Discover();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(FieldsOf(list[0]), expected);
    EXPECT_FALSE(list[0].GetNICDescription().empty());
    EXPECT_EQ(list[0].GetAccessStatus(), QV_ACCESS_STATUS_READWRITE);
    EXPECT_EQ(list[1].GetNICIP(), sim::kGevInterface1.ip);
    EXPECT_EQ(list[2].GetDeviceClass(), QV_DEVICE_CLASS_CUSTOM);
    EXPECT_EQ(list[3].GetDeviceClass(), QV_DEVICE_CLASS_U3V);
    EXPECT_EQ(list[3].GetMAC(), "");
}

TEST_F(Factory, EachDiscoveryReplacesTheKnownCameras)
{
    factory.Init();
    const Orvesta::TList_vector first = Discover();
    simulator.Unplug(kMono);
    EXPECT_THAT(SerialsOf(Discover()), Not(Contains(kMono)));
    EXPECT_THAT([&] { factory.OpenDeviceBySN(kMono, QV_ACCESS_CONTROL); }, FailsWithStatus(-3));
    // The list returned by the earlier search belongs to the caller: the second search forgets the
    // camera but leaves this entry readable.
    EXPECT_EQ(first[0].GetSN(), kMono);
}

TEST_F(Factory, RefreshedUserIdReachesCopiesThatAnotherThreadReads)
{
    factory.Init();
    const CQVDeviceInfo listed = Discover()[0];
    OpenedCamera camera(kMono);
    // The names differ in letter and length, so a read that mixed the old and the new text would
    // match none of the accepted ones.
    const std::string names[] = {std::string(40, 'a'), std::string(60, 'b')};

    std::atomic<bool> done{false};
    auto reader = InBackground([&] {
        while (!done)
            EXPECT_THAT(std::string(listed.GetUserID()), AnyOf(sim::kGevMono.userId, names[0], names[1]));
    });
    for (int i = 0; i < 100; ++i)
    {
        camera.features->GetStringFeature("DeviceUserID")->SetValue(names[i % 2].c_str());
        // Asking for the description again is what brings the written ID into the copy taken from
        // the list. After the last pass, 99, the ID is names[1].
        camera.device->GetDeviceInfo();
    }
    done = true;
    EXPECT_EQ(reader.get(), 0);
    EXPECT_EQ(listed.GetUserID(), names[1].c_str());
}

TEST_F(Factory, WhatTheApplicationHoldsOutlivesUninit)
{
    OpenedCamera camera = Open();
    camera.Start();
    auto image = camera.stream->GetImage(kPatienceMs);
    // The expected bytes are worked out while the camera is open, as they depend on its format and
    // on the number of the frame.
    const auto frame = sim::RenderFrame(simulator.FormatOf(kMono), image->GetFrameID());
    const CQVDeviceInfo info = camera.device->GetDeviceInfo();
    auto config = camera.device->CreateImageProcessConfig();
    Operations operations = DeviceOperations(camera.device);
    operations.merge(StreamOperations(camera.stream));
    operations.emplace("CQVStream::Close", [&] { camera.stream->Close(); });

    factory.Uninit();
    EXPECT_THAT(simulator.OpenItems(), IsEmpty());
    ExpectAllRefused(operations, -13, "Not init API");
    // The device's Close is the exception: it returns quietly after Uninit, while the stream's
    // Close is among the calls that answer -13.
    EXPECT_NO_THROW(camera.device->Close());
    EXPECT_EQ(info.GetSN(), kMono);
    // An image fetched by GetImage keeps its bytes after the shutdown, and it can still be
    // processed with a configuration made before it.
    EXPECT_EQ(BytesAt(image->GetBuffer(), image->GetPayloadSize()), frame);
    EXPECT_NE(image->ImageProcess(config), nullptr);

    Open();
    // With the library running again the old features answer -6 in place of -13: the new start
    // does not revive devices closed by Uninit.
    ExpectAllRefused(ControlOperations(camera.features), -6, "Device object has been closed");
}

TEST_F(Factory, UninitGetsItsTurnAmongThreadsThatSearchAndOpenWithoutPause)
{
    const Step works[] = {
        Discover,
        [&] { factory.GigEResetDevice(sim::kGevForeign.mac, sim::kReconnect); },
        [&] { factory.OpenDeviceByIP(sim::kGevColor.ip, QV_ACCESS_CONTROL)->Close(); },
        [&] {
            OpenedCamera camera(kMono);
            camera.Start();
            // The timeout is so long that a thread still waiting here when Uninit comes must be
            // woken by it.
            camera.stream->GetImage(kHourMs);
            camera.device->Close();
        },
    };
    for (int round = 0; round < 3; ++round)
    {
        factory.Init();
        Discover();
        CLatch finished(1);
        // Uninit is called after 1, 4 and 7 finished works in the three rounds, so it meets the
        // threads at different points.
        std::atomic<int> worksLeft{1 + 3 * round};
        std::vector<std::future<int32_t>> threads;
        for (const Step& work : works)
        {
            threads.push_back(InBackground([&] {
                // A thread leaves this loop only when the library reports that it is not
                // initialised. If Uninit never got its turn among the others, the threads would
                // run on.
                while (StatusOf(work) != QV_STATUS_NOT_INIT_API)
                {
                    // The counter goes on below zero but equals zero just once, so the latch is
                    // counted down a single time.
                    if (--worksLeft == 0)
                        finished.CountDown();
                }
            }));
        }
        EXPECT_TRUE(finished.Wait());
        factory.Uninit();
        threads.clear();
        EXPECT_THAT(simulator.OpenItems(), IsEmpty());
    }
}

} // namespace
