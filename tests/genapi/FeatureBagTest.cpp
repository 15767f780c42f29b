/*
 * Stores the settings of small node maps as text with one line for each feature, loads such texts
 * and checks values, selectors and reported errors. StoreBag and LoadBag carry each round trip,
 * often into a second map built from the same description, so that a value can only have come from
 * the text. Both move selectors to reach the features behind them, so the tests also check that
 * these end where they should. Hooks on the port play a device that changes its own registers or
 * fails in the middle of the work.
 */
#include "tests/genapi/NodeMapFixture.h"

namespace
{
using namespace GenApi;
using Exercise::LoadBag;
using Exercise::StoreBag;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

std::string Streamable()
{
    return Tag("Streamable", "Yes");
}

// The lines with which a stored text begins, needed where a test compares the whole text. Loading
// does not insist on them: some tests below pass bare feature lines.
std::string Header()
{
    return "# {05D8C294-F295-4dfb-9D01-096BD04049F4}\n# GenApi persistence file (version 3.0.0)\n# Device\n";
}

/// Cell lies at 0x1000 + 0x800 * Table + 4 * Index; the third table is absent.
std::string Tables(int64_t lastIndex)
{
    // The enumeration selects the index, and the index selects the cell, so two selectors have to
    // be set before a cell is reached. Table starts at 1, which is Green; with Index 17 the cell
    // lies at 0x1000 + 0x800 + 0x44 = 0x1844. Blue is unavailable because No holds 0. Index lives
    // in a register at 0 and Table in the map alone, so only moves of Index reach the port.
    return Held("No", 0) +
           Node("IntReg", "Cell",
                Streamable() + At(0x1000) + R"(<pIndex Offset="0x800">Table</pIndex>)" + Tag("pIndex", "Index")) +
           Node("IntReg", "IndexReg", At(0, 8)) +
           Node("Integer", "Index", Tag("pValue", "IndexReg") + Tag("Max", lastIndex) + Tag("pSelected", "Cell")) +
           Node("Enumeration", "Table",
                Entry("Red", 0) + Entry("Green", 1) + Entry("Blue", 2, Tag("pIsAvailable", "No")) + Tag("Value", 1) +
                    Tag("pSelected", "Index"));
}

TEST(FeatureBag, StoresOnlyStreamableFeaturesThatCanBeReadAndWritten)
{
    // Plain holds 1 and plays three parts: it is not streamable itself, it locks Locked, and it
    // makes Mode read as On. Blind can only be written and Reset is a command, so Kept and Mode
    // are all that is left.
    const CTestMap map(Held("Kept", -5, Streamable()) + Held("Plain", 1) +
                       Held("Locked", 1, Streamable() + Tag("pIsLocked", "Plain")) +
                       Node("IntReg", "Blind", Streamable() + At(0) + Tag("AccessMode", "WO")) +
                       Node("Command", "Reset", Streamable() + Tag("pValue", "Plain")) +
                       Node("Enumeration", "Mode", Streamable() + Entry("On", 1) + Tag("pValue", "Plain")));
    EXPECT_EQ(StoreBag(map.ref), Header() + "Kept\t-5\nMode\tOn\n");
    EXPECT_EQ(CFeatureBag().StoreToBag(map.ref._Ptr, 1), 1);
}

TEST(FeatureBag, ValuesSurviveExactlyAlsoWithCrLf)
{
    // The start values differ from those in the cases, so a value that was not loaded is noticed.
    // Among the cases are doubles that need 17 digits, the least positive double, a negative zero,
    // a string that contains what looks like a line for I, and one that already contains the text
    // of an escape.
    const std::string nodes = Node("Float", "F", Streamable() + Tag("Value", 9)) + Held("I", 9, Streamable()) +
                              Node("String", "S", Streamable() + Tag("Value", "old")) +
                              Node("Boolean", "B", Streamable() + Tag("Value", "false")) +
                              Node("Register", "R", Streamable() + At(0, 3));
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"F", "0.30000000000000004"}, {"F", "-1.7976931348623157e+308"}, {"F", "5e-324"}, {"F", "-0"},
        {"I", "-9223372036854775808"}, {"B", "1"}, {"R", "0x00FF1A"},
        {"S", ""}, {"S", "  two\twords "}, {"S", "a</b>"}, {"S", "one\r\nI\t3\r"}, {"S", "C:\\x41\\\n"}, {"S", "# \xC2\xB5"},
        {"S", "\\x0A\\\\x0D\\x5C"},
    };
    // clang-format on
    for (const auto& [name, value] : cases)
    {
        const CTestMap source(nodes);
        source.Set(name, value);
        std::string text;
        // Changes the line ends of the whole text, as a transfer between systems may do. Line ends
        // inside a value survive this only because they were escaped before.
        for (const char c : StoreBag(source.ref))
            text += c == '\n' ? "\r\n" : std::string(1, c);

        const CTestMap target(nodes);
        EXPECT_THAT(LoadBag(target.ref, text), IsEmpty()) << value;
        EXPECT_EQ(target.Text(name), value);
    }
}

