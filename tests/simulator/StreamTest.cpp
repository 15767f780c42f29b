/*
 * Takes simulated cameras through streaming: frame delivery, dropped and spoiled frames, refused
 * settings, buffer rules, ended waits and a lost device. The fixture opens one consumer per test;
 * frames go from a queued buffer to the new-buffer event and back through DSQueueBuffer. Frame
 * contents are compared with RenderFrame for the expected format and frame ID, so a skipped or
 * repeated frame shows up as a mismatch.
 */
#include "tests/simulator/Consumer.h"
#include "tests/support/AllocationCounter.h"

#include <list>

namespace sim
{
namespace
{

class Streaming : public SimulatorTest
{
protected:
    Streaming() { consumer.Open(); }
    void TearDown() override
    {
        // The member outlives TearDown, so it is closed by hand before the base class finishes.
        consumer.Close();
        SimulatorTest::TearDown();
    }

    // The camera may start before the host here, because in trigger mode no frame arises until a
    // trigger is sent.
    void StartTriggered(size_t bufferCount)
    {
        EXPECT_OK(consumer.Command("TriggerMode"));
        EXPECT_OK(consumer.Command("AcquisitionStart"));
        consumer.Start(bufferCount);
    }

    // The returned buffer is out of the queue until the caller queues it again. With one buffer, a
    // second Snap() without that would get no frame.
    BUFFER_HANDLE Snap()
    {
        EXPECT_OK(consumer.Command("TriggerSoftware"));
        return consumer.NextFrame();
    }

