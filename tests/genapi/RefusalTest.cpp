/*
 * Checks how a refused write is judged from its message and from the declarations that the write
 * reaches. The first test provokes refusals in a live node map and passes each message to Judge
 * together with the way that CDeclarations finds in the same description. The others hand Judge
 * written messages, or look at the way itself, so they need no node map. A verdict depends on the
 * written node as well as the message, because a node named in the message counts only if it is on
 * that way.
 */
#include "tests/genapi/NodeMapFixture.h"
#include "tests/genapi/Refusals.h"

namespace
{
using namespace Refusals;

// A data register that a page register places, as on the data flash of many cameras, and a gain whose error node reads
// a code that is none of its entries, as junk in the registers gives.
const std::string kNodes =
    Node("IntReg", "Page", At(0)) +
    Node("IntSwissKnife", "PageAddress", Variable("P", "Page") + Formula("0x1000 + (0x100 << P)")) +
    Node("IntReg", "Data", At(0) + Tag("pAddress", "PageAddress")) + Node("IntReg", "Code", At(8)) +
    Node("Enumeration", "GainError", Entry("None", 0) + Entry("TooHigh", 0x10) + Tag("pValue", "Code")) +
    Node("Integer", "Gain", Tag("pValue", "Raw") + Tag("pError", "GainError")) + Node("IntReg", "Raw", At(4));

struct SJudged
{
    std::string refusal;
    ERefusal verdict;
};

/// Writes 1 to the node with the page at 295 and the error code at 40448, and judges the refusal.
SJudged WriteOne(const std::string& name)
{
    CTestMap map(kNodes);
    // Page then holds 295, so PageAddress has to calculate 0x100 << 295, while 63 is the largest
    // shift that Judge takes to have a result.
    map.port.Poke(0, 295);
    map.port.Poke(8, 40448);
    const std::string refusal = FailureOf([&] { map.Int(name).SetValue(1); });
    // The bodies and links that the declarations keep are views into this text, so it has to
    // outlive them and each way taken from them.
    const std::string xml = Description(kNodes);
    return {refusal, Judge(refusal, CDeclarations(xml).WayOf(name))};
}

TEST(Refusal, OfANodeThatPlacesTheValueOrReportsItsErrorIsExplained)
{
    const SJudged placed = WriteOne("Data");
    EXPECT_EQ(placed.refusal, "Node \"PageAddress\" has no result: Shift by 295 bits in a formula");
    EXPECT_EQ(placed.verdict, ERefusal::NoResult);

    // GainError is only read on this way, yet its message counts: a value outside the entries
    // explains a refusal whether or not the node is written. Here 40448 is neither 0 nor 16.
    const SJudged reported = WriteOne("Gain");
    EXPECT_EQ(reported.refusal, "Node \"GainError\" holds 40448, which is none of its entries");
    EXPECT_EQ(reported.verdict, ERefusal::Explained);
}

TEST(Refusal, WithoutANodeOnTheWayOrAReasonThatHoldsIsUnexplained)
{
    const std::string xml = Description(kNodes);
    const CDeclarations declarations(xml);
    // Each case misses a condition that Judge needs. The first two name no node, and the way of
    // Page does not lead to PageAddress. A shift by 63 has a result, the formula has no operator
    // that divides, and 1e+18 is below 2^63, about 9.22e18. 16 is the entry TooHigh, Raw is no
    // Enumeration, and GainError is not on the way of Data.
    const std::pair<const char*, const char*> cases[] = {
        {"Data", "Shift by 295 bits in a formula"},
        {"Data", "Something went wrong"},
        {"Page", "Node \"PageAddress\" has no result: Shift by 295 bits in a formula"},
        {"Data", "Node \"PageAddress\" has no result: Shift by 63 bits in a formula"},
        {"Data", "Node \"PageAddress\" has no result: Division by zero in a formula"},
        {"Data", "Node \"PageAddress\" has no result: 1e+18 does not fit an integer"},
        {"Data", "Node \"PageAddress\" has no result"},
        {"Gain", "Node \"GainError\" holds 16, which is none of its entries"},
        {"Gain", "Node \"GainError\" has no value"},
        {"Gain", "Node \"Raw\" holds 40448, which is none of its entries"},
        {"Data", "Node \"GainError\" holds 40448, which is none of its entries"},
        // A node that the write only reads cannot refuse the value, nor can the one written say that it is unreadable.
        {"Data", "Node \"PageAddress\" is not writable"},
        {"Gain", "Node \"GainError\" takes values from 0 to 16, not 40448"},
        {"Gain", "Node \"Gain\" is not readable"},
    };
    for (const auto& [written, refusal] : cases)
        EXPECT_EQ(Judge(refusal, declarations.WayOf(written)), ERefusal::Unexplained) << written << ": " << refusal;
}

TEST(Refusal, WayHoldsEveryNodeThatAWriteReadsOrWrites)
{
    // Most targets are names without a declaration, which the walk still records, with an empty
    // kind. Stale and Selected have to stay out, since pInvalidator and pSelected are not links
    // that a write follows.
    const std::string nodes =
        Node("Integer", "Written",
             Tag("pValue", "Converted") + Tag("pIsAvailable", "Available") + Tag("pMax", "Top") +
                 Tag("pError", "Error") + Tag("pInvalidator", "Stale") + Tag("pSelected", "Selected")) +
        Node("IntConverter", "Converted",
             Variable("V", "Variable") + Tag("FormulaTo", "FROM") + Tag("FormulaFrom", "TO") +
                 Tag("pValue", "Register")) +
        Node("IntReg", "Register",
             Tag("pAddress", "Address") + Node("IntSwissKnife", "Nested", Variable("N", "NestedVariable")) +
                 R"(<pIndex pOffset="Offset">Index</pIndex>)" + Tag("pLength", "Length") + Tag("pPort", "Device")) +
        Node("Enumeration", "Error", Entry("None", 0, Tag("pIsAvailable", "EntryAvailable")) + Tag("pValue", "Code")) +
        R"(<StructReg Comment="Fields">)" + Tag("pAddress", "Shared") + Tag("pPort", "Device") +
        Node("StructEntry", "Field", Tag("Bit", 0)) +
        Node("StructEntry", "Sibling", Tag("pIsAvailable", "SiblingAvailable") + Tag("Bit", 1)) + "</StructReg>";
    const std::string xml = Description(nodes);
    const CDeclarations declarations(xml);

    const Way way = declarations.WayOf("Written");
    std::vector<std::string> reached;
    std::vector<std::string> written;
    for (const auto& [name, node] : way)
    {
        reached.emplace_back(name);
        if (node.isWritten)
            written.emplace_back(name);
    }
    EXPECT_THAT(reached,
                testing::UnorderedElementsAre("Written", "Converted", "Variable", "Register", "Address", "Nested",
                                              "NestedVariable", "Index", "Offset", "Length", "Device", "Available",
                                              "Top", "Error", "EntryAvailable", "Code"));
    // The value goes from Written by pValue to Converted and Register, then by pPort to Device.
    // Code also hangs on a pValue, but behind pError, which carries no value, so it is only read.
    EXPECT_THAT(written, testing::UnorderedElementsAre("Written", "Converted", "Register", "Device"));
    EXPECT_EQ(way.at("Nested").kind, "IntSwissKnife");
    // Field has no address of its own: it takes the links that stand in its StructReg before the
    // first StructEntry, which also keeps out those of Sibling.
    EXPECT_THAT(declarations.WayOf("Field"), testing::Contains(testing::Key("Shared")));
    EXPECT_THAT(declarations.WayOf("Field"), testing::Not(testing::Contains(testing::Key("SiblingAvailable"))));

    // Only links that carry the value count here. Written reaches an IntConverter by pValue,
    // whereas the knife nested in Register merely places it.
    EXPECT_TRUE(declarations.HasFormula("Written"));
    EXPECT_FALSE(declarations.HasFormula("Register"));
}
TEST(Refusal, IsJudgedByEachNodeThatBearsTheName)
{
    // Each register has a knife of its own under one name, and a value read on the way comes from a choice.
    const std::string nodes =
        Node("IntReg", "First", At(0) + Node("IntSwissKnife", "Place", Variable("P", "Page") + Formula("P + 4"))) +
        Node("IntReg", "Second", At(0) + Node("IntSwissKnife", "Place", Variable("P", "Page") + Formula("1 << P"))) +
        Node("IntReg", "Page", At(0)) +
        Node("Enumeration", "Mode", Entry("Slow", 0) + Entry("Fast", 1) + Tag("pValue", "Page")) +
        Node("IntSwissKnife", "Scale", Variable("M", "Mode") + Formula("M * 2")) +
        Node("Integer", "Scaled", Tag("pValue", "Second") + Tag("pMax", "Scale")) +
        Node("IntReg", "Sized", Tag("Address", 0) + Tag("pLength", "Page") + Tag("pPort", "Device"));
    const std::string xml = Description(nodes);
    const CDeclarations declarations(xml);
    // Both declarations of Place are kept under the one name, and the shift in either is enough,
    // though the first only adds. Scale may say that it is unreadable because it is read as a
    // maximum and not written. For Sized the count of bytes is not weighed: the form of the
    // message and a pLength in the body decide.
    const std::tuple<const char*, const char*, ERefusal> cases[] = {
        {"Second", "Node \"Place\" has no result: Shift by 295 bits in a formula", ERefusal::NoResult},
        {"Scaled", "Node \"Mode\" holds 40448, which is none of its entries", ERefusal::Explained},
        {"Scaled", "Node \"Mode\" holds 1, which is none of its entries", ERefusal::Unexplained},
        {"Scaled", "Node \"Scale\" is not readable", ERefusal::Explained},
        // A length that a register reads, and not one that the description gives.
        {"Sized", "Node \"Sized\" cannot hold a number in 295 bytes", ERefusal::Explained},
        {"Second", "Node \"Second\" cannot hold a number in 295 bytes", ERefusal::Unexplained},
    };
    for (const auto& [written, refusal, verdict] : cases)
        EXPECT_EQ(Judge(refusal, declarations.WayOf(written)), verdict) << written << ": " << refusal;
}
} // namespace