TEST(FeatureBag, OnlyLineEndsAndWhatReadsAsAnEscapeAreEscaped)
{
    const CTestMap map(Node("String", "S", Streamable() + Tag("Value", "old")));
    map.Set("S", "a</b> C:\\x41\\x64\t\x01 \r\n \\x0A");
    // A carriage return becomes \x0D and a line feed \x0A. The backslash of a literal \x0A becomes
    // \x5C, or loading would turn it into a line feed. \x41 and \x64 are no escapes to the reader
    // and stay, as do the tab and the control character.
    EXPECT_EQ(StoreBag(map.ref), Header() + "S\ta</b> C:\\x41\\x64\t\x01 \\x0D\\x0A \\x5Cx0A\n");
}

TEST(FeatureBag, CoversNestedSelectorsAndLeavesThemAsTheyWere)
{
    CTestMap source(Tables(299));
    // Each word holds its own address, so a value that lands in the wrong cell shows.
    for (uint32_t address = 0x1000; address < 0x2800; address += 4)
        source.port.Poke(address, address);
    source.Set("Index", "17");
    const std::string text = StoreBag(source.ref);

    CTestMap target(Tables(299));
    // Moves the target away from Green, so that the selector it ends with must come from the text.
    target.Set("Table", "Red");
    EXPECT_THAT(LoadBag(target.ref, text), IsEmpty());
    for (const CTestMap* map : {&source, &target})
        EXPECT_EQ(map->Text("Table") + map->Text("Index"), "Green17");
    // Red and Green lie below 0x2000 and have 300 cells of 4 bytes each, so offsets below 1200 are
    // filled. The gaps between them and the absent third table must stay 0. ASSERT ends the loop
    // at the first wrong word of 1536.
    for (uint32_t address = 0x1000; address < 0x2800; address += 4)
        ASSERT_EQ(target.port.Peek(address), address < 0x2000 && address % 0x800 < 4 * 300 ? address : 0);
}

TEST(FeatureBag, RestoresASelectorThatTheDeviceMovesWithTheOneAboveIt)
{
    CTestMap map(Node("MaskedIntReg", "Table", At(0) + Tag("Bit", 0) + Tag("pSelected", "Index")) +
                 Node("MaskedIntReg", "Index", At(4) + Tag("LSB", 0) + Tag("MSB", 1) + Tag("pSelected", "Cell")) +
                 Held("Cell", 0, Streamable()));
    map.port.Poke(4, 3);
    // The device sets Index to 0 whenever Table is written. Index can therefore only get back its
    // 3 if it is restored after Table; the opposite order would leave 0.
    map.port.afterWrite = [&](int64_t address) {
        if (address == 0)
            map.port.Poke(4, 0);
    };
    const std::string text = StoreBag(map.ref);
    EXPECT_EQ(map.port.Peek(4), 3U);
    EXPECT_THAT(LoadBag(map.ref, text), IsEmpty());
    EXPECT_EQ(map.port.Peek(4), 3U);
}

TEST(FeatureBag, LeavesASelectorWithoutARealRangeWhereItStands)
{
    // An index up to the greatest int64_t cannot be walked through. Only the cell at the current
    // index 5 is stored for each table, and no write to the register of Index takes place.
    CTestMap map(Tables(std::numeric_limits<int64_t>::max()));
    map.port.Poke(0, 5);
    EXPECT_THAT(StoreBag(map.ref), HasSubstr("Table\tRed\nIndex\t5\nCell\t0\n"));
    EXPECT_EQ(map.port.writes, 0);
}

