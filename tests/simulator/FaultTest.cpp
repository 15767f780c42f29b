/*
 * Checks how the simulator refuses misuse, injects failures, accounts for what is left open and
 * holds a call at a gate. Faults are set up on the simulator and hit calls made through the
 * consumers' function tables; its records are then compared with the statuses that the callers
 * saw.
 */
#include "tests/simulator/Consumer.h"

namespace sim
{
namespace
{

using Faults = SimulatorTest;
using testing::Field;

TEST_F(Faults, MisuseIsRefusedWithAnErrorTextOfThatThread)
{
    const Api& api = simulator.Functions(Transport::Gev);
    TL_HANDLE second = nullptr;
    EXPECT_EQ(api.TLOpen(&second), GC_ERR_NOT_INITIALIZED);

    Consumer consumer(simulator);
    const Consumer foreign(simulator, kTargets[1]);
    EXPECT_EQ(api.GCInitLib(), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(api.TLOpen(&second), GC_ERR_RESOURCE_IN_USE);
    consumer.Open();
    // Kept across a close and a reopen, to show that an old handle does not pass for the new
    // device.
    DEV_HANDLE stale = consumer.device;
    consumer.CloseDevice();
    consumer.Open();
    // In turn: a closed device, a handle of the wrong kind, one from another producer, an address
    // that never was a handle, and null.
    for (void* handle :
         {stale, consumer.iface, foreign.iface, static_cast<void*>(&second), static_cast<void*>(nullptr)})
        EXPECT_EQ(api.DevClose(handle), GC_ERR_INVALID_HANDLE);
    // Eight calls have been refused so far, but only six count as misuses.
    EXPECT_THAT(simulator.Misuses(), SizeIs(6));

    char text[4];
    size_t size = sizeof text;
    EXPECT_EQ(api.IFGetDeviceID(consumer.iface, 0, text, &size), GC_ERR_BUFFER_TOO_SMALL);
    const auto lastError = [&] {
        GC_ERROR code = 0;
        return Consumer::Text([&](char* out, size_t* room) { return api.GCGetLastError(&code, out, room); });
    };
    // Another thread has no error of its own, and its query leaves this thread's error in place.
    EXPECT_EQ(std::async(std::launch::async, lastError).get(), "No error");
    EXPECT_EQ(lastError(), "The buffer is too small");
}

TEST_F(Faults, HitTheChosenCallsAcrossProducersAndAreRecorded)
{
    const Consumer gev(simulator);
    const Consumer usb(simulator, kTargets[2]);
    simulator.StartRecording();
    // Calls are counted across both producers. The second, from usb, times out; the third still
    // counts that failed one and gets GC_ERR_IO.
    simulator.FailNthCall(2, GC_ERR_TIMEOUT);
    simulator.FailAt(Function::IFUpdateDeviceList, 3);
    std::vector<GC_ERROR> statuses;
    for (const Consumer* consumer : {&gev, &usb, &gev, &usb})
        statuses.push_back(consumer->api.IFUpdateDeviceList(consumer->iface, nullptr, 7));

    EXPECT_THAT(statuses, ElementsAre(0, GC_ERR_TIMEOUT, GC_ERR_IO, 0));
    EXPECT_THAT(simulator.Faults(), ElementsAre(Field(&Call::handle, usb.iface), Field(&Call::handle, gev.iface)));
    EXPECT_EQ(simulator.CallCount(), 4U);
    EXPECT_THAT(simulator.Calls(), testing::AllOf(SizeIs(4), testing::Each(Field(&Call::timeoutMs, 7))));
}

TEST_F(Faults, WhatIsLeftOpenIsToldApartFromWhatWasRefusedAndTheNextLifeIsClean)
{
    Consumer careless(simulator);
    const Api& api = careless.api;
    careless.Open();
    simulator.FailNext(Function::DSClose);
    EXPECT_EQ(api.DSClose(careless.stream), GC_ERR_IO);
    // Takes the handle out of the consumer, so that Close() has no device to close a second time.
    EXPECT_OK(api.DevClose(std::exchange(careless.device, nullptr)));
    careless.Close();
    EXPECT_THAT(simulator.OpenItems(), SizeIs(2));
    // The stream whose close was made to fail stays open too, but is not held against the caller
    // as a leak.
    EXPECT_THAT(simulator.Leaks(), ElementsAre(Field(&OpenItem::kind, Kind::Event)));

    EXPECT_OK(api.GCInitLib());
    simulator.FailNext(Function::GCCloseLib);
    EXPECT_EQ(api.GCCloseLib(), GC_ERR_IO);
    Consumer(simulator).Open(DEVICE_ACCESS_EXCLUSIVE);
    EXPECT_THAT(simulator.OpenItems(), IsEmpty());
}

TEST_F(Faults, APortReadCanBeCutShortOrHeldWhileItsDeviceCloses)
{
    Consumer consumer(simulator);
    consumer.Open();
    char text[8] = {};
    size_t size = sizeof text;
    const auto read = [&] { return consumer.api.GCReadPort(consumer.remote, 0, text, &size); };
    // Three of the eight bytes arrive; the zeroed array supplies the terminator for the
    // comparison.
    simulator.EditCamera(kGevMono.serial, [](Camera& camera) { camera.remotePort.transferLimit = 3; });
    EXPECT_OK(read());
    EXPECT_EQ(size, 3U);
    EXPECT_STREQ(text, "Quo");

    const auto gate = simulator.HoldNext(Function::GCReadPort, Kind::RemotePort);
    auto held = std::async(std::launch::async, read);
    // The read must be inside the call before the device closes. Once released, it finds its
    // handle gone.
    EXPECT_TRUE(gate->WaitUntilReached());
    consumer.CloseDevice();
    gate->Release();
    EXPECT_EQ(held.get(), GC_ERR_INVALID_HANDLE);
}

} // namespace
} // namespace sim
