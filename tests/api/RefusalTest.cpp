// What the producer's refusal to give something back leaves behind, and calls that a close overtakes.
#include "tests/api/Fixture.h"

using namespace testing;
using sim::Function;

namespace
{

// Makes chosen producer calls fail or wait and checks that the library reports the right status
// and can still deliver a frame. Each Release row supplies the steps for the parameterised tests:
// `before` sets the scene, Refuse arms the failures, `refused` makes the call that meets the first
// one, and `next` needs the outcome. The steps share the fixture's `device` and `stream`, and
// `next` must leave both open for ExpectFrame. The later tests cover a start that fails at its
// last step, a flush during a close, and an open of a camera that has gone.
class Refused;

/// A producer call that ends or releases something, the public operation that makes it, and the next operation that
/// needs it to have been given back.
struct Release
{
    const char* name;
    Function function;
    void (*before)(Refused&);
    void (*refused)(Refused&);
    void (*next)(Refused&);
};

// GoogleTest finds this by its name and uses it for the suffix of the test's name, so a row's name
// must be unique and made of letters, digits or underscores.
void PrintTo(const Release& release, std::ostream* out)
{
    *out << release.name;
}

class Refused : public Api, public WithParamInterface<Release>
{
public:
    void Init()
    {
        factory.Init();
        Discover();
    }

    void OpenDevice() { device = factory.OpenDeviceBySN(kMono, QV_ACCESS_EXCLUSIVE); }

    void OpenCamera()
    {
        Init();
        OpenDevice();
        stream = device->OpenStream(0);
    }

    /// Nothing that the producer kept may be left for the close of its parent to take along.
    void UninitGivingEverythingBack()
    {
        factory.Uninit();
        EXPECT_THAT(simulator.OpenItems(), IsEmpty());
    }

    QVSmartPtr<IQVDevice> device;
    QVSmartPtr<IQVStream> stream;

protected:
    Refused() { simulator.Poke(kMono, "TriggerMode"); }

    /// The producer refuses the function's first `count` calls from now.
    void Refuse(size_t count)
    {
        // The counter is shared because the interceptor outlives this method, and atomic because
        // producer calls may come from several threads.
        auto calls = std::make_shared<std::atomic<size_t>>(0);
        // Other functions pass uncounted. With a count of 2, the matching calls see 0, 1 and 2, so
        // the third succeeds.
        simulator.Intercept([function = GetParam().function, calls, count](const sim::Call& call) {
            return call.function == function && (*calls)++ < count ? GenTL::GC_ERR_IO : GenTL::GC_ERR_SUCCESS;
        });
    }

    void Before() { GetParam().before(*this); }
    void RefusedCall() { GetParam().refused(*this); }
    void Next() { GetParam().next(*this); }

