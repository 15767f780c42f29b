/*
 * Checks how a node map turns a description into access modes, register bytes, ranges and errors.
 * Each test builds its nodes from strings, loads them over a memory port, drives them through
 * their interfaces and compares the answers with the bytes in the port. Poke changes memory
 * without the node map knowing, which exposes stale cached values, and the port's counters show
 * whether an operation reached the device at all. Only the port named Device is connected at the
 * start, so registers on another port stay out of reach until a test connects it.
 */
#include "tests/genapi/NodeMapFixture.h"

namespace
{
using namespace GenApi;
using namespace GenICam;

TEST(Access, CombinesConditionsImposedModeAndTarget)
{
    // Chunk is never connected here, so InChunk cannot be read, and Nowhere fails one step later
    // because its address comes from InChunk.
    const std::string others = Held("Yes", 1) + Held("No", 0) + Node("Port", "Chunk", Tag("ChunkID", "a5")) +
                               Node("IntReg", "InChunk", At(0) + Tag("pPort", "Chunk")) +
                               Node("IntReg", "Nowhere", At(0) + Tag("pAddress", "InChunk")) +
                               Held("Gone", 1, Tag("pIsAvailable", "No")) +
                               Held("Blind", 1, Tag("ImposedAccessMode", "WO"));
    struct Case
    {
        std::string own, target;
        EAccessMode expected;
    };
    // The modes of node and target intersect: a lock takes writing away, so over a write-only
    // target nothing is left and the result is NA. NI wins over NA when both conditions fail, and
    // a condition that cannot be read counts as not available.
    const Case cases[] = {
        {Tag("pIsImplemented", "Yes") + Tag("pIsAvailable", "Yes") + Tag("pIsLocked", "No"), "", RW},
        {Tag("pIsImplemented", "No") + Tag("pIsAvailable", "No"), "", NI},
        {Tag("pIsAvailable", "No"), "", NA},
        {Tag("pIsAvailable", "InChunk"), "", NA},
        {Tag("pIsAvailable", "Nowhere"), "", NA},
        {Tag("pIsLocked", "Yes"), "", RO},
        {Tag("pIsLocked", "Yes"), Tag("AccessMode", "WO"), NA},
        {Tag("ImposedAccessMode", "WO"), "", WO},
        {Tag("ImposedAccessMode", "RW"), Tag("AccessMode", "RO"), RO},
        {Tag("ImposedAccessMode", "WO"), Tag("AccessMode", "RO"), NA},
        {"", Tag("pIsImplemented", "No"), NI},
        {"", Tag("pPort", "Chunk"), NA},
        // A register is out of reach when what tells its address or length cannot be read.
        {"", Tag("pAddress", "Yes") + Tag("pIndex", "No") + "<pIndex pOffset=\"Yes\">Yes</pIndex>", RW},
        {"", Tag("pAddress", "Gone"), NA},
        {"", Tag("pIndex", "Blind"), NA},
        {"", "<pIndex pOffset=\"Gone\">Yes</pIndex>", NA},
        {"", Tag("IntSwissKnife", Variable("G", "Gone") + Formula("G")), NA},
        {"", Tag("pLength", "Blind"), NA},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.own + " over " + c.target);
        const CTestMap map(others + Node("Integer", "A", c.own + Tag("pValue", "R")) +
                           Node("IntReg", "R", At(0) + c.target) +
                           Node("IntSwissKnife", "K", Variable("A", "A") + Formula("A")));
        EXPECT_EQ(map.Mode("A"), c.expected);
        // The formula reads A through its variable, so K is readable exactly when A is, and stays
        // read-only even where A is RW.
        EXPECT_EQ(map.Mode("K"), IsReadable(c.expected) ? RO : NA);
        if (!IsReadable(c.expected))
        {
            EXPECT_THROW(map.Int("A").GetValue(), AccessException);
        }
        if (!IsWritable(c.expected))
        {
            // With verification off the range is not checked, so the refusal rests on the access
            // mode alone.
            EXPECT_THROW(map.Int("A").SetValue(1, false), AccessException);
        }
    }
}

