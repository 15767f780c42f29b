/*
 * Checks locks, events and threads by what concurrent bodies leave in the test's variables.
 * Threads are created suspended, so a test can finish its setup before Resume lets the body run. A
 * body that captures locals by reference must be waited for, through an event or the thread's
 * destruction, before the test returns.
 */
#include "tests/os/Fixtures.h"

namespace
{

std::unique_ptr<os::CThread> Suspended(std::function<void()> body)
{
    return os::CThread::CreateSuspended(std::move(body), os::ThreadPriority::Normal);
}

TEST(OsThreads, CriticalSectionIsRecursiveAndExcludesOtherThreads)
{
    constexpr int kRounds = 20'000;
    os::CCriticalSection section;
    int count = 0;
    const auto countUp = [&] {
        for (int round = 0; round < kRounds; ++round)
        {
            // Releasing the inner lock must leave the outer one held. The count is read before
            // that release and written after it, so an early unlock shows as lost additions.
            const os::CScopedLock outer(section);
            const int before = count;
            {
                const os::CScopedLock inner(section);
            }
            count = before + 1;
        }
    };
    auto other = Suspended(countUp);
    other->Resume();
    countUp();
    // Destruction waits for the resumed thread, so the count is final: 2 * 20,000 = 40,000.
    other.reset();
    EXPECT_EQ(count, 2 * kRounds);
}

TEST(OsThreads, EventKeepsOneSignalUntilAWaitTakesIt)
{
    os::CEvent event;
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(1));
}

TEST(OsThreads, ThreadRunsOnlyOnceResumedAndUnderTheIdItWasGiven)
{
    os::CEvent started;
    os::CEvent mayEnd;
    uint32_t ownId = 0;
    const auto thread = Suspended([&] {
        ownId = os::CurrentThreadId();
        started.Set();
        mayEnd.Wait(kPatienceMs);
    });
    EXPECT_FALSE(started.Wait(20));

    thread->Resume();
    ASSERT_TRUE(started.Wait(kPatienceMs));
    EXPECT_EQ(ownId, thread->GetId());
    EXPECT_THAT(ownId, testing::AllOf(testing::Ne(0U), testing::Ne(os::CurrentThreadId())));
    EXPECT_FALSE(thread->Wait(1));

    mayEnd.Set();
    EXPECT_TRUE(thread->Wait(kPatienceMs));
    EXPECT_TRUE(thread->Wait(0)) << "the end is no signal that a wait uses up";

    EXPECT_NE(Suspended([] {})->GetId(), ownId);
}

TEST(OsThreads, DestructionWaitsForAResumedBodyAndSkipsASuspendedOne)
{
    for (const bool resume : {false, true})
    {
        bool ran = false;
        auto thread = os::CThread::CreateSuspended([&] { ran = true; }, os::ThreadPriority::TimeCritical);
        if (resume)
            thread->Resume();
        thread.reset();
        EXPECT_EQ(ran, resume);
    }
}

TEST(OsThreads, BodyMayDestroyItsOwnThread)
{
    os::CEvent resumed;
    // Shared, so that the body's copy keeps the event alive while Set is still returning and the
    // test already ends.
    const auto destroyed = std::make_shared<os::CEvent>();
    std::unique_ptr<os::CThread> thread;
    thread = Suspended([&, destroyed] {
        // Holds the body back until Resume has returned, as the reset would otherwise destroy the
        // object during that call.
        resumed.Wait(kPatienceMs);
        thread.reset();
        destroyed->Set();
    });
    thread->Resume();
    resumed.Set();
    EXPECT_TRUE(destroyed->Wait(kPatienceMs));
}

} // namespace
