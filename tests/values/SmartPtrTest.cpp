#include "tests/support/Failures.h"

#include <quovar/Quovar.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace
{

using Pointer = QVSmartPtr<ICommandFeature>;

struct IOtherBase
{
    virtual ~IOtherBase() = default;
};

struct CLink : ICommandFeature, IOtherBase
{
    explicit CLink(int& counter) : ended(counter) {}
    ~CLink() override { ++ended; }
    void Execute() override {}

    int& ended;
    Pointer next;
};

TEST(SmartPtr, TheLastReleaseEndsTheObject)
{
    int ended = 0;
    auto* const object = new CLink(ended);
    Pointer first(object);
    {
        Pointer copy = first;
        const Pointer& same = copy;
        copy = same;
        copy = first;
        EXPECT_EQ(*first.getUse(), 2);
        EXPECT_TRUE(copy == first);
        EXPECT_TRUE(copy == object);
        EXPECT_FALSE(copy == Pointer());
    }
    const Pointer& same = first;
    first = same;
    EXPECT_EQ(ended, 0);
    first = Pointer();
    EXPECT_EQ(ended, 1);
}

TEST(SmartPtr, TakesAPointerThatBelongsToTheReleasedObject)
{
    int ended = 0;
    auto* const head = new CLink(ended);
    auto* const tail = new CLink(ended);
    head->next = Pointer(tail);
    Pointer cursor(head);

    cursor = head->next;

    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(cursor == tail);
    EXPECT_EQ(*cursor.getUse(), 1);
}

TEST(SmartPtr, ANullPointerIsCountedAndThrowsOnAccess)
{
    Pointer null;
    const Pointer copy = null;
    EXPECT_TRUE(copy.IsNull());
    EXPECT_EQ(copy.getUse(), null.getUse());
    EXPECT_EQ(*null.getUse(), 2);
    EXPECT_TRUE(null == Pointer());

    EXPECT_THAT([&] { null->Execute(); }, FailsOnNullPointer());
    EXPECT_THAT([&] { (*null).Execute(); }, FailsOnNullPointer());
    EXPECT_THAT([&] { copy.operator->(); }, FailsOnNullPointer());
    EXPECT_THAT([&] { copy.operator*(); }, FailsOnNullPointer());
}

TEST(SmartPtr, ConvertsAcrossBasesAndGivesNullForAnotherType)
{
    int ended = 0;
    {
        Pointer command(new CLink(ended));
        const QVSmartPtr<IOtherBase> other = command;
        EXPECT_EQ(other.getUse(), command.getUse());
        EXPECT_TRUE(Pointer(other) == command);

        const QVSmartPtr<IBoolFeature> wrong = command;
        EXPECT_TRUE(wrong.IsNull());
        EXPECT_EQ(*wrong.getUse(), 1);
        EXPECT_EQ(*command.getUse(), 2);

        command = Pointer();
        EXPECT_EQ(ended, 0);
    }
    EXPECT_EQ(ended, 1);
}

TEST(SmartPtr, ThreadsShareAnObjectAndItsEndSeesTheirWork)
{
    constexpr int kRounds = 50000;
    struct CTally : ICommandFeature
    {
        explicit CTally(std::atomic<int>& sum) : total(sum) {}
        ~CTally() override
        {
            for (const int count : counts)
                total += count;
        }
        void Execute() override {}

        std::array<int, 4> counts{};
        std::atomic<int>& total;
    };

    std::atomic<int> total = 0;
    std::vector<std::thread> threads;
    {
        auto* const tally = new CTally(total);
        const Pointer shared(tally);
        for (int& count : tally->counts)
        {
            threads.emplace_back([shared, &count] {
                Pointer assigned;
                for (int round = 0; round < kRounds; ++round, ++count)
                    assigned = Pointer(shared);
            });
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(total, 4 * kRounds);
}

TEST(QuovarException, CopiesOutliveTheOriginal)
{
    auto original = std::make_unique<CQuovarException>(-1010, "a message too long to be stored in place");
    const CQuovarException copy = *original;
    CQuovarException assigned(QV_STATUS_TIMEOUT, "other");
    assigned = *original;
    original.reset();

    for (const CQuovarException* error : {&copy, &std::as_const(assigned)})
    {
        EXPECT_EQ(error->GetErrorCode(), -1010);
        EXPECT_STREQ(error->what(), "a message too long to be stored in place");
        EXPECT_STREQ(error->std::runtime_error::what(), error->what());
    }
}

} // namespace
