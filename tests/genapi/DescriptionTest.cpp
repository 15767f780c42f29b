/*
 * Builds small XML device descriptions as strings, loads them into node maps and checks what is
 * refused at load, what fails only when a node is used, and what works. The first two tests drive
 * a CNodeMapRef directly, since loading and connecting are what they check; the others use
 * CTestMap, which loads in its constructor and whose port counts the accesses. Chain makes long or
 * branching link structures, so that a test can show that work stays bounded where the number of
 * paths doubles with each link.
 */
#include "tests/genapi/NodeMapFixture.h"

namespace
{
using namespace GenApi;
using namespace GenICam;
using testing::ElementsAre;

// Keeps the order of the list, so that callers can compare it with ElementsAre. The cast goes to a
// reference, so an element that is no INode throws std::bad_cast instead of leading to a null
// pointer.
template <class Nodes>
std::vector<std::string> Names(const Nodes& nodes)
{
    std::vector<std::string> names;
    for (auto* node : nodes)
        names.push_back(dynamic_cast<INode&>(*node).GetName());
    return names;
}

/// Nodes N0 to N<length - 1>, in whose content '@' stands for the name of the next.
std::string Chain(const std::string& kind, const std::string& content, int length)
{
    // Chain("Integer", Tag("pValue", "@"), 2) gives N0 linked to N1 and N1 linked to N2. N2 itself
    // is not made, so the caller has to add it or the chain ends in a dangling link.
    std::string nodes;
    for (int i = 0; i < length; ++i)
    {
        std::string own;
        // Each '@' is replaced, not just the first, which is how "@+@" comes to name the next node
        // twice.
        for (const char c : content)
            own += c == '@' ? 'N' + std::to_string(i + 1) : std::string(1, c);
        nodes += Node(kind, 'N' + std::to_string(i), own);
    }
    return nodes;
}

TEST(Description, IsBuiltOnceAndConnectedByPortName)
{
    CNodeMapRef ref("Device");
    CMemoryPort port;
    // Before a description is loaded, a lookup throws. Afterwards an unknown name only gives null,
    // as for "B" below.
    EXPECT_THROW(ref._GetNode("A"), AccessException);
    // Nothing at all, a text that is cut off, a wrong root element and the first bytes of a ZIP
    // archive.
    for (const char* xml : {"", "<RegisterDescription><Integer>", "<Other/>", "PK\3\4"})
        EXPECT_THROW(ref._LoadXMLFromString(xml), RuntimeException) << xml;
    // A refused load leaves no half-built map behind, which is why the same reference can still be
    // loaded below.
    EXPECT_EQ(ref._Ptr, nullptr);

    const std::string xml = Tag("RegisterDescription", Node("Port", "Device") + Node("IntReg", "A", At(0)));
    // The three bytes in front are the UTF-8 byte order mark, which must not count as content
    // before the root element.
    ref._LoadXMLFromString("\xEF\xBB\xBF" + xml);
    EXPECT_THROW(ref._LoadXMLFromString(xml), RuntimeException);
    EXPECT_EQ(ref._GetNode("B"), nullptr);
    // Without a port the register exists but cannot be reached. Connecting is what turns NA into
    // RW.
    EXPECT_EQ(ref._Ptr->GetNode("A")->GetAccessMode(), NA);
    // "A" exists but is a register, so a name that is found is not enough; the node must be a
    // port.
    EXPECT_FALSE(ref._Connect(&port, "A"));
    EXPECT_TRUE(ref._Connect(&port, "Device"));
    EXPECT_EQ(ref._GetNode("A")->GetAccessMode(), RW);
}

TEST(Description, ReadsLatin1AndSkipsWhatMeansNothing)
{
    CNodeMapRef ref;
    // Loading at all is half of the test, because a dangling pValue is refused elsewhere and the
    // one here stands inside an Extension. The 50000 nested groups would endanger the stack of a
    // reader that recursed once for each level. The comment splits the value into "1" and ".5",
    // which have to be joined before the number is read.
    ref._LoadXMLFromString(
        "<?xml version='1.0' encoding='ISO-8859-1'?><RegisterDescription>" + Repeated("<Group>", 50000) +
        Node("Float", "F",
             Tag("Extension", Tag("pValue", "Nowhere") + Held("Private", 1)) + "<Value>\n 1<!-- c -->.5 </Value>" +
                 Tag("Unit", "\xB5s") + Tag("pAlias", "Nowhere") + Tag("pInvalidator", " Rom ")) +
        Repeated("</Group>", 50000) + Node("ConfRom", "Rom", Tag("pPort", "Nowhere")) + "</RegisterDescription>");

    auto& real = dynamic_cast<IFloat&>(*ref._GetNode("F"));
    EXPECT_EQ(real.GetValue(), 1.5);
    // The single Latin-1 byte B5 comes out as the two bytes of the same character in UTF-8.
    EXPECT_EQ(real.GetUnit(), "\xC2\xB5s");
    // A ConfRom may name a port that does not exist. It then reports NI instead of making the load
    // fail.
    EXPECT_EQ(ref._GetNode("Rom")->GetAccessMode(), NI);
    EXPECT_EQ(ref._GetNode("Private"), nullptr);
}

TEST(Description, GivesCategoriesParentsAndTypes)
{
    const CTestMap map(Node("Category", "Root", Tag("pFeature", "Sub") + Tag("pFeature", "Raw")) +
                       Node("Integer", "Width",
                            Tag("DisplayName", "Image Width") + Tag("Visibility", "Guru") + Tag("pValue", "Raw") +
                                Tag("pMax", "Raw")) +
                       Node("Category", "Sub", Tag("pFeature", "Width") + Tag("pFeature", "Raw")) +
                       Node("IntReg", "Raw", At(0)) + Node("StringReg", "Other", At(4) + Tag("pInvalidator", "Raw")));

    FeatureList_t features;
    map.Get<ICategory>("Root").GetFeatures(features);
    // Only direct members are listed; Width, which is in Sub, does not appear.
    EXPECT_THAT(Names(features), ElementsAre("Sub", "Raw"));
    NodeList_t parents;
    map.Get("Raw").GetParents(parents);
    // Width refers to Raw by pValue and by pMax but is listed once. Other names Raw only as an
    // invalidator, which makes it no parent.
    EXPECT_THAT(Names(parents), ElementsAre("Root", "Width", "Sub"));

    EXPECT_EQ(map.Get("Width").GetDisplayName(), "Image Width");
    EXPECT_EQ(map.Get("Raw").GetDisplayName(), "Raw");
    EXPECT_EQ(map.Get("Width").GetVisibility(), Guru);
    EXPECT_EQ(map.Get("Other").GetPrincipalInterfaceType(), intfIString);
    EXPECT_EQ(map.Get<IRegister>("Raw").GetLength(), 4);
    // Callers find out by such casts what a node can do, so an integer must not offer the float
    // interface as well.
    EXPECT_EQ(dynamic_cast<IFloat*>(&map.Get("Width")), nullptr);
}

TEST(HostileDescription, IsRefusedAtLoad)
{
    // Each description breaks one rule. The cases named "unfolding" have no cycle but explode when
    // followed path by path: 40 categories that each list the next one twice give 2^40 paths, and
    // 60 expressions of the form "@+@" give 2^60 terms. The long chain is harmless in number but
    // has 20000 links, too deep to follow by recursion without a limit.
    const std::pair<const char*, std::string> cases[] = {
        {"dangling link", Node("Integer", "A", Tag("pValue", "B"))},
        {"port that is none", Held("B", 0) + Node("IntReg", "A", At(0) + Tag("pPort", "B"))},
        {"register without port", Node("IntReg", "A", Tag("Length", 4))},
        {"converter without target", Node("Converter", "A")},
        {"number that is none", Node("Integer", "A", Tag("Value", "12x"))},
        {"value cycle", Node("Integer", "A", Tag("pValue", "B")) + Node("Integer", "B", Tag("pValue", "A"))},
        {"access cycle", Held("A", 1, Tag("pIsAvailable", "A"))},
        {"address cycle", Node("IntReg", "A", At(0) + Tag("pAddress", "A"))},
        {"category cycle", Chain("Category", Tag("pFeature", "@"), 2) + Node("Category", "N2", Tag("pFeature", "N0"))},
        {"long chain", Chain("Integer", Tag("pValue", "@"), 20000) + Held("N20000", 0)},
        {"unfolding categories", Chain("Category", Repeated(Tag("pFeature", "@"), 2), 40) + Held("N40", 0)},
        {"unfolding entries",
         Tag("StructReg", At(0) + Repeated(Tag("pInvalidator", "Device") + Node("StructEntry", "E"), 3000))},
        {"unfolding expressions",
         Node("IntSwissKnife", "A", Chain("Expression", "@+@", 60) + Node("Constant", "N60", "1") + Formula("N0"))},
    };
    // The braces matter: CTestMap(nodes) as a statement would declare a variable called nodes
    // instead of loading the description.
    for (const auto& [what, nodes] : cases)
        EXPECT_THROW(CTestMap{nodes}, RuntimeException) << what;
}

TEST(HostileDescription, NumberBeyondAWholeOneIsRefusedInTheNameOfItsNode)
{
    // The texts are compared in full. "1e30" is a valid number and appears as 1e+30 because it is
    // read as a double first and only then found too large for 64 bits. An entry is named after
    // its enumeration too, here EnumEntry_A_E.
    const std::pair<std::string, std::string> cases[] = {
        {"Node \"A\" has an invalid Address: \"1e+30 does not fit an integer\"",
         Node("IntReg", "A", Tag("Address", "1e30") + Tag("Length", 4) + Tag("pPort", "Device"))},
        {"Node \"A\" has an invalid OnValue: \"1e+30 does not fit an integer\"",
         Node("Boolean", "A", Tag("Value", 0) + Tag("OnValue", "1e30"))},
        {"Node \"EnumEntry_A_E\" has an invalid Value: \"-1e+30 does not fit an integer\"",
         Node("Enumeration", "A", Node("EnumEntry", "E", Tag("Value", "-1e30")) + Tag("Value", 0))},
    };
    for (const auto& [failure, nodes] : cases)
        EXPECT_EQ(FailureOf([&] { CTestMap{nodes}; }), failure);
}

TEST(HostileDescription, FailsAtAccessWithoutTouchingTheDevice)
{
    // These load, since the links that are checked at load are sound, and must throw before the
    // port is asked. Nine bytes do not fit an int64_t, a four-byte register ends at bit 31, and
    // the huge string would need a buffer of 2^40 bytes. In the limit cycle, B.Max needs A, whose
    // formula needs B.Max again.
    const std::pair<const char*, std::string> cases[] = {
        {"link to a category", Node("Integer", "A", Tag("pValue", "B")) + Node("Category", "B")},
        {"wide integer", Node("IntReg", "A", At(0, 9))},
        {"empty integer", Node("IntReg", "A", At(0, 0))},
        {"odd float", Node("FloatReg", "A", At(0, 3))},
        {"bit outside", Node("MaskedIntReg", "A", At(0) + Tag("Bit", 32))},
        {"huge string", Node("StringReg", "A", At(0, int64_t{1} << 40))},
        {"negative length", Node("Register", "A", At(0, -1))},
        {"limit cycle",
         Held("B", 0, Tag("pMax", "A")) + Node("IntSwissKnife", "A", Variable("B", "B") + Formula("B.Max"))},
    };
    for (const auto& [what, nodes] : cases)
    {
        const CTestMap map(nodes);
        EXPECT_THROW(map.Text("A"), RuntimeException) << what;
        EXPECT_EQ(map.port.reads, 0) << what;
    }
}

TEST(HostileDescription, DiamondsCostOneVisitForEachNode)
{
    // Each formula uses the next node twice, so 2^60 paths lead from N0 to N60. With the register
    // at 1 every link doubles the value, which gives 2^60 at N0.
    CTestMap map(Chain("IntSwissKnife", Variable("A", "@") + Variable("B", "@") + Formula("A + B"), 60) +
                 Node("IntReg", "N60", At(0) + Tag("Cachable", "NoCache")));
    map.Watch({"N0"});
    map.Int("N60").SetValue(1);
    EXPECT_THAT(map.fired, ElementsAre("N0"));
    EXPECT_EQ(map.Int("N0").GetValue(), int64_t{1} << 60);
    // The register is not cached, so a single read shows that one evaluation shares the result
    // among all paths.
    EXPECT_EQ(map.port.reads, 1);
}

TEST(HostileDescription, WorkThatDoublesWithEachLinkEndsInAnException)
{
    // Value and copy both lead to the next node, so one write would become 2^60 writes at the end.
    const CTestMap copies(Chain("Integer", Tag("pValue", "@") + Tag("pValueCopy", "@"), 60) + Held("N60", 0));
    EXPECT_THROW(copies.Int("N0").SetValue(1), RuntimeException);

    const CTestMap ranges(
        Chain("Converter", Tag("FormulaTo", "FROM") + Tag("FormulaFrom", "TO") + Tag("pValue", "@"), 60) +
        Held("N60", 7));
    // A converter's maximum may depend on both ends of its target's range, so the questions double
    // with each link. The value needs only one question for each link and still works.
    EXPECT_THROW(ranges.Float("N0").GetMax(), RuntimeException);
    EXPECT_EQ(ranges.Float("N0").GetValue(), 7);
}

TEST(Description, FeaturesMayLimitEachOther)
{
    const CTestMap map(Held("Low", 1, Tag("pMax", "High")) + Held("High", 5, Tag("pMin", "Low")));
    // High is 5, which is Low's maximum. High has to be raised first, after which 6 fits both.
    EXPECT_THROW(map.Int("Low").SetValue(6), OutOfRangeException);
    map.Int("High").SetValue(6);
    map.Int("Low").SetValue(6);

    NodeList_t parents;
    // High names Low in its pMin, and Low names High in its pMax. Limits make no parents,
    // otherwise each would be the other's.
    map.Get("Low").GetParents(parents);
    EXPECT_THAT(parents, testing::IsEmpty()) << "a walk to the root would never end";
}
} // namespace
