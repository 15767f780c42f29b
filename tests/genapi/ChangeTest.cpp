// Caches, invalidation, callbacks and events.
#include "tests/genapi/NodeMapFixture.h"
#include "tests/support/AllocationCounter.h"

#include <thread>

namespace
{
using namespace GenApi;
using namespace GenICam;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

/// A feature over a register of its own.
std::string Feature(const std::string& name, int64_t address, const std::string& more = "",
                    const std::string& ofRegister = "")
{
    // For "A" at 0 this gives an Integer A whose pValue is AReg, and an IntReg AReg at address 0.
    // The caller chooses which of the two gets the extra tags, and so where a link starts.
    return Node("Integer", name, Tag("pValue", name + "Reg") + more) +
           Node("IntReg", name + "Reg", At(address) + ofRegister);
}

TEST(Cache, FollowsCachable)
{
    // The number is what two GetValue calls cost in reads after a write: WriteThrough keeps the
    // written 5, WriteAround drops it and fetches it once, and NoCache fetches it both times.
    for (const auto& [mode, reads] : {std::pair{"WriteThrough", 0}, {"WriteAround", 1}, {"NoCache", 2}})
    {
        SCOPED_TRACE(mode);
        CTestMap map(Feature("A", 0, "", Tag("Cachable", mode)));
        map.Int("A").SetValue(5);
        EXPECT_EQ(map.Int("A").GetValue() + map.Int("A").GetValue(), 10);
        EXPECT_EQ(map.port.reads, reads);

        map.port.Poke(0, 6);
        // Poke changes the memory without telling the node map. This read passes over the cache
        // and also refreshes it, or a cached A would still show 5 below.
        EXPECT_EQ(map.Int("AReg").GetValue(false, true), 6);
        EXPECT_EQ(map.Int("A").GetValue(), 6);
    }
}

TEST(Cache, WhatRestsOnAnUncachedRegisterIsNotRemembered)
{
    CTestMap map(Feature("Busy", 0, "", Tag("Cachable", "NoCache")) + Held("A", 0, Tag("pIsLocked", "Busy")) +
                 Node("IntSwissKnife", "Twice", Variable("B", "Busy") + Formula("2 * B")) +
                 Node("IntSwissKnife", "Sum", Variable("B", "Busy") + Variable("T", "Twice") + Formula("B + T")));
    EXPECT_EQ(map.Mode("A"), RW);
    EXPECT_EQ(map.Int("Sum").GetValue(), 0);
    // Nothing announces this change, so a formula result remembered from the first read would
    // still be 0 instead of 2 * 1 = 2.
    map.port.Poke(0, 1);
    EXPECT_EQ(map.Mode("A"), RO);
    EXPECT_EQ(map.Int("Twice").GetValue(), 2);
}

TEST(Cache, AReadFromItAllocatesNothing)
{
    const CTestMap map(Feature("A", 0) + Held("B", 0));
    IInteger& integer = map.Int("A");
    integer.GetValue();
    // A write to an unrelated node must not empty the cache of A: its three reads cost one access
    // to the port.
    map.Int("B").SetValue(1);

    const uint64_t before = AllocationsOfThisThread();
    integer.GetValue();
    integer.GetValue();
    EXPECT_EQ(AllocationsOfThisThread(), before);
    EXPECT_EQ(map.port.reads, 1);
}

TEST(Invalidation, ReachesEveryDependentOnceAndNothingElse)
{
    // Writing A makes the device change the word at 4, which B shows.
    const auto invalidator = [](const char* name) { return Tag("pInvalidator", name); };
    // Each case links A to B in another way. In the address case B lies at 0 while A is 0, and
    // moves to 4 when A becomes 1. In the last case both are entries of the same eight bytes, B
    // being the word at 4.
    const std::pair<const char*, std::string> cases[] = {
        {"register by register", Feature("A", 0) + Feature("B", 4, "", invalidator("AReg"))},
        {"feature by feature", Feature("A", 0) + Feature("B", 4, invalidator("A"))},
        {"in a cycle", Feature("A", 0, "", invalidator("BReg")) + Feature("B", 4, "", invalidator("AReg"))},
        {"through a third", Feature("A", 0) + Feature("C", 12, invalidator("A")) + Feature("B", 4, invalidator("C"))},
        {"selector", Feature("A", 0, Tag("pSelected", "B")) + Feature("B", 4)},
        {"address", Feature("A", 0) + Feature("B", 0, "", Tag("pIndex", "A"))},
        {"entries of one register",
         Tag("StructReg", At(0, 8) + Tag("Cachable", "WriteAround") + Node("StructEntry", "A", Tag("Bit", 0)) +
                              Node("StructEntry", "C", Tag("Bit", 1)) +
                              Node("StructEntry", "B", Tag("LSB", 32) + Tag("MSB", 63)))},
    };
    for (const auto& [what, nodes] : cases)
    {
        SCOPED_TRACE(what);
        CTestMap map(nodes + Feature("Unrelated", 8));
        map.port.afterWrite = [&](int64_t) { map.port.Poke(4, 99); };
        EXPECT_EQ(map.Int("B").GetValue() + map.Int("Unrelated").GetValue(), 0);
        map.Watch({"A", "B", "Unrelated"});

        map.Int("A").SetValue(1);
        EXPECT_THAT(map.fired, UnorderedElementsAre("A", "B"));
        EXPECT_EQ(map.Int("B").GetValue(), 99);
        const int reads = map.port.reads;
        map.Int("Unrelated").GetValue();
        EXPECT_EQ(map.port.reads, reads);
    }
}

TEST(Invalidation, ASelectorAlsoChangesRangeAndAvailability)
{
    CTestMap map(Feature("Selector", 0, Tag("pSelected", "A")) + Feature("Top", 8) + Feature("There", 12) +
                 Feature("A", 4, Tag("pMax", "Top") + Tag("pIsLocked", "There")));
    EXPECT_EQ(map.Int("A").GetMax(), 0);
    EXPECT_EQ(map.Mode("A"), RW);
    map.port.Poke(8, 50);
    map.port.Poke(12, 1);
    // The pokes went unnoticed. This write has to reach Top and There behind A as well, or their
    // old zeros would still decide the range and the lock.
    map.Int("Selector").SetValue(1);
    EXPECT_EQ(map.Int("A").GetMax(), 50);
    EXPECT_EQ(map.Mode("A"), RO);
}

TEST(Invalidation, RegistersThatOverlapNeedNoLink)
{
    const CTestMap map(Node("MaskedIntReg", "Low", At(0) + Tag("Bit", 0)) + Node("IntReg", "Byte", At(2, 1)));
    map.Int("Low").GetValue();
    map.Int("Byte").SetValue(7);
    // Setting one bit means writing the whole word back. From a word cached before Byte was
    // written, that would put a 0 over the 7 at address 2; 0x070001 shows that both survive.
    map.Int("Low").SetValue(1);
    EXPECT_EQ(map.port.Peek(0), 0x070001U);
}

TEST(Invalidation, AFailedWritePassesThroughAndLeavesNothingStale)
{
    CTestMap map(Feature("A", 0) + Feature("B", 4, Tag("pInvalidator", "A")));
    EXPECT_EQ(map.Int("A").GetValue() + map.Int("B").GetValue(), 0);
    map.Watch({"A"});
    map.port.afterWrite = [&](int64_t) {
        // The device has already taken the 1 when this throws, so after the failure the old values
        // are wrong for A as well as for B.
        map.port.Poke(4, 2);
        throw DeviceLost();
    };
    EXPECT_THROW(map.Int("A").SetValue(1), DeviceLost);
    EXPECT_THAT(map.fired, IsEmpty());
    EXPECT_EQ(map.Int("A").GetValue(), 1);
    EXPECT_EQ(map.Int("B").GetValue(), 2);
}

TEST(Callback, FiresOnceAfterTheWholeWriteAndMayWriteItself)
{
    CTestMap map(Node("Integer", "Both", Tag("pValue", "A") + Tag("pValueCopy", "B")) + Feature("A", 0) +
                 Feature("B", 4) + Held("Echo", 0) +
                 Node("IntSwissKnife", "Sum", Variable("A", "A") + Variable("B", "B") + Formula("A + B")));
    // Sum is 3 + 3 = 6 only if B is written before this callback runs; right after A alone it
    // would be 3. The nested write fires Echo before the outer round gets to Sum.
    map.Get("A").RegisterCallback([&](INode*) { map.Int("Echo").SetValue(map.Int("Sum").GetValue()); });
    map.Watch({"Sum", "Echo"});
    map.Int("Both").SetValue(3);
    EXPECT_THAT(map.fired, ElementsAre("Echo", "Sum"));
    EXPECT_EQ(map.Int("Echo").GetValue(), 6);
}

TEST(Callback, MayDeregisterItselfAndOthersAndRegisterNewOnes)
{
    CTestMap map(Held("A", 0));
    CallbackHandleType first = 0;
    CallbackHandleType second = 0;
    auto captured = std::make_shared<std::string>("first");
    const std::weak_ptr<std::string> alive = captured;
    // Deregistering itself must not destroy the callable while it runs, since the captured name is
    // still read afterwards. The watch added here is first called for the next write, and the
    // second callback is gone before its turn.
    first = map.Get("A").RegisterCallback([&, name = std::move(captured)](INode*) {
        Deregister(first);
        Deregister(second);
        map.Watch({"A"});
        map.fired.push_back(*name);
    });
    second = map.Get("A").RegisterCallback([&](INode*) { map.fired.emplace_back("second"); });

    map.Int("A").SetValue(1);
    EXPECT_TRUE(alive.expired());
    map.Int("A").SetValue(2);
    EXPECT_THAT(map.fired, ElementsAre("first", "A"));
}

TEST(Callback, MaySuspendTheLockForAnotherThread)
{
    CTestMap map(Held("A", 0) + Held("B", 0));
    CLock& lock = map.ref._Ptr->GetLock();
    map.Get("A").RegisterCallback([&](INode*) {
        // The depth is 2 because the outer AutoLock and SetValue each hold the lock once. Unless
        // both are given up, the other thread waits for the lock while this one waits in join.
        const unsigned depth = lock.Suspend();
        EXPECT_EQ(depth, 2U);
        std::thread([&] { map.Int("B").SetValue(1); }).join();
        lock.Resume(depth);
    });
    map.Watch({"A", "B"});
    {
        const AutoLock outer(lock);
        map.Int("A").SetValue(1);
    }
    EXPECT_THAT(map.fired, ElementsAre("B", "A"));
    EXPECT_EQ(lock.Suspend(), 0U);
}

TEST(Lock, KeepsTheFieldsOfOneRegisterApartAcrossThreads)
{
    const CTestMap map(Tag("StructReg", At(0) + Node("StructEntry", "A", Tag("LSB", 0) + Tag("MSB", 15)) +
                                            Node("StructEntry", "B", Tag("LSB", 16) + Tag("MSB", 31))));
    // Each thread changes a field of its own, so no increment is lost as long as reading, changing
    // and writing back the shared register is one step under the lock.
    const auto count = [&](const char* name) {
        for (int i = 0; i < 2000; ++i)
        {
            const CallbackHandleType handle = map.Get(name).RegisterCallback([](INode*) {});
            map.Int(name).SetValue(map.Int(name).GetValue() + 1);
            Deregister(handle);
        }
    };
    std::thread other(count, "A");
    count("B");
    other.join();
    EXPECT_EQ(map.port.Peek(0), 2000U << 16 | 2000U);
}

TEST(Lock, GuardsTheUnitOfAFloatThatIsBeingWritten)
{
    // Without a unit of its own, a float asks the operand that a write of its value replaces.
    const CTestMap map(Node("Float", "Plain", Tag("Value", 0)));
    std::thread writer([&] {
        for (int i = 0; i < 1000; ++i)
            map.Float("Plain").SetValue(i);
    });
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(map.Float("Plain").GetUnit(), "");
    writer.join();
}

TEST(Event, ReachesTheNodesOfItsPortWhileTheAdapterIsAttached)
{
    // The IDs are hexadecimal and their case does not matter: 900a and 900A both match 0x900A.
    CTestMap map(Node("Port", "End", Tag("EventID", "900a")) + Node("Port", "Start", Tag("EventID", "9001")) +
                 Feature("Frame", 2, "", Tag("pPort", "End") + Tag("Length", 2)) +
                 Feature("Other", 0, "", Tag("pPort", "Start")) + Feature("Count", 0, Tag("EventID", "900A")));
    map.Watch({"Frame", "Other", "Count"});
    EXPECT_EQ(map.Mode("Frame"), NA);
    EXPECT_EQ(map.Int("Count").GetValue(), 0);
    // Count keeps its cached 0 until an event with its ID drops it; the 1 read after the loop
    // shows that.
    map.port.Poke(0, 1);

    CEventAdapterGeneric adapter;
    adapter.AttachNodeMap(map.ref._Ptr);
    for (const uint8_t frame : {uint8_t{7}, uint8_t{8}})
    {
        // The vector is gone at the end of this statement, so the later read of Frame has to come
        // from a copy of the message. Frame takes bytes 2 and 3, which give 7 and then 8.
        adapter.DeliverMessage(std::vector<uint8_t>{0, 0, frame, 0}.data(), 4, 0x900A);
        adapter.DeliverMessage(nullptr, 0, 0x1234);
        EXPECT_THAT(std::exchange(map.fired, {}), UnorderedElementsAre("Frame", "Count"));
        EXPECT_EQ(map.Int("Frame").GetValue(), frame);
    }
    EXPECT_EQ(map.Int("Count").GetValue(), 1);
    EXPECT_EQ(map.Mode("Frame"), RO);
    EXPECT_EQ(map.Mode("Other"), NA);

    const uint8_t tooShort[3] = {};
    // Frame needs bytes 2 and 3, and this message ends after byte 2.
    adapter.DeliverMessage(tooShort, sizeof tooShort, 0x900A);
    EXPECT_THROW(map.Int("Frame").GetValue(), AccessException);
    adapter.DetachNodeMap();
    EXPECT_EQ(map.Mode("Frame"), NA);
}
} // namespace