    void ExpectFrame()
    {
        // In the StopAcquisition row `next` has already started the grab, so StartGrab must also
        // succeed on a stream that is running.
        stream->StartGrab();
        device->GetRemoteFeatureControl()->GetCommandFeature("AcquisitionStart")->Execute();
        Trigger();
        EXPECT_NO_THROW(stream->GetImage(kPatienceMs));
    }
};

TEST_P(Refused, OnceIsReportedAsDoneAndGivenBackBeforeTheNextUse)
{
    Before();
    // Armed after Before, so that the calls of the setup do not use up the refusal.
    Refuse(1);
    EXPECT_NO_THROW(RefusedCall());
    EXPECT_THAT(simulator.Faults(), SizeIs(1));
    EXPECT_NO_THROW(Next());
    ExpectFrame();
}

TEST_P(Refused, AgainFailsOnlyTheNextUse)
{
    Before();
    // The first refusal meets RefusedCall, which hides it, and the second meets the retry inside
    // Next, which must report it. The second Next then finds the producer willing.
    Refuse(2);
    EXPECT_NO_THROW(RefusedCall());
    EXPECT_THAT([&] { Next(); }, Throws<CQuovarException>());
    EXPECT_THAT(simulator.Faults(), SizeIs(2));
    EXPECT_NO_THROW(Next());
    ExpectFrame();
}

TEST_P(Refused, OnceIsGivenBackByTheCloseOfTheCameraOrOfTheLibrary)
{
    const struct
    {
        const char* name;
        void (*reopen)(Refused&);
    } ways[] = {
        {"the camera's close",
         [](Refused& test) {
             // In the CloseDevice row the device is already closed here, so a repeated Close must
             // not throw either.
             test.device->Close();
             test.OpenDevice();
             test.stream = test.device->OpenStream(0);
         }},
        {"Uninit",
         [](Refused& test) {
             test.UninitGivingEverythingBack();
             test.OpenCamera();
         }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        Before();
        Refuse(1);
        EXPECT_NO_THROW(RefusedCall());
        EXPECT_NO_THROW(way.reopen(*this));
        ExpectFrame();
        // Ends the library so that the next way begins with an Init of its own, as every row's
        // `before` does.
        UninitGivingEverythingBack();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Release, Refused,
    Values(Release{"StopAcquisition", Function::DSStopAcquisition,
                   [](Refused& test) {
                       test.OpenCamera();
                       test.stream->StartGrab();
                   },
                   [](Refused& test) { test.stream->StopGrab(); }, [](Refused& test) { test.stream->StartGrab(); }},
           Release{"CloseStream", Function::DSClose, [](Refused& test) { test.OpenCamera(); },
                   [](Refused& test) { test.stream->Close(); },
                   [](Refused& test) { test.stream = test.device->OpenStream(0); }},
           Release{"CloseDevice", Function::DevClose, [](Refused& test) { test.OpenCamera(); },
                   [](Refused& test) { test.device->Close(); },
                   [](Refused& test) {
                       // The old stream belonged to the closed device, so both are opened anew.
                       test.OpenDevice();
                       test.stream = test.device->OpenStream(0);
                   }},
           // Not a release, but a list that the open could not read whole, and reads again when it is needed.
           Release{"ReadStreamID", Function::DevGetDataStreamID, [](Refused& test) { test.Init(); },
                   [](Refused& test) { test.OpenDevice(); },
                   [](Refused& test) { test.stream = test.device->OpenStream(0); }}),
    PrintToStringParamName());

using Failed = Api;

TEST_F(Failed, StartWithAHandlerEndsItsThreadBeforeItTakesTheBuffersBack)
{
    OpenedCamera camera = OpenTriggered();
    CHandler& handler = Handler();
    camera.stream->RegisterCaptureCallback(&handler, nullptr);
    std::atomic<size_t> revoked{0};
    std::atomic<size_t> revokedUnderAWaiter{0};
    std::atomic<bool> refused{false};
    simulator.Intercept([&](const sim::Call& call) {
        // At each revocation, counts the new-buffer events that a thread is still waiting on.
        // Taking buffers back before that thread has ended would make the count positive.
        if (call.function == Function::DSRevokeBuffer)
        {
            ++revoked;
            for (const sim::OpenItem& event : simulator.OpenItems(sim::Kind::Event))
                revokedUnderAWaiter += event.eventType == GenTL::EVENT_NEW_BUFFER && event.waiters > 0;
        }
        // The thread waits for the first frame by the time the last step fails.
        if (call.function != Function::DSStartAcquisition || refused.exchange(true))
            return GenTL::GC_ERR_SUCCESS;
        // Holds the failing start until the handler's thread is waiting. Otherwise the start could
        // fail before there was a waiter to catch.
        EXPECT_TRUE(simulator.WaitForWaiter(kMono, GenTL::EVENT_NEW_BUFFER));
        return GenTL::GC_ERR_IO;
    });

    EXPECT_THAT([&] { camera.stream->StartGrab(); }, FailsWithStatus(GenTL::GC_ERR_IO));
    // Without a single revocation the next check would pass and prove nothing.
    EXPECT_GT(revoked, 0u);
    EXPECT_EQ(revokedUnderAWaiter, 0u);
    EXPECT_THAT(simulator.OpenItems(sim::Kind::Buffer), IsEmpty());

    camera.Start();
    Trigger();
    EXPECT_TRUE(handler.WaitForCalls(1));
}

using Overtaken = Api;

TEST_F(Overtaken, FlushFailsAsOnAClosedStreamWhenItMeetsAClose)
{
    OpenedCamera camera = Open();
    const auto gate = simulator.HoldNext(Function::DSClose);
    auto closer = InBackground([&] { camera.stream->Close(); });
    ASSERT_TRUE(gate->WaitUntilReached());

    auto flush = std::async(std::launch::async, [&] { return FailureOf([&] { camera.stream->FlushQueue(); }); });
    // Records whether the flush ended while the close was still held, and leaves the check until
    // after the release. Reading the result first would hang the test if the flush were waiting
    // for the close.
    const bool answered = flush.wait_for(std::chrono::milliseconds(kPatienceMs)) == std::future_status::ready;
    gate->Release();
    EXPECT_TRUE(answered);
    EXPECT_EQ(flush.get(), "-6 {DataStream object has been closed}");
    EXPECT_EQ(closer.get(), 0);
}

TEST_F(Overtaken, OpenOfACameraThatLeftTheProducersListSinceTheSearchFindsNoCamera)
{
    factory.Init();
    Discover();
    // One open fails as if the producer no longer knew the ID, which must come out as -3. The list
    // still serves the open that follows.
    simulator.FailNext(Function::IFOpenDevice, GenTL::GC_ERR_INVALID_ID);
    EXPECT_EQ(FailureOf([&] { factory.OpenDeviceBySN(kMono, QV_ACCESS_EXCLUSIVE); }), "-3 {Not found device}");
    EXPECT_NO_THROW(OpenedCamera camera(kMono));
}

} // namespace