TEST(Register, ReadsAndWritesItsFieldAndKeepsTheOtherBits)
{
    const std::string big = Tag("Endianess", "BigEndian");
    const std::string isSigned = Tag("Sign", "Signed");
    struct Case
    {
        std::string elements;
        int64_t value, min, max;
        uint32_t afterWritingOne;
    };
    // Sign extension starts at the top bit of the field: bits 12 to 15 of 0x8432A1F0 hold 0xA,
    // which is -6 in four bits. Big-endian registers count bits from the most significant end, so
    // bit 31 is the lowest bit of 0xF0A13284, and setting it turns the last byte from 0x84 into
    // 0x85.
    const Case cases[] = {
        {"", 0x8432A1F0, 0, 0xFFFFFFFF, 1},
        {big, 0xF0A13284, 0, 0xFFFFFFFF, 0x01000000},
        {Tag("Length", 2) + isSigned, -0x5E10, -0x8000, 0x7FFF, 0x84320001},
        {Tag("LSB", 4) + Tag("MSB", 11), 0x1F, 0, 255, 0x8432A010},
        {Tag("LSB", 12) + Tag("MSB", 15) + isSigned, -6, -8, 7, 0x843211F0},
        {big + Tag("LSB", 11) + Tag("MSB", 4), 0x0A, 0, 255, 0x843211F0},
        {big + Tag("Bit", 31), 0, 0, 1, 0x8532A1F0},
        {Tag("Length", 8), 0x8432A1F0, 0, std::numeric_limits<int64_t>::max(), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.elements);
        CTestMap map(Node("MaskedIntReg", "A", At(8) + c.elements));
        // Memory from address 8 now holds F0 A1 32 84, which a big-endian register reads as
        // 0xF0A13284.
        map.port.Poke(8, 0x8432A1F0);
        EXPECT_EQ(map.Int("A").GetValue(), c.value);
        EXPECT_EQ(map.Int("A").GetMin(), c.min);
        EXPECT_EQ(map.Int("A").GetMax(), c.max);
        map.Int("A").SetValue(1);
        EXPECT_EQ(map.port.Peek(8), c.afterWritingOne);
    }
}

TEST(Register, AMaskedWriteKeepsWhatTheDeviceHasChangedSinceTheFieldWasCached)
{
    CTestMap map(Node("MaskedIntReg", "Status", At(0) + Tag("Cachable", "NoCache") + Tag("LSB", 0) + Tag("MSB", 7)) +
                 Node("MaskedIntReg", "Setting", At(0) + Tag("LSB", 8) + Tag("MSB", 15)));
    // Fills the cache with a word of zeros; merging the new field into that old word would wipe
    // the 0x55 poked next.
    map.Int("Setting").GetValue();
    map.port.Poke(0, 0x55);
    map.Int("Setting").SetValue(1);
    // Status is not cached, so this value comes from the port.
    EXPECT_EQ(map.Int("Status").GetValue(), 0x55);
}

TEST(Register, FieldsOfAWriteOnlyRegisterKeepEachOtherButNotACommand)
{
    const CTestMap map(Tag("StructReg", At(0) + Tag("AccessMode", "WO") + Node("StructEntry", "A", Tag("Bit", 0)) +
                                            Node("StructEntry", "B", Tag("Bit", 1)) +
                                            Node("StructEntry", "C", Tag("Bit", 2))) +
                       Node("Command", "Go", Tag("pValue", "C") + Tag("CommandValue", 1)));
    map.Int("A").SetValue(1);
    map.Get<ICommand>("Go").Execute();
    // Bit 0 from A and bit 2 from the command make 5; A's bit has to be remembered, as the
    // register cannot be read back.
    EXPECT_EQ(map.port.Peek(0), 5U);
    map.Int("B").SetValue(1);
    // A's bit 0 survives and B adds bit 1, but the command's bit 2 is gone; keeping it would send
    // the command again with a write to another field.
    EXPECT_EQ(map.port.Peek(0), 3U);
    EXPECT_EQ(map.port.reads, 0);
}

TEST(Register, LiesAtTheSumOfItsAddresses)
{
    const CTestMap map(Held("Base", 0x1000) + Held("Index", 3) + Held("Step", 0x100) +
                       Node("IntReg", "A",
                            At(0x20000) + Tag("Address", "0x40000") + Tag("pAddress", "Base") +
                                Node("IntSwissKnife", "Nested", Formula("0x80000")) + Tag("pIndex", "Index") +
                                R"(<pIndex Offset="0x10">Index</pIndex><pIndex pOffset="Step">Index</pIndex>)"));
    map.Int("A").SetValue(77);
    // The fixed and linked addresses add up to 0xE1000. An index without an offset steps by the
    // register length, 3 * 4 = 0xC, and the other two add 3 * 0x10 = 0x30 and 3 * 0x100 = 0x300.
    EXPECT_EQ(map.port.Peek(0xE133C), 77U);
}

