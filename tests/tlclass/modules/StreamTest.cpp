/*
 * Checks the life of a stream around its buffers: how many it announces, how large and how aligned
 * they are, and how an open or a start that fails halfway is undone. The fixture hands over an
 * open stream with three user buffers, and the tests restart it with other payloads, limits or
 * injected failures. Most results are read from the simulator's list of announced buffers, which
 * shows the producer's side of the matter and not the stream's own account.
 */
#include "TLClass/TLClassEvent/NativeNewBufferEvent.h"
#include "TLClass/TLClassMain/Buffer.h"
#include "tests/tlclass/modules/ModuleTree.h"

#include <cstring>

using namespace GenTL;
using namespace testing;
using sim::Function;

namespace
{

// Empty, for a camera that does not report the value; this differs from reporting 0.
constexpr std::optional<size_t> kUnreported;
constexpr uint64_t kKiB = 1024;

class Stream : public OpenStream
{
protected:
    int64_t ParametersLocked() const { return stream->GetFeatureControl()->DoGetInt("TLParamsLocked"); }

    std::vector<void*> AnnouncedMemory() const
    {
        std::vector<void*> memory;
        for (const sim::OpenItem& buffer : Announced())
            memory.push_back(buffer.memory);
        return memory;
    }
};

// Without a user number the counts fit 8 MiB divided by the payload, held between 10 and 450: 8192
// / 300 gives 27, 8192 / 1024 gives 8 and becomes 10, 8192 / 4 gives 2048 and becomes 450. The
// producer's minimum can raise that to 600. A user number replaces it and may fall below the
// minimum, as 3 does against 8. The maximum has the last word, even over the minimum.
TEST_F(Stream, CountsItsBuffersFromThePayloadTheUserAndTheProducer)
{
    const struct
    {
        uint64_t payloadSize;
        uint64_t user;
        std::optional<size_t> minimum;
        std::optional<size_t> maximum;
        size_t expected;
    } cases[] = {
        {4 * kKiB, 0, kUnreported, kUnreported, 450},
        {300 * kKiB, 0, 1, kUnreported, 27},
        {1024 * kKiB, 0, 1, kUnreported, 10},
        {8193 * kKiB, 0, 1, kUnreported, 10},
        {4 * kKiB, 0, 600, kUnreported, 600},
        {4 * kKiB, 0, 600, 16, 16},
        {1024 * kKiB, 0, 1, 4, 4},
        {4 * kKiB, 3, 8, kUnreported, 3},
        {4 * kKiB, 500, 1, kUnreported, 500},
        {4 * kKiB, 3, 1, 2, 2},
    };
    for (const auto& each : cases)
    {
        simulator.EditCamera(kSerial, [&](sim::Camera& camera) {
            camera.minBuffers = each.minimum;
            camera.maxBuffers = each.maximum;
        });
        // Replaces the fixture's 3; a 0 leaves the choice to the stream.
        stream->SetUserBufferNumber(each.user);
        Start(each.payloadSize);
        // The loop variable refers into the array, so the difference is the index of the case.
        EXPECT_EQ(Announced().size(), each.expected) << "case " << &each - cases;
        Stop();
    }
}

// Sizes are rounded up to a multiple of the alignment: 1000 becomes 2 * 512 = 1024, or 42 * 24 =
// 1008, where 24 shows that the alignment need not be a power of two. An alignment of 0 counts as
// none. Since memory is kept between starts, an unchanged size alone must not be enough to use it
// again.
TEST_F(Stream, AlignsTheSizeAndTheAddressOfItsBuffers)
{
    // The last two keep their size while the alignment grows.
    const struct
    {
        std::optional<size_t> alignment;
        uint64_t payloadSize;
        size_t expected;
    } cases[] = {{kUnreported, 1000, 1000}, {0, 1000, 1000}, {512, 1000, 1024},
                 {24, 1000, 1008},          {8, 8192, 8192}, {8192, 8192, 8192}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(&each - cases);
        simulator.EditCamera(kSerial, [&](sim::Camera& camera) { camera.alignment = each.alignment; });
        Start(each.payloadSize);
        ASSERT_THAT(Announced(), AllOf(SizeIs(3), Each(Field(&sim::OpenItem::size, each.expected))));
        for (void* memory : AnnouncedMemory())
        {
            // Unreported and 0 both become 1 here, which avoids a division by zero.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % std::max<size_t>(each.alignment.value_or(1), 1), 0U);
            // Writes to the full announced size, so that a memory checker would notice a shorter
            // allocation.
            std::memset(memory, 0, each.expected);
        }
        Stop();
    }
}

TEST_F(Stream, LocksItsParametersFromStartToStopAndKeepsItsMemoryForTheNextStart)
{
    Start();
    const auto memory = AnnouncedMemory();
    EXPECT_EQ(ParametersLocked(), 1);
    simulator.StartRecording();
    // A start while started does nothing: not even the different payload leads to a producer call.
    Start(1);
    EXPECT_THAT(simulator.Calls(), IsEmpty());

    Stop();
    EXPECT_THAT(Announced(), IsEmpty());
    EXPECT_EQ(ParametersLocked(), 0);

    Start();
    // The same addresses in the same order show that the memory outlived the stop.
    EXPECT_EQ(AnnouncedMemory(), memory);
}

TEST_F(Stream, RefusesWhatItsStateOrThePayloadDoesNotAllow)
{
    EXPECT_THAT([&] { Start(0); }, Raises<CUnexpectedError>("Current PayloadSize is 0"));
    EXPECT_THAT([&] { Start(UINT64_MAX); }, Raises<CUnexpectedError>());
    // A refused start must not leave the parameters locked.
    EXPECT_EQ(ParametersLocked(), 0);
    EXPECT_FALSE(stream->IsStarted());

    // A buffer apart from the stream's own, to show that allocating, announcing and queueing are
    // each refused until the step before has succeeded.
    CBuffer buffer(stream->GetGenTLLib(), stream->GetDataStreamHandle());
    EXPECT_THAT([&] { buffer.AllocateBuffer(0); }, Raises<CUnexpectedError>("Can not allocate zero bytes memory"));
    EXPECT_THAT([&] { buffer.AnnounceBuffer(); },
                Raises<CUnexpectedError>("Can not announce a buffer before allocating it"));
    EXPECT_THAT([&] { buffer.QueueBuffer(); }, Raises<CUnexpectedError>("Can not queue a buffer before announcing it"));

    stream->DoCloseDataStream();
    EXPECT_THAT([&] { Start(); }, Raises<CUnexpectedError>("Can not start stream acquisition before open it"));
    EXPECT_THAT([&] { stream->DoFlushAllToInput(); }, Raises<CUnexpectedError>("The data stream is closed"));
}

TEST_F(Stream, UndoesAnOpenThatFailsAtAnyStep)
{
    const auto close = [&] { stream->DoCloseDataStream(); };
    const auto expectClosed = [&] {
        EXPECT_FALSE(stream->IsOpen());
        EXPECT_EQ(stream->GetModuleNodeMap(), nullptr);
        EXPECT_TRUE(stream->GetNativeNewBufferEvent()->GetWaitGate().IsClosed());
    };
    // The fixture has opened the stream, but each run of FailEachCall must begin with it closed.
    close();

    const auto thrown = FailEachCall([&] { stream->DoOpenDataStream(); }, expectClosed, close);

    EXPECT_THAT(thrown,
                UnorderedElementsAre(
                    Pair("DevOpenDataStream", "CDataStream::CDevOpenDataStreamAgency::CDevOpenDataStreamAgency"),
                    Pair("GCRegisterEvent", "CNativeNewBufferEvent::CGCRegisterEventAgency::CGCRegisterEventAgency"),
                    Key("GCGetNumPortURLs"), Key("GCGetPortURLInfo"), Key("GCReadPort"), Key("GCGetPortInfo")));
    // After so many failed attempts the stream must still open, and its gate with it.
    stream->DoOpenDataStream();
    EXPECT_FALSE(stream->GetNativeNewBufferEvent()->GetWaitGate().IsClosed());
}

TEST_F(Stream, UndoesAStartThatFailsAtAnyStep)
{
    const struct
    {
        Function function;
        size_t call;
        // The calls expected after the failure, in reverse order of the steps done. When the
        // second announcement fails, one buffer is revoked and the parameters are unlocked; when
        // the first write fails, there is nothing to undo.
        std::vector<std::string> undo;
    } steps[] = {
        // The thread starts once the buffers are announced, and is stopped before they are revoked.
        {Function::GCWritePort, 1, {}},
        {Function::DSAnnounceBuffer, 1, {"GCWritePort"}},
        {Function::DSAnnounceBuffer, 2, {"DSRevokeBuffer", "GCWritePort"}},
        {Function::DSFlushQueue, 1, {"EventKill", "DSRevokeBuffer", "DSRevokeBuffer", "GCWritePort"}},
        {Function::DSStartAcquisition,
         1,
         {"DSFlushQueue", "EventKill", "DSRevokeBuffer", "DSRevokeBuffer", "GCWritePort"}},
    };
    stream->SetUserBufferNumber(2);
    // Without a callback no thread would start, and the undo would have none to stop.
    stream->RegisterNewBufferCallback(COnBuffer());
    for (const auto& step : steps)
    {
        SCOPED_TRACE(Message() << step.function << ' ' << step.call);
        simulator.ClearFaults();
        // The count sits behind a shared pointer, so copies of the interceptor share it. Once it
        // has passed the chosen call, later calls succeed again.
        simulator.Intercept([this, step, seen = std::make_shared<size_t>(0)](const sim::Call& call) {
            if (call.function != step.function || ++*seen != step.call)
                return GC_ERR_SUCCESS;
            // Recording begins at the failing call, which keeps the steps of the start itself out
            // of the comparison.
            simulator.StartRecording();
            return GC_ERR_IO;
        });

        EXPECT_THROW(Start(), CQvException);

        EXPECT_EQ(CallsAmong({Function::DSStopAcquisition, Function::DSFlushQueue, Function::DSRevokeBuffer,
                              Function::EventKill, Function::GCWritePort}),
                  step.undo);
        EXPECT_THAT(Announced(), IsEmpty());
        EXPECT_FALSE(stream->IsStarted());
        EXPECT_EQ(stream->GetNewBufferThreadID(), 0U);
        EXPECT_EQ(ParametersLocked(), 0);
    }

    // The stream must be usable after the failures, with buffers of the new size.
    Start(5000);
    EXPECT_THAT(Announced(), AllOf(SizeIs(2), Each(Field(&sim::OpenItem::size, 5000))));
}

TEST_F(Stream, NeitherFreesNorDeliversABufferThatTheProducerRefusedToRevoke)
{
    Start(100);
    // One of the three buffers stays announced after the stop, and its memory must then stay
    // allocated.
    simulator.FailNext(Function::DSRevokeBuffer);
    Stop();
    EXPECT_FALSE(stream->IsStarted());
    const sim::OpenItem kept = Announced().at(0);

    Start();
    // Three new buffers and the one that was kept.
    EXPECT_THAT(Announced(), SizeIs(4));
    simulator.Poke(kSerial, "AcquisitionStart");
    // Five frames from three buffers take the queue round more than once. Each must have the new
    // payload size, so the kept buffer of 100 bytes would give itself away.
    for (int frame = 0; frame < 5; ++frame)
    {
        BUFFER_INFORMATION info;
        CBuffer* buffer = stream->GetBuffer(&info, kPatienceMs);
        EXPECT_EQ(info.size.value, settings.GetPayloadSize());
        buffer->QueueBuffer();
    }

    // A producer that does not close the stream either may write to the memory until it is unloaded.
    simulator.FailNext(Function::DSClose);
    stream->DoCloseDataStream();
    // The write stands in for the producer's and must still find valid memory after the refused
    // close.
    std::memset(kept.memory, 0, kept.size);
}

} // namespace
