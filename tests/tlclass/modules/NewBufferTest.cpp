/*
 * Follows a filled buffer from the producer to the user, either through a registered callback on
 * the stream's own thread or through GetBuffer on the caller's. The tests check the order and
 * content of the frames, the fields of the record, and what a stop does to waiters and running
 * callbacks. A callback must be registered before Start for its thread to exist. Callbacks use
 * locals of the test by reference, so each such test calls Stop before it can return.
 */
#include "TLClass/TLClassEvent/NativeNewBufferEvent.h"
#include "TLClass/TLClassMain/Buffer.h"
#include "tests/support/AllocationCounter.h"
#include "tests/tlclass/modules/ModuleTree.h"

#include <future>

using namespace GenTL;
using namespace testing;
using sim::Function;

namespace
{

class NewBuffer : public OpenStream
{
protected:
    /// No frame is dropped, since the camera sends one whenever a buffer is queued.
    void StartCamera()
    {
        // Set before the camera starts, so that even the first frames wait for a buffer.
        simulator.EditCamera(kSerial, [](sim::Camera& camera) { camera.unpaced = true; });
        simulator.Poke(kSerial, "AcquisitionStart");
    }

    BUFFER_INFORMATION NextRecord(uint32_t timeoutMs = kPatienceMs)
    {
        BUFFER_INFORMATION info;
        // The buffer is queued again at once, so only the copied fields of the record may be used:
        // the memory behind its base may already be receiving another frame.
        stream->GetBuffer(&info, timeoutMs)->QueueBuffer();
        return info;
    }
};

TEST_F(NewBuffer, ReachesTheCallbackInOrderOnItsOwnThreadEvenWhenThatThrows)
{
    constexpr uint64_t kFrames = 10;
    const sim::FrameFormat format = simulator.FormatOf(kSerial);
    CInbox<uint64_t> frames;
    stream->RegisterNewBufferCallback(COnBuffer([&](const BUFFER_INFORMATION& info) {
        // The camera goes on until Stop, and any frame after the tenth would make the list below
        // too long.
        if (info.frameID.value > kFrames)
            return;
        const auto* bytes = static_cast<const uint8_t*>(info.base.value);
        EXPECT_EQ(std::vector(bytes, bytes + info.payloadSize), sim::RenderFrame(format, info.frameID.value));
        EXPECT_EQ(os::CurrentThreadId(), stream->GetNewBufferThreadID());
        frames.Add(info.frameID.value);
        // Thrown for each frame, after it has been noted: ten entries can arrive only if the
        // thread survives its callback's errors.
        throw std::runtime_error("The callback fails");
    }));
    Start();
    StartCamera();

    EXPECT_THAT(frames.WaitFor(kFrames), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
    Stop();
}

TEST_F(NewBuffer, IsDeliveredWithoutAnAllocation)
{
    constexpr uint64_t kFrames = 500;
    std::promise<uint64_t> allocations;
    uint64_t atFirstFrame = 0;
    stream->RegisterNewBufferCallback(COnBuffer([&](const BUFFER_INFORMATION& info) {
        // Counting starts inside the first callback, which leaves out whatever the thread
        // allocates to get going.
        if (info.frameID.value == 1)
            atFirstFrame = AllocationsOfThisThread();
        // Must be an exact match, because a promise accepts only one value and later frames still
        // come.
        if (info.frameID.value == kFrames)
            allocations.set_value(AllocationsOfThisThread() - atFirstFrame);
    }));
    auto counted = allocations.get_future();
    Start();
    StartCamera();

    const std::future_status status = counted.wait_for(kPatience);
    // Stops before the assertion, which may leave the test while the callback still refers to its
    // locals.
    Stop();
    ASSERT_EQ(status, std::future_status::ready);
    EXPECT_EQ(counted.get(), 0U);
}

TEST_F(NewBuffer, IsDescribedByTheProducerAndKeepsTheFieldsThatItCanRead)
{
    simulator.Poke(kSerial, "OffsetX", 16);
    simulator.Poke(kSerial, "OffsetY", 6);
    // Differs from the camera's 64 on purpose: outside chunk mode the record must show the
    // producer's width, not this one.
    settings.SetWidth(999);
    Start();
    // Without a callback there is no delivery thread, so the test fetches the buffer itself.
    EXPECT_EQ(stream->GetNewBufferThreadID(), 0U);
    EXPECT_THROW(NextRecord(0), CTimeoutError);
    // Comes before the camera starts so that the first frame is already spoiled: it is incomplete
    // and holds 64 * 24 = 1536 of 3072 bytes.
    simulator.SpoilFrames(kSerial);
    StartCamera();
    simulator.HideBufferInfo(BUFFER_INFO_TIMESTAMP);
    simulator.StartRecording();

    const BUFFER_INFORMATION info = NextRecord();

    EXPECT_THAT(simulator.Calls(Function::DSGetBufferInfo), SizeIs(17));
    EXPECT_THAT(info.width, FieldsAre(64, true));
    EXPECT_THAT(info.height, FieldsAre(48, true));
    EXPECT_THAT(info.offsetX, FieldsAre(16, true));
    EXPECT_THAT(info.offsetY, FieldsAre(6, true));
    EXPECT_THAT(info.pixelFormat, FieldsAre(sim::kMono8, true));
    EXPECT_THAT(info.incomplete, FieldsAre(true, true));
    EXPECT_THAT(info.sizeFilled, FieldsAre(64 * 24, true));
    // The hidden field alone is marked invalid; the refusal must not cost the record its other
    // fields.
    EXPECT_THAT(info.timestamp, FieldsAre(0, false));
    EXPECT_EQ(info.payloadSize, 64U * 48);
}

TEST_F(NewBuffer, TakesItsGeometryFromTheStartInChunkMode)
{
    simulator.Poke(kSerial, "ChunkModeActive");
    StartCamera();
    Start();
    // The settings do not mention chunk mode yet, so the record has no width to offer.
    EXPECT_FALSE(NextRecord().width.valid);
    Stop();

    settings.SetChunkModeActive(true);
    // Values unlike those of the camera show that the geometry comes from the settings. The
    // payload size still follows the camera.
    settings.SetWidth(11);
    settings.SetHeight(12);
    settings.SetOffsetX(13);
    settings.SetOffsetY(14);
    settings.SetPixelFormat(15);
    Start();
    const BUFFER_INFORMATION info = NextRecord();

    EXPECT_THAT(info.width, FieldsAre(11, true));
    EXPECT_THAT(info.height, FieldsAre(12, true));
    EXPECT_THAT(info.offsetX, FieldsAre(13, true));
    EXPECT_THAT(info.offsetY, FieldsAre(14, true));
    EXPECT_THAT(info.pixelFormat, FieldsAre(15, true));
    EXPECT_EQ(info.payloadSize, 64 * 48 + sim::kChunkBytes);
}

TEST_F(NewBuffer, IsNotLostToTheKillOfAnEarlierStop)
{
    StartCamera();
    for (int round = 0; round < 3; ++round)
    {
        Start();
        // Each round must begin with frame 1, not with an abort left over from the kill in the
        // round before.
        EXPECT_EQ(NextRecord().frameID.value, 1U);
        Stop();
    }

    // An abort that no kill accounts for is the producer's answer, and is not asked again for ever.
    Start();
    simulator.FailAlways(Function::EventGetData, GC_ERR_ABORT);
    EXPECT_THAT([&] { NextRecord(); }, Throws<CUnexpectedError>(Property(&CUnexpectedError::GetStatus, GC_ERR_ABORT)));
}

TEST_F(NewBuffer, AStopWakesEveryWaiterEvenAfterARefusedKill)
{
    Start();
    CInbox<int> inside;
    const auto wait = [&] {
        // The pass is taken before the waiter reports, so Stop begins with both threads already
        // inside the gate.
        const CCallGate::CPass pass(stream->GetNativeNewBufferEvent()->GetWaitGate());
        inside.Add(0);
        EXPECT_THAT([&] { NextRecord(); },
                    Throws<CUnexpectedError>(Property(&CUnexpectedError::GetStatus, GC_ERR_ABORT)));
    };
    // The futures of std::async join when they are destroyed, so the test ends only after both
    // waiters have. One that is not woken runs into its timeout and throws the wrong error.
    const std::future<void> waiters[] = {std::async(std::launch::async, wait), std::async(std::launch::async, wait)};
    inside.WaitFor(std::size(waiters));
    // The first kill is refused, and both waiters must be woken all the same.
    simulator.FailNext(Function::EventKill);

    Stop();
}

TEST_F(NewBuffer, AStopWaitsForTheCallbackWhichMayStillUseItsStream)
{
    sim::CGate inCallback;
    std::atomic<bool> returned{false};
    stream->RegisterNewBufferCallback(COnBuffer([&](const BUFFER_INFORMATION&) {
        inCallback.Pass();
        // Runs while Stop is already under way, so the stream must still accept calls and have its
        // three buffers announced.
        EXPECT_NO_THROW(stream->DoFlushAllToInput());
        EXPECT_THAT(Announced(), SizeIs(3));
        returned = true;
    }));
    Start();
    StartCamera();
    EXPECT_TRUE(inCallback.WaitUntilReached());
    // Lets the callback go on only once Stop has reached the kill. If Stop did not wait for it,
    // the flag could still be false at the end.
    simulator.Intercept([&](const sim::Call& call) {
        if (call.function == Function::EventKill)
            inCallback.Release();
        return GC_ERR_SUCCESS;
    });

    Stop();

    EXPECT_TRUE(returned);
}

} // namespace