TEST(Register, HoldsFloatsStringsAndBytes)
{
    CTestMap map(Node("FloatReg", "Single", At(0)) +
                 Node("FloatReg", "Double", At(0, 8) + Tag("Endianess", "BigEndian")) +
                 Node("StringReg", "Name", At(0)) + Node("String", "Alias", Tag("pValue", "Name")) +
                 Node("Register", "Bytes", At(0)) + Node("Port", "Swapped", Tag("SwapEndianess", "Yes")) +
                 Node("IntReg", "Turned", At(0) + Tag("pPort", "Swapped")));
    map.Float("Single").SetValue(1.5);
    EXPECT_EQ(map.port.Peek(0), 0x3FC00000U);
    // The largest single-precision value is about 3.4e38, so the register cannot hold this one
    // even with verification off.
    EXPECT_THROW(map.Float("Single").SetValue(1e39, false), OutOfRangeException);
    map.Float("Double").SetValue(-2);
    // Big-endian -2 is the byte C0 followed by seven zeros, so the first four bytes peek as 0xC0.
    EXPECT_EQ(map.port.Peek(0), 0xC0U);

    auto& text = map.Get<IString>("Alias");
    EXPECT_EQ(text.GetMaxLength(), 4);
    text.SetValue("abcd");
    EXPECT_THROW(text.SetValue("abcde"), OutOfRangeException);
    // Four characters fill the register with no room for a terminator, and the refused fifth has
    // left them alone.
    EXPECT_EQ(text.GetValue(), "abcd");
    text.SetValue("x");
    // A shorter text is padded with zeros, which clears what remained of abcd.
    EXPECT_EQ(map.Text("Bytes"), "0x78000000");

    uint8_t bytes[] = {'h', 'i', 0, 'z', 0};
    EXPECT_THROW(map.Get<IRegister>("Bytes").Set(bytes, 5), OutOfRangeException);
    EXPECT_THROW(map.Get<IRegister>("Bytes").Get(bytes, 3), OutOfRangeException);
    map.Get<IRegister>("Bytes").Set(bytes, 4);
    // The text ends at the first zero byte, so the z behind it is not part of it.
    EXPECT_EQ(text.GetValue(), "hi");
    map.ref._Connect(&map.port, "Swapped");
    // The bytes 68 69 00 7A would read as 0x7A006968 in little-endian order; the swapping port
    // turns them round.
    EXPECT_EQ(map.Int("Turned").GetValue(), 0x6869007A);
}

TEST(Integer, AVerifiedWriteKeepsToRangeAndIncrement)
{
    const CTestMap map(Node("Integer", "A", Tag("pValue", "R") + Tag("Min", 6) + Tag("pMax", "Top") + Tag("Inc", 4)) +
                       Held("Top", 1000) + Node("IntReg", "R", At(0, 1)));
    // Each value breaks one rule or more: 2 is below the minimum, 8 is off the steps 6, 10, 14
    // that count from the minimum, 1002 is above Top, and 258 suits all of these but not the
    // single byte of R.
    for (const int64_t value : {2, 8, 1002, 258})
        EXPECT_THROW(map.Int("A").SetValue(value), OutOfRangeException) << value;
    EXPECT_THROW(map.Set("A", "10.5"), InvalidArgumentException);
    EXPECT_EQ(map.port.writes, 0);

    map.Set("A", "0xA");
    EXPECT_EQ(map.port.Peek(0), 10U);
    // Without verification 3 is stored although it is below 6 and off the steps; a verified read
    // then rejects it.
    map.Int("A").SetValue(3, false);
    EXPECT_EQ(map.Int("A").GetValue(), 3);
    EXPECT_THROW(map.Int("A").GetValue(true), OutOfRangeException);
}