    // Must stay ahead of api, which refers into it.
    Consumer consumer{simulator};
    const Api& api = consumer.api;
};

TEST_F(SimulatorTest, EachProducerGoesToAVerifiedFrameAndBackAlongsideTheOthers)
{
    // All producers stay open together, and a list never moves the consumers already in it.
    std::list<Consumer> consumers;
    for (const Target& target : kTargets)
    {
        Consumer& consumer = consumers.emplace_back(simulator, target);
        consumer.Open();
        consumer.Start(2);
        EXPECT_EQ(consumer.Wait(consumer.newBuffer, 30), GC_ERR_TIMEOUT) << "the camera has not been started";
        EXPECT_OK(consumer.Command("AcquisitionStart"));

        BUFFER_HANDLE first = consumer.NextFrame();
        BUFFER_HANDLE second = consumer.NextFrame();
        const FrameFormat format{.pixelFormat = target.transport == Transport::U3v ? kBayerRG8 : kMono8};
        EXPECT_EQ(consumer.Bytes(first), RenderFrame(format, 1));
        EXPECT_EQ(consumer.Bytes(second), RenderFrame(format, 2));
        EXPECT_NE(consumer.Bytes(first), consumer.Bytes(second));
        EXPECT_EQ(consumer.Info(second, BUFFER_INFO_WIDTH), 640U);
        EXPECT_EQ(consumer.Info(second, BUFFER_INFO_HEIGHT), 480U);
        EXPECT_EQ(consumer.Info(second, BUFFER_INFO_PIXELFORMAT), format.pixelFormat);
        // Compared exactly, which works because the time stamps follow a fixed step and not the
        // clock.
        EXPECT_EQ(consumer.Info(second, BUFFER_INFO_TIMESTAMP) - consumer.Info(first, BUFFER_INFO_TIMESTAMP),
                  10000000U);
    }
    // Three producers with two buffers each.
    EXPECT_THAT(simulator.OpenItems(Kind::Buffer), SizeIs(6));
    consumers.clear();
    EXPECT_THAT(simulator.Misuses(), IsEmpty());
}

TEST_F(Streaming, AFrameWithNoFreeBufferLeavesAGap)
{
    StartTriggered(1);
    BUFFER_HANDLE buffer = Snap();
    // The only buffer is still held, so frame 2 is dropped. Queueing the buffer afterwards does
    // not bring it back, and the next frame delivered is number 3.
    EXPECT_OK(consumer.Command("TriggerSoftware"));
    EXPECT_OK(api.DSQueueBuffer(consumer.stream, buffer));
    EXPECT_EQ(consumer.Wait(consumer.newBuffer, 0), GC_ERR_TIMEOUT);
    EXPECT_EQ(consumer.Info(Snap(), BUFFER_INFO_FRAMEID), 3U);

    simulator.Poke(kGevMono.serial, "AcquisitionFrameRate", 1000);
    EXPECT_OK(consumer.Command("TriggerMode", 0));
    // No buffer is queued, so at 1000 frames a second about 20 frames pass unseen. Counting on
    // from 3, the next one delivered lies beyond 23.
    EXPECT_EQ(consumer.Wait(consumer.newBuffer, 20), GC_ERR_TIMEOUT);
    EXPECT_OK(api.DSQueueBuffer(consumer.stream, buffer));
    EXPECT_GT(consumer.Info(consumer.NextFrame(), BUFFER_INFO_FRAMEID), 23U);
}

TEST_F(Streaming, FramesFollowTheSettingsAndCanBeSpoiled)
{
    const std::pair<const char*, uint32_t> kSettings[] = {
        {"Width", 32}, {"Height", 12}, {"OffsetX", 8}, {"PixelFormat", 0x01100005}, {"ChunkModeActive", 1}};
    for (const auto& setting : kSettings)
        EXPECT_OK(consumer.Command(setting.first, setting.second));
    StartTriggered(2);

    // Spoils one frame only. It still uses up ID 1, so the whole frame after it is number 2.
    simulator.SpoilFrames(kGevMono.serial);
    EXPECT_TRUE(consumer.Info<bool8_t>(Snap(), BUFFER_INFO_IS_INCOMPLETE));
    BUFFER_HANDLE whole = Snap();
    EXPECT_FALSE(consumer.Info<bool8_t>(whole, BUFFER_INFO_IS_INCOMPLETE));
    EXPECT_EQ(consumer.Bytes(whole), RenderFrame({32, 12, 0x01100005, 8, 0, false, true}, 2));
    size_t size = 0;
    // With chunk mode on, the width is not available from the buffer, although the bytes are.
    EXPECT_EQ(api.DSGetBufferInfo(consumer.stream, whole, BUFFER_INFO_WIDTH, nullptr, nullptr, &size),
              GC_ERR_NOT_AVAILABLE);
}

TEST_F(Streaming, TheCameraRefusesWhatItsDescriptionForbids)
{
    // The default width is 640, so this offset would reach 4 pixels past the sensor.
    EXPECT_EQ(consumer.Command("OffsetX", kSensorWidth - 636), GC_ERR_INVALID_VALUE);
    EXPECT_EQ(consumer.Command("PixelFormat", kBayerRG8), GC_ERR_INVALID_VALUE);
    EXPECT_EQ(consumer.Command("SensorWidth", 8), GC_ERR_ACCESS_DENIED);
    EXPECT_OK(consumer.Command("TLParamsLocked"));
    EXPECT_EQ(consumer.Command("Width", 320), GC_ERR_ACCESS_DENIED);
    // None of the refused writes may leave a trace in the format.
    EXPECT_EQ(simulator.FormatOf(kGevMono.serial), FrameFormat{});

    consumer.CloseDevice();
    // Closing the device releases the lock, so the next refusal of Width comes from the read-only
    // access alone.
    EXPECT_EQ(simulator.Peek(kGevMono.serial, "TLParamsLocked"), 0);
    consumer.Open(DEVICE_ACCESS_READONLY);
    EXPECT_EQ(consumer.Command("Width", 320), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(api.DSStartAcquisition(consumer.stream, 0, GENTL_INFINITE), GC_ERR_ACCESS_DENIED);
}

TEST_F(Streaming, BuffersAreHeldToTheRules)
{
    simulator.EditCamera(kGevMono.serial, [](Camera& camera) { camera.maxBuffers = 1; });
    // Nothing has been announced yet, so there is no buffer to start with.
    EXPECT_EQ(api.DSStartAcquisition(consumer.stream, 0, GENTL_INFINITE), GC_ERR_INVALID_BUFFER);
    consumer.Start(1);
    BUFFER_HANDLE buffer = consumer.buffers[0];
    EXPECT_EQ(api.DSStartAcquisition(consumer.stream, 0, GENTL_INFINITE), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(api.DSQueueBuffer(consumer.stream, buffer), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(api.DSRevokeBuffer(consumer.stream, buffer, nullptr, nullptr), GC_ERR_BUSY);

    alignas(64) uint8_t block[128];
    BUFFER_HANDLE other = nullptr;
    // The limit of one is already used up by the consumer's own buffer.
    EXPECT_EQ(api.DSAnnounceBuffer(consumer.stream, block, 64, nullptr, &other), GC_ERR_RESOURCE_EXHAUSTED);
    consumer.Stop();
    simulator.EditCamera(kGevMono.serial, [](Camera& camera) { camera.alignment = 64; });
    EXPECT_EQ(api.DSAnnounceBuffer(consumer.stream, block + 16, 64, nullptr, &other), GC_ERR_INVALID_BUFFER);
    EXPECT_OK(api.DSAnnounceBuffer(consumer.stream, block, 64, nullptr, &other));
    // The new buffer reuses the slot of the old one, yet the old handle must not reach it.
    EXPECT_EQ(api.DSQueueBuffer(consumer.stream, buffer), GC_ERR_INVALID_HANDLE) << "its successor has its index";
    // The consumer does not know this buffer, so it is revoked here.
    EXPECT_OK(api.DSRevokeBuffer(consumer.stream, other, nullptr, nullptr));
}

TEST_F(Streaming, NoBufferIsLostToARefusedWaitOrPassedOffAsAFrameByAFlush)
{
    StartTriggered(2);
    EXPECT_OK(consumer.Command("TriggerSoftware"));
    EVENT_NEW_BUFFER_DATA data{};
    // Half the needed room: the call fails, reports the full size and has to leave the frame for
    // the next wait.
    size_t size = sizeof data / 2;
    EXPECT_EQ(api.EventGetData(consumer.newBuffer, &data, &size, 0), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, sizeof data);
    EXPECT_OK(api.EventGetData(consumer.newBuffer, &data, &size, 0)) << "the refused wait took the buffer";
    EXPECT_EQ(consumer.Info(data.BufferHandle, BUFFER_INFO_FRAMEID), 1U);

    BUFFER_HANDLE filled = data.BufferHandle;
    // Goes behind the buffer that is still waiting in the input pool, so the flush delivers the
    // other one first and this one second.
    EXPECT_OK(api.DSQueueBuffer(consumer.stream, filled));
    EXPECT_OK(api.DSFlushQueue(consumer.stream, ACQ_QUEUE_INPUT_TO_OUTPUT));
    EXPECT_NE(consumer.NextFrame(), filled) << "the flush keeps the order of the input pool";
    EXPECT_EQ(consumer.NextFrame(), filled);
    // The buffer held frame 1 before. After a flush it must show none of that and count as
    // incomplete.
    EXPECT_EQ(consumer.Info(filled, BUFFER_INFO_FRAMEID), 0U);
    EXPECT_EQ(consumer.Info(filled, BUFFER_INFO_TIMESTAMP), 0U);
    EXPECT_EQ(consumer.Info(filled, BUFFER_INFO_SIZE_FILLED), 0U);
    EXPECT_TRUE(consumer.Info<bool8_t>(filled, BUFFER_INFO_IS_INCOMPLETE));
    EXPECT_EQ(api.DSGetBufferInfo(consumer.stream, filled, BUFFER_INFO_WIDTH, nullptr, nullptr, &size),
              GC_ERR_NOT_AVAILABLE);
}

TEST_F(Streaming, AKillEndsOneWaitEvenIfItComesFirst)
{
    EXPECT_OK(api.EventKill(consumer.newBuffer));
    // Kills do not add up: the first wait is aborted, and the second one runs into its timeout.
    EXPECT_OK(api.EventKill(consumer.newBuffer));
    EXPECT_EQ(consumer.Wait(consumer.newBuffer, kLongMs), GC_ERR_ABORT);
    EXPECT_EQ(consumer.Wait(consumer.newBuffer, 0), GC_ERR_TIMEOUT);

    auto killed = consumer.WaitElsewhere(consumer.newBuffer);
    // Makes sure that the other thread is already waiting, so that the kill meets a wait in
    // progress and is not merely remembered.
    EXPECT_TRUE(simulator.WaitForWaiter(kGevMono.serial, EVENT_NEW_BUFFER));
    EXPECT_OK(api.EventKill(consumer.newBuffer));
    EXPECT_EQ(killed.get(), GC_ERR_ABORT);

    auto unregistered = consumer.WaitElsewhere(consumer.newBuffer);
    EXPECT_TRUE(simulator.WaitForWaiter(kGevMono.serial, EVENT_NEW_BUFFER));
    EXPECT_OK(api.GCUnregisterEvent(consumer.stream, EVENT_NEW_BUFFER));
    // Gives the consumer a live event again. The old wait still ends with an abort and does not
    // pass to the new registration.
    EXPECT_OK(api.GCRegisterEvent(consumer.stream, EVENT_NEW_BUFFER, &consumer.newBuffer));
    EXPECT_EQ(unregistered.get(), GC_ERR_ABORT);
}

TEST_F(Streaming, APulledCableKillsTheOldHandlesForGood)
{
    EVENT_HANDLE lost = nullptr;
    EXPECT_OK(api.GCRegisterEvent(consumer.remote, EVENT_DEVICE_LOST, &lost));
    StartTriggered(2);
    BUFFER_HANDLE held = Snap();
    auto blocked = consumer.WaitElsewhere(consumer.newBuffer);
    EXPECT_TRUE(simulator.WaitForWaiter(kGevMono.serial, EVENT_NEW_BUFFER));

    simulator.Unplug(kGevMono.serial);
    size_t none = 0;
    EXPECT_OK(api.EventGetData(lost, nullptr, &none, GENTL_INFINITE));
    // Until the next search the camera is still listed, so opening it reports a lost device and
    // not an unknown ID.
    EXPECT_EQ(consumer.TryOpen(DeviceIdOf(kGevMono)), GC_ERR_DEVICE_LOST);
    EXPECT_TRUE(consumer.Search());
    EXPECT_THAT(consumer.DeviceIds(), IsEmpty());

    simulator.Replug(kGevMono.serial);
    // The loss is signalled once, and replugging revives none of the old handles.
    EXPECT_EQ(consumer.Wait(lost, 0), GC_ERR_TIMEOUT);
    EXPECT_EQ(consumer.Command("TriggerSoftware"), GC_ERR_DEVICE_LOST);
    EXPECT_EQ(api.DSQueueBuffer(consumer.stream, held), GC_ERR_DEVICE_LOST);
    EXPECT_EQ(consumer.Wait(consumer.newBuffer, kLongMs), GC_ERR_DEVICE_LOST);
    // The wait begun before the unplugging is still blocked, whereas a new one fails at once with
    // GC_ERR_DEVICE_LOST. Only the kill ends it, hence the abort.
    EXPECT_OK(api.EventKill(consumer.newBuffer));
    EXPECT_EQ(blocked.get(), GC_ERR_ABORT);

    EXPECT_OK(api.GCUnregisterEvent(consumer.remote, EVENT_DEVICE_LOST));
    consumer.CloseDevice();
    // The last search emptied the list, so the camera has to be found again before it can be
    // opened.
    EXPECT_TRUE(consumer.Search());
    consumer.Open();
    StartTriggered(1);
    // Frame numbers start at 1 again after the reopening.
    EXPECT_EQ(consumer.Bytes(Snap()), RenderFrame({}, 1));
}

TEST_F(Streaming, UnpacedFramesAreAlwaysReadyAndAllocateNothing)
{
    simulator.EditCamera(kGevMono.serial, [](Camera& camera) { camera.unpaced = true; });
    // Paced at this rate, a frame would take ten seconds, so the loop can finish only if pacing is
    // really off.
    simulator.Poke(kGevMono.serial, "AcquisitionFrameRate", 0.1);
    // The host starts first, so that frame 1 already finds a buffer.
    consumer.Start(3);
    EXPECT_OK(consumer.Command("AcquisitionStart"));

    const uint64_t before = AllocationsOfThisThread();
    for (uint64_t id = 1; id < 1000; ++id)
    {
        BUFFER_HANDLE buffer = consumer.NextFrame();
        ASSERT_EQ(consumer.Info(buffer, BUFFER_INFO_FRAMEID), id);
        EXPECT_OK(api.DSQueueBuffer(consumer.stream, buffer));
    }
    // Read before the next comparison, whose frames are allocated on this thread. Allocations on
    // other threads are not seen.
    EXPECT_EQ(AllocationsOfThisThread(), before);
    EXPECT_EQ(consumer.Bytes(consumer.NextFrame()), RenderFrame({}, 1000));
}

} // namespace
} // namespace sim