TEST(FeatureBag, LetsThePortsExceptionThroughAndRestoresTheSelectors)
{
    CTestMap map(Tables(3));
    map.Set("Index", "1");
    const std::string text = StoreBag(map.ref);

    // Even one that looks like the node map's own.
    map.port.beforeRead = [](int64_t address) {
        // This is the cell of Red at Index 2, so the failure comes when both selectors have left
        // Green and 1.
        if (address == 0x1008)
            throw GenICam::RuntimeException("lost");
    };
    EXPECT_THROW(StoreBag(map.ref), GenICam::RuntimeException);
    EXPECT_EQ(map.Text("Table"), "Green");
    EXPECT_EQ(map.port.Peek(0), 1U);

    // LoadBag passes a list for errors, yet a lost device must not end up there as the error of
    // one feature.
    map.port.afterWrite = [](int64_t) { throw DeviceLost(); };
    EXPECT_THROW(LoadBag(map.ref, text), DeviceLost);
}

TEST(FeatureBag, RestoresFeaturesThatDependOnEachOtherInAnyOrder)
{
    // Each side may take what the other leaves of 640, so the order in which the two are set
    // matters. The invalidator makes the map forget a side's cached register when Binning is
    // written, since the device changes it then.
    const auto side = [](const std::string& name, const std::string& other, int64_t address) {
        return Node("Integer", name, Tag("pValue", name + "Reg") + Tag("pMax", name + "Max")) +
               Node("IntReg", name + "Reg", At(address) + Tag("pInvalidator", "Binning")) +
               Node("IntSwissKnife", name + "Max", Variable("OTHER", other + "Reg") + Formula("640 - OTHER"));
    };
    // Sorted, as std::next_permutation reaches all six orders only from the first one.
    std::vector<std::string> lines = {"Binning\t2\n", "OffsetX\t40\n", "Width\t600\n"};
    do
    {
        for (const uint32_t width : {100U, 640U})
        {
            CTestMap map(side("Width", "OffsetX", 0) + side("OffsetX", "Width", 4) + Node("IntReg", "Binning", At(8)));
            // From 100 and 540, Width can become 600 only after OffsetX has gone down to 40. From
            // 640 and 0 it is the reverse: OffsetX can become 40 only after Width has gone down.
            // No fixed order of the two serves both starts.
            map.port.Poke(0, width);
            map.port.Poke(4, 640 - width);
            // Binning takes 10 from Width, so a Width applied earlier drops to 590 and has to be
            // applied again.
            map.port.afterWrite = [&](int64_t address) {
                if (address == 8)
                    map.port.Poke(0, map.port.Peek(0) - 10);
            };
            const std::string text = lines[0] + lines[1] + lines[2];
            EXPECT_THAT(LoadBag(map.ref, text), IsEmpty()) << text;
            EXPECT_EQ(map.Text("Width") + '+' + map.Text("OffsetX"), "600+40") << text;
        }
    } while (std::next_permutation(lines.begin(), lines.end()));
}

TEST(FeatureBag, ReportsEachFeatureThatItCannotApplyOnceAndAppliesTheRest)
{
    const CTestMap map(Tables(3) + Held("Fixed", 1, Tag("ImposedAccessMode", "RO")) + Held("Small", 1, Tag("Max", 9)) +
                       Held("Fine", 1) + Node("Command", "Reset", Tag("pValue", "IndexReg")));
    // Small fails twice, by exceeding 9 and by being no number, but is reported once. Blue is
    // unavailable, so Table stays at Green and Cell fails with it. The empty line is skipped, and
    // Fine is accepted with spaces in front and a space for the tab.
    EXPECT_THAT(LoadBag(map.ref, "Unknown\t1\nFixed\t1\nSmall\t10\nSmall\tten\nReset\t1\n"
                                 "Table\tBlue\nCell\t7\n\n  Fine 2"),
                ElementsAre(HasSubstr("Unknown"), HasSubstr("Fixed"), HasSubstr("Small"), HasSubstr("Reset"),
                            HasSubstr("Table"), HasSubstr("Cell")));
    EXPECT_EQ(map.port.writes, 0) << "the cell of another table must not get the value";
    EXPECT_EQ(map.Text("Small") + map.Text("Fine"), "12");
}

TEST(FeatureBag, RestoresASinglePrecisionFloatAtTheEndOfItsRange)
{
    const CTestMap map(Node("Float", "F", Streamable() + Tag("pValue", "R") + Tag("Max", "0.1")) +
                       Node("FloatReg", "R", At(0)));
    // The nearest float to 0.1 is about 0.1000000015, so the register reads back slightly more
    // than Max allows. Loading must accept that stored value all the same.
    map.Float("F").SetValue(0.1);
    const std::string text = StoreBag(map.ref);
    map.Float("F").SetValue(0);
    EXPECT_THAT(LoadBag(map.ref, text), IsEmpty());
    EXPECT_EQ(map.Float("F").GetValue(), 0.1F);
}
} // namespace