TEST(Integer, FollowsItsIndexAndFeedsItsCopies)
{
    const CTestMap map(
        Held("Index", 0) + Held("Linked", 20, Tag("Max", 25)) + Held("Copy", 0) + Held("No", 0) +
        Held("Absent", 0, Tag("pIsImplemented", "No")) +
        Node("Integer", "A",
             Tag("pIndex", "Index") + R"(<ValueIndexed Index="0">10</ValueIndexed>)" +
                 R"(<pValueIndexed Index="1">Linked</pValueIndexed>)" + Tag("ValueDefault", 30)) +
        Node("Integer", "Fan", Tag("pValueCopy", "Absent") + Tag("pValueCopy", "Copy") + Tag("pValue", "A")));
    // Index is 0, so 11 replaces the 10 held for that index and also goes to Copy, while the copy
    // that is not implemented is passed over without an error.
    map.Int("Fan").SetValue(11);
    EXPECT_EQ(map.Int("Copy").GetValue(), 11);
    // Index 9 has no entry and falls back to the default. Index 1 must come last, because the
    // maximum checked after the loop is that of Linked.
    for (const auto& [index, value] : {std::pair{9, 30}, {0, 11}, {1, 20}})
    {
        map.Int("Index").SetValue(index);
        EXPECT_EQ(map.Int("A").GetValue(), value);
    }
    EXPECT_EQ(map.Int("Fan").GetMax(), 25);
}

TEST(Integer, ACopyThatCannotHoldTheValueKeepsItFromEveryPart)
{
    // The main register comes first, and would hold the value that the byte it is copied to refuses.
    CTestMap map(Node("IntReg", "Main", At(0)) + Node("IntReg", "Small", At(4, 1)) +
                 Node("Integer", "Fan", Tag("pValue", "Main") + Tag("pValueCopy", "Small")) +
                 Node("Command", "Go", Tag("pValue", "Fan") + Tag("CommandValue", 256)));
    EXPECT_THROW(map.Int("Fan").SetValue(300), OutOfRangeException);
    EXPECT_THROW(map.Get<ICommand>("Go").Execute(), OutOfRangeException);
    // Both 300 and 256 fit Main but not one byte, so the copies have to be checked before the
    // first write goes out.
    EXPECT_EQ(map.port.writes, 0);
    map.Int("Fan").SetValue(200);
    EXPECT_EQ(map.port.Peek(0), 200U);
    EXPECT_EQ(map.port.Peek(4) & 0xFF, 200U);
}

TEST(Float, ALiteralBeyondTheDoublesBecomesTheNearestOne)
{
    // The minimum is the lowest double rounded to 15 digits, which lands just beyond it; it has to
    // become that double and not minus infinity.
    const CTestMap map(
        Node("Float", "F", Tag("Value", "1e-400") + Tag("Min", "-1.79769313486232E+308") + Tag("Max", "1e309")));
    EXPECT_EQ(map.Float("F").GetValue(), 0);
    EXPECT_EQ(map.Float("F").GetMin(), std::numeric_limits<double>::lowest());
    EXPECT_EQ(map.Float("F").GetMax(), std::numeric_limits<double>::max());
}

TEST(Float, InheritsUnitAndIncrementButGivesNoIncrementToAnInteger)
{
    const CTestMap map(Node("Float", "Base", Tag("Value", 1) + Tag("Inc", "0.5") + Tag("Unit", "dB")) +
                       Node("Float", "Over", Tag("pValue", "Base")) + Held("Whole", 2, Tag("Inc", 3)) +
                       Node("Float", "OverWhole", Tag("pValue", "Whole")) +
                       Node("Integer", "OverFloat", Tag("pValue", "Base")));
    EXPECT_EQ(map.Float("Over").GetInc(), 0.5);
    EXPECT_EQ(map.Float("Over").GetUnit(), "dB");
    EXPECT_EQ(map.Float("OverWhole").GetInc(), 3);
    // An increment of 0.5 means nothing to an integer, so the default of 1 applies instead.
    EXPECT_EQ(map.Int("OverFloat").GetInc(), 1);
}

TEST(Enumeration, AcceptsOnlyItsAvailableEntries)
{
    const CTestMap map(Held("No", 0) + Node("IntReg", "R", At(0)) + Node("Float", "Factor", Tag("pValue", "Mode")) +
                       Node("Enumeration", "Mode",
                            Entry("Old", 1, Tag("pIsImplemented", "No")) + Entry("Low", 1, Tag("NumericValue", "0.5")) +
                                Entry("H", 2, Tag("Symbolic", "High") + Tag("NumericValue", 8)) +
                                Entry("Later", 3, Tag("pIsAvailable", "No")) + Tag("pValue", "R")));
    auto& mode = map.Get<IEnumeration>("Mode");
    // The raw value can be read even though no entry has the value 0; only turning it into text
    // fails.
    EXPECT_EQ(mode.GetIntValue(), 0);
    EXPECT_THROW(mode.ToString(), RuntimeException);
    EXPECT_THROW(mode.SetIntValue(4), InvalidArgumentException);
    EXPECT_THROW(mode.FromString("Nothing"), InvalidArgumentException);
    // An entry that exists but cannot be used gives an access error, unlike the unknown value and
    // name above.
    EXPECT_THROW(mode.SetIntValue(3), AccessException);
    EXPECT_THROW(mode.FromString("Old"), AccessException);
    EXPECT_EQ(mode.GetEntryByName("Later")->GetValue(), 3);
    EXPECT_EQ(mode.GetEntryByName("Nothing"), nullptr);

    // Old and Low share the value 1, and Old is not implemented, so Low is the entry that counts.
    mode.SetIntValue(1);
    EXPECT_EQ(mode.ToString(), "Low");
    EXPECT_EQ(map.Float("Factor").GetValue(), 0.5);
    EXPECT_EQ(map.Float("Factor").GetMax(), 8);
    // No entry stands for 5, so the nearest is taken: 8 is 3 away and 0.5 is 4.5 away. The entry H
    // then answers with its symbolic name.
    map.Float("Factor").SetValue(5);
    EXPECT_EQ(mode.ToString(), "High");
}

TEST(Boolean, WritesItsOnAndOffValuesAndTakesNoOtherValueForTrue)
{
    CTestMap map(Node("Boolean", "B", Tag("pValue", "R") + Tag("OnValue", 0) + Tag("OffValue", 9)) +
                 Node("IntReg", "R", At(0)));
    auto& flag = map.Get<IBoolean>("B");
    // The register still holds 0, which is the on value here, so true does not depend on being
    // nonzero.
    EXPECT_TRUE(flag.GetValue(true));
    flag.SetValue(false);
    EXPECT_EQ(map.port.Peek(0), 9U);
    EXPECT_FALSE(flag.GetValue(true));

    map.port.Poke(0, 5);
    // The second argument bypasses the cache, which would otherwise still hold the 9. As 5 is
    // neither on nor off, it reads as false until verification is asked for.
    EXPECT_FALSE(flag.GetValue(false, true));
    EXPECT_EQ(flag.ToString(), "0");
    EXPECT_THROW(flag.GetValue(true), OutOfRangeException);
    EXPECT_THROW(flag.ToString(true), OutOfRangeException);
}

TEST(Command, WritesEveryTimeAndReportsTheDevicesError)
{
    CTestMap map(Node("Command", "Go", Tag("pError", "Error") + Tag("pValue", "R") + Tag("pCommandValue", "Key")) +
                 Held("Key", 42) + Node("IntReg", "R", At(0)) +
                 Node("Enumeration", "Error", Entry("None", 0) + Entry("Busy", 1) + Tag("Value", 0)));
    auto& go = map.Get<ICommand>("Go");
    go.Execute();
    go.Execute();
    // The second write carries the same 42, so a command must not be dropped because its value has
    // not changed.
    EXPECT_EQ(map.port.writes, 2);
    EXPECT_EQ(map.port.Peek(0), 42U);
    map.port.Poke(0, 0);
    // The 42 must not linger in the cache, or the node map would miss that the register was
    // cleared.
    EXPECT_EQ(map.Int("R").GetValue(), 0) << "the device has cleared the register";

    map.Set("Error", "Busy");
    // Watching starts only now, so the two earlier runs are not among the callbacks counted below.
    map.Watch({"Go"});
    EXPECT_THAT([&] { go.Execute(); }, testing::Throws<RuntimeException>(
                                           testing::Property(&RuntimeException::what, testing::HasSubstr("Busy"))));
    EXPECT_EQ(map.fired.size(), 1U) << "the write itself took place";
}
} // namespace
