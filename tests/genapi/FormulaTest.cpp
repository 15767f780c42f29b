/*
 * Evaluates formulas and converters in small node maps and compares results, ranges, register
 * contents and error texts with values worked out by hand. Knife puts one formula into a node K
 * with variables of several types, while Converter makes a node C over a node Raw, which applies
 * FormulaTo to what is written and FormulaFrom to what is read. A written value passes through the
 * formula, then the checks of the nodes below, and only then reaches the port, which is why many
 * tests count the writes after a refusal. The VerifiedWrite tests use formula pairs that are no
 * exact inverses.
 */
#include "tests/genapi/NodeMapFixture.h"

#include <numbers>

namespace
{
using namespace GenApi;
using namespace GenICam;

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
// What a float reports as the end of its range where nothing bounds it, with a minus sign at the
// lower end.
constexpr double kHuge = std::numeric_limits<double>::max();

std::string Knife(const std::string& kind, const std::string& formula)
{
    // The formula sees X as 7, F as 2.75, B as true, because the flag's OnValue is 7, and M as 6.
    // The variable "Top.Max" has the property in its own name and stands for the maximum of Seven,
    // 99. SUM is 7 - 3 = 4. LOOP names itself, which does not hinder loading; only a formula that
    // uses it fails.
    return Held("Seven", 7, Tag("Min", 1) + Tag("Max", 99) + Tag("Inc", 2)) +
           Node("Float", "Real", Tag("Value", "2.75")) +
           Node("Boolean", "Flag", Tag("pValue", "Seven") + Tag("OnValue", 7)) +
           Node("Enumeration", "Mode", Entry("On", 5) + Entry("Off", 6) + Tag("Value", 6)) +
           Node(kind, "K",
                Variable("X", "Seven") + Variable("F", "Real") + Variable("B", "Flag") + Variable("M", "Mode") +
                    Variable("Top.Max", "Seven") + Node("Constant", "C", "-3") + Node("Expression", "SUM", "X + C") +
                    Node("Expression", "LOOP", "LOOP") + Formula(formula));
}

std::string Converter(const std::string& kind, const std::string& to, const std::string& from, const std::string& slope,
                      const std::string& more = "")
{
    // CDATA lets a formula contain comparison signs and ampersands as they are. Variables go into
    // the parameter for more content, and the caller has to supply the node Raw.
    return Node(kind, "C",
                more + Tag("FormulaTo", "<![CDATA[" + to + "]]>") + Tag("FormulaFrom", "<![CDATA[" + from + "]]>") +
                    Tag("pValue", "Raw") + Tag("Slope", slope));
}

// Division truncates towards zero, so -7 / 2 * 2 is -6. A float variable is rounded on entry, so F
// counts as 3 and F * 2 is 6, while a fraction that arises inside the formula is cut off at the
// end: 7 / 2.0 gives 3. Comparison binds tighter than &, so 2 & 2 = 2 means 2 & 1. Overflow wraps,
// and 3 ** 39 is exact although no double holds it. The part that is not needed is never
// evaluated, not even 1 / 0.
TEST(Formula, CalculatesInIntegers)
{
    // clang-format off
    const std::pair<std::string, int64_t> cases[] = {
        {"1 + 2 * 3 - 4 - 1", 2}, {"-X / 2 * 2", -6}, {"X % 4", 3}, {"2 * 3 ** 2", 18}, {"3 ** 39", 4052555153018976267},
        {"2 ** -1", 0}, {"1 << 2 + 1", 8}, {"-8 >> 1", -4}, {"1 | 6 ^ 3 & 5", 7}, {"~X", -8}, {"1 - -1", 2},
        {"2 & 2 = 2", 0}, {"(X <> 7) + (X <= 7) + (X >= 8) + (X < 8) + (X > 7)", 2}, {"1 || 0 && 0", 1}, {"5 && X", 1},
        {"0 && 1 / 0", 0}, {"X || 1 / 0", 1}, {"X ? 3 : 1 / 0", 3}, {"0 ? 1 : 0 ? 2 : 3", 3}, {"1 + (1 ? 0 ? 4 : 5 : 6)", 6},
        {"0xFFFFFFFFFFFFFFFF", -1}, {"0x1E+1", 31}, {"0x7FFFFFFFFFFFFFFF + 1", kMin}, {"(1 << 63) / -1", kMin},
        {"(1 << 63) % -1", 0}, {"ROUND(0x7FFFFFFFFFFFFFFF)", kMax}, {"ABS(C) * SGN(C) + NEG(1)", -4},
        {"TRUNC(X * 1.5)", 10}, {"X / 2.0", 3}, {"-X / 2.0", -3}, {"F * 2", 6}, {"B", 1}, {"M = M.Entry.Off", 1}, {"SUM * 2", 8},
        {"X.Min + X.Max + X.Inc + X.Value", 109}, {"Top.Max", 99},
        {Repeated("X = 0 ? 0 : ", 2000) + "4", 4}, {Repeated("1 + (", 100) + "0" + Repeated(")", 100), 100},
    };
    // clang-format on
    for (const auto& [formula, expected] : cases)
        EXPECT_EQ(CTestMap(Knife("IntSwissKnife", formula)).Int("K").GetValue(), expected) << formula;
}

// Division keeps fractions here, even between the results of shifts: 3 / 2 is 1.5. Bit operations
// cut their operands, so F & 3 is 2 & 3. ROUND goes away from zero at a half and takes a number of
// decimals, and LG has base 10. The tolerance allows for the rounding of the transcendental
// functions.
TEST(Formula, CalculatesInDoubles)
{
    // clang-format off
    const std::pair<const char*, double> cases[] = {
        {"X / 2", 3.5}, {"F * 2", 5.5}, {"1.5e-3 + .5E+1", 5.0015}, {"2 ** -1", 0.5}, {"F % 1", 0.75}, {"F & 3", 2},
        {"(X >> 1) / (1 << 1)", 1.5}, {"ROUND(-2.5)", -3}, {"ROUND(1.2345, 2)", 1.23}, {"TRUNC(-F)", -2},
        {"FLOOR(-F)", -3}, {"CEIL(F)", 3}, {"LN(E) + LG(100) + EXP(0) + SQRT(9)", 7}, {"ABS(-F)", 2.75},
        {"SIN(PI / 6) + 2 * COS(0) + 4 * TAN(PI / 4)", 6.5}, {"ASIN(1) + ACOS(1) + 2 * ATAN(1)", std::numbers::pi},
    };
    // clang-format on
    for (const auto& [formula, expected] : cases)
        EXPECT_NEAR(CTestMap(Knife("SwissKnife", formula)).Float("K").GetValue(), expected, 1e-12) << formula;
}

// A bad formula does not stop the map from loading, and other nodes keep working; only asking for
// its value throws. The three formulas with 100000 repetitions need a limit on nesting, as a
// parser that recursed freely would exhaust the stack.
TEST(Formula, AFaultyOneFailsAlone)
{
    // clang-format off
    const std::string formulas[] = {
        "X / 0", "X % 0", "F / 0.0", "0 ** -1", "1 << 64", "1 >> -1", "1e300", "SQRT(-1)",
        "", "1 +", "(1", "1 2", "1 ? 2", "Y", "X.Size", "M.Entry.None", "WHAT(1)", "LOOP",
        Repeated("(", 100000) + "1" + Repeated(")", 100000), Repeated("-", 100000) + "1", Repeated("1?", 100000),
    };
    // clang-format on
    for (const std::string& formula : formulas)
    {
        const CTestMap map(Knife("IntSwissKnife", formula));
        // The message shows only the start, as the longest formula has 200001 characters.
        EXPECT_THROW(map.Int("K").GetValue(), RuntimeException) << formula.substr(0, 20);
        EXPECT_EQ(map.Int("Seven").GetValue(), 7);
    }
}

TEST(Formula, AFailureNamesTheNodeWhoseFormulaItIs)
{
    // A page register that holds 295, from which nodes of several kinds place a register or convert a value, on reads
    // and writes alike. A failure in a variable that is itself calculated keeps the variable's name.
    const std::string nodes =
        Node("IntReg", "Page", At(0)) + Node("Float", "Vast", Tag("Value", "1e300")) +
        Node("IntSwissKnife", "PageAddress", Variable("P", "Page") + Formula("0x1000 + (1 << P)")) +
        Node("IntSwissKnife", "Quotient", Variable("P", "Page") + Formula("P / (P - 295)")) +
        Node("IntSwissKnife", "Length", Variable("P", "Page") + Formula("(P - 294) * 1e300")) +
        Node("IntSwissKnife", "Whole", Variable("V", "Vast") + Formula("V")) +
        Node("IntSwissKnife", "Outer", Variable("A", "PageAddress") + Formula("A + 1")) +
        Node("IntReg", "Placed", Tag("pAddress", "PageAddress") + At(0)) +
        Node("IntReg", "Nested",
             At(0) + Node("IntSwissKnife", "NestedAddress", Variable("P", "Page") + Formula("P >> P"))) +
        Node("IntReg", "Indexed", At(0) + R"(<pIndex Offset="4">Quotient</pIndex>)") +
        Node("StringReg", "Text", At(0) + Tag("pLength", "Length")) +
        Node("Register", "Bytes", At(0) + Tag("pLength", "Vast")) +
        Node("Integer", "Selected",
             Tag("pIndex", "Outer") + R"(<ValueIndexed Index="1">5</ValueIndexed>)" + Tag("Value", 0)) +
        Node("IntConverter", "Shifted",
             Variable("P", "Page") + Tag("FormulaTo", "FROM &lt;&lt; P") + Tag("FormulaFrom", "TO") +
                 Tag("pValue", "Page")) +
        Node("Converter", "Rate",
             Variable("P", "Page") + Tag("FormulaTo", "FROM") + Tag("FormulaFrom", "1000 % (P - 295)") +
                 Tag("pValue", "Page"));
    CTestMap map(nodes);
    // With 295, the shift is by far more than 63 bits, P - 295 is zero as a divisor, and P - 294
    // is 1, which leaves a length of 1e300.
    map.port.Poke(0, 295);

    const auto shift = [](const std::string& node) {
        return "Node \"" + node + "\" has no result: Shift by 295 bits in a formula";
    };
    const std::string division = "has no result: Division by zero in a formula";
    // The work is wrapped in functions so that it throws inside FailureOf and not while the table
    // is built. Vast itself is a valid float, so where it is taken as a length or a whole number
    // the failure belongs to the node that converts it: Bytes or Whole.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { map.Int("Placed").GetValue(); }, shift("PageAddress")},
        {[&] { map.Int("Placed").SetValue(1); }, shift("PageAddress")},
        {[&] { map.Int("Nested").SetValue(1); }, shift("NestedAddress")},
        {[&] { map.Int("Indexed").GetValue(); }, "Node \"Quotient\" " + division},
        {[&] { map.Text("Text"); }, "Node \"Length\" has no result: 1e+300 does not fit an integer"},
        {[&] { map.Int("Whole").GetValue(); }, "Node \"Whole\" has no result: 1e+300 does not fit an integer"},
        {[&] { map.Get<IRegister>("Bytes").GetLength(); },
         "Node \"Bytes\" has no result: 1e+300 does not fit an integer"},
        {[&] { map.Int("Outer").GetValue(); }, shift("PageAddress")},
        {[&] { map.Int("Selected").SetValue(1); }, shift("PageAddress")},
        {[&] { map.Int("Shifted").SetValue(1); }, shift("Shifted")},
        {[&] { map.Float("Rate").GetValue(); }, "Node \"Rate\" " + division},
    };
    for (const auto& [work, failure] : cases)
        EXPECT_EQ(FailureOf(work), failure);

    // The ends of the page's range convert to no result, which leaves the rate's range open.
    EXPECT_EQ(map.Float("Rate").GetMax(), kHuge);
    // The writes in the table failed as well before they reached the port, since an address or a
    // value was missing.
    EXPECT_EQ(map.port.writes, 0);
}

TEST(Converter, TakesItsRangeFromTargetAndSlope)
{
    struct Case
    {
        const char *from, *slope;
        double min, max;
    };
    // Raw runs from 0 to 10. For a decreasing slope the ends change places: 5 - 10 = -5 is the
    // minimum and 5 - 0 the maximum. An automatic slope finds this by comparing both results. A
    // varying one says nothing about the values between the ends, so the range stays open. 100 / 0
    // has no result, which leaves only that end open.
    const Case cases[] = {{"TO * 2", "Increasing", 0, 20},      {"5 - TO", "Decreasing", -5, 5},
                          {"5 - TO", "Automatic", -5, 5},       {"TO * 2", "Automatic", 0, 20},
                          {"TO * 2", "Varying", -kHuge, kHuge}, {"100 / TO", "Decreasing", 10, kHuge}};
    for (const Case& c : cases)
    {
        // Ranges come from FormulaFrom alone, so FormulaTo can be a mere 0.
        const CTestMap map(Held("Raw", 1, Tag("Min", 0) + Tag("Max", 10)) +
                           Converter("Converter", "0", c.from, c.slope));
        EXPECT_EQ(map.Float("C").GetMin(), c.min) << c.from << ' ' << c.slope;
        EXPECT_EQ(map.Float("C").GetMax(), c.max) << c.from << ' ' << c.slope;
    }

    // Raw has no limits of its own, and twice the ends of the 64-bit range would wrap to 0 and -2.
    // Taken as limits, these would refuse the -8.
    const CTestMap unlimited(Held("Raw", 1) + Converter("IntConverter", "FROM / 2", "TO * 2", "Increasing"));
    unlimited.Int("C").SetValue(-8);
    EXPECT_EQ(unlimited.Int("Raw").GetValue(), -4);
}

TEST(Converter, WhoseEndsBoundNothingTakesEveryValue)
{
    // A table of codes maps both ends of its register to "none", and a rate has its pole inside a signed period.
    const CTestMap codes(Node("IntReg", "Raw", At(0)) +
                         Converter("IntConverter", "(FROM = 17) ? 1 : ((FROM = 35) ? 2 : 0)",
                                   "(TO = 1) ? 17 : ((TO = 2) ? 35 : 0xFFFFFFFF)", "Varying") +
                         Node("Enumeration", "Format", Entry("A", 17) + Entry("B", 35) + Tag("pValue", "C")));
    for (const auto& [entry, code] : {std::pair{"B", 2U}, {"A", 1U}})
    {
        codes.Set("Format", entry);
        EXPECT_EQ(codes.port.Peek(0), code) << entry;
        EXPECT_EQ(codes.Text("Format"), entry);
    }
    codes.Int("C").SetValue(18);
    EXPECT_EQ(codes.port.Peek(0), 0U) << "the table sends what it does not know as 0";

    // Its ends tell an automatic slope nothing either.
    for (const char* slope : {"Varying", "Automatic"})
    {
        // At the ends of a signed 32-bit register the rate is nearly 0, slightly negative and
        // slightly positive. The values between are far larger, such as 1000 / (-50 + 100) = 20,
        // so a range from the ends would refuse nearly everything.
        const CTestMap rate(Node("IntReg", "Raw", At(0) + Tag("Sign", "Signed")) +
                            Converter("Converter", "1000 / FROM - 100", "1000 / (TO + 100)", slope));
        rate.Float("C").SetValue(20);
        EXPECT_EQ(rate.port.Peek(0), 4294967246U) << slope; // -50
        EXPECT_EQ(rate.Float("C").GetValue(), 20) << slope;
        EXPECT_EQ(rate.Float("C").GetMax(), kHuge) << slope;
    }
}

TEST(Converter, AnIntegerFromFractionsKeepsItsRangeInsideThem)
{
    // A register that holds 0xFFFFFFFF, a quarter of it and a range between halves.
    CTestMap map(Node("IntReg", "Raw", At(0)) + Converter("IntConverter", "FROM * 4.0", "TO / 4.0", "Increasing") +
                 Node("SwissKnife", "Low", Formula("2.5")) + Node("SwissKnife", "High", Formula("7.5")) +
                 Held("Between", 5, Tag("pMin", "Low") + Tag("pMax", "High")));
    map.port.Poke(0, 0xFFFFFFFF);
    auto& converted = map.Int("C");
    // A quarter of 0xFFFFFFFF is 1073741823.75, which is cut and not rounded. The next integer
    // times 4 would be 2^32 and no longer fit the register, so the maximum is cut as well and can
    // really be written.
    EXPECT_EQ(converted.GetValue(), 1073741823);
    EXPECT_EQ(converted.GetMax(), 1073741823);
    converted.SetValue(converted.GetValue());
    // Writing back what was read loses the fraction: 1073741823 * 4 is 3 less than the register
    // held before.
    EXPECT_EQ(map.port.Peek(0), 4294967292U);
    converted.SetValue(converted.GetMax());
    EXPECT_EQ(converted.GetValue(), converted.GetMax());
    // Both ends move inwards, from 2.5 up to 3 and from 7.5 down to 7, so that each integer in the
    // range also lies within the fractional limits.
    EXPECT_EQ(map.Int("Between").GetMin(), 3);
    EXPECT_EQ(map.Int("Between").GetMax(), 7);
}

TEST(Converter, GivesAnIntegerOverItTheNearestWholeNumber)
{
    // Four is stored as 41, which reads back as 3.9999999999999996.
    const CTestMap map(Node("IntReg", "Raw", At(0)) +
                       Converter("Converter", "(FROM + 0.1) * 10", "TO / 10 - 0.1", "Increasing") +
                       Node("Integer", "Whole", Tag("pValue", "C")) +
                       Node("Enumeration", "Choice", Entry("Four", 4) + Entry("Five", 5) + Tag("pValue", "C")) +
                       Node("Boolean", "Flag", Tag("pValue", "C") + Tag("OnValue", 4) + Tag("OffValue", 5)));
    for (const int64_t value : {4, 64, 5})
    {
        map.Int("Whole").SetValue(value);
        // Cutting 3.9999999999999996 would give 3 here. Enumeration and boolean below need the
        // same rounding, or no entry and neither of the two flag values would match.
        EXPECT_EQ(map.Int("Whole").GetValue(), value);
    }
    // Five was written last: (5 + 0.1) * 10 = 51.
    EXPECT_EQ(map.port.Peek(0), 51U);
    map.Set("Choice", "Four");
    EXPECT_EQ(map.Text("Choice"), "Four");
    map.Get<IBoolean>("Flag").SetValue(true);
    EXPECT_TRUE(map.Get<IBoolean>("Flag").GetValue(true));

    // Through a converter that reads in hundreds, a whole number reaches the register as the nearest one to a hundredth
    // of it.
    const CTestMap coarse(Node("IntReg", "Raw", At(0)) +
                          Converter("Converter", "FROM / 100", "TO * 100", "Increasing") +
                          Node("Integer", "Whole", Tag("pValue", "C")) +
                          Node("Enumeration", "Choice", Entry("Hundred", 100) + Tag("pValue", "C")));
    // 349 becomes 3.49 and is stored as 3, 351 becomes 3.51 and is stored as 4, and 30 becomes 0.3
    // and is stored as 0. Reading that last one back gives 0 and not 30, which is no error.
    for (const auto& [value, held] : {std::pair{int64_t{349}, 3U}, {351, 4U}, {30, 0U}})
    {
        coarse.Int("Whole").SetValue(value);
        EXPECT_EQ(coarse.port.Peek(0), held) << value;
    }
    EXPECT_EQ(coarse.Int("Whole").GetValue(), 0);
    coarse.Set("Choice", "Hundred");
    EXPECT_EQ(coarse.Text("Choice"), "Hundred");
    // Written to the converter directly, 449 becomes 4.49 and is rounded in the same way.
    coarse.Float("C").SetValue(449);
    EXPECT_EQ(coarse.port.Peek(0), 4U);

    // The least integer is a whole number too, which a signed 64-bit register holds; one below it is not.
    const CTestMap wide(Node("IntReg", "Raw", At(0, 8) + Tag("Sign", "Signed")) +
                        Converter("Converter", "FROM", "TO", "Varying"));
    wide.Float("C").SetValue(-0x1p63);
    EXPECT_EQ(wide.port.Peek(0), 0U);
    // The lower half of the register comes first, so the sign bit is in the second word.
    EXPECT_EQ(wide.port.Peek(4), 0x80000000U);
    // The next double below -2^63 is 2048 less, the smallest step past the limit that can be
    // tested.
    EXPECT_THROW(wide.Float("C").SetValue(-0x1.0000000000001p63), OutOfRangeException);
}

TEST(Converter, EachNodeOnTheWayChecksTheValueThatReachesIt)
{
    // A rate over a period that moves in steps of 4 from 10 up to 32, and a float right over the period.
    const CTestMap map(
        Node("IntReg", "R", At(0, 1)) + Node("Enumeration", "M", Entry("Fine", 0) + Entry("Off", 1) + Tag("Value", 0)) +
        Held("Raw", 10, Tag("pValue", "R") + Tag("Min", 10) + Tag("Max", 32) + Tag("Inc", 4)) +
        Node("Converter", "C",
             Variable("M", "M") + Tag("FormulaTo", "M = 0 ? 1000 / FROM : 0") +
                 Tag("FormulaFrom", "M = 0 ? 1000 / TO : 0") + Tag("pValue", "Raw") + Tag("Slope", "Decreasing")) +
        Node("Float", "Period", Tag("pValue", "Raw")) +
        Node("IntConverter", "Fixed",
             Tag("FormulaTo", "22") + Tag("FormulaFrom", "TO") + Tag("pValue", "Raw") + Tag("Slope", "Varying")));
    auto& rate = map.Float("C");
    // Counted from 10 in steps of 4, the last value not above 32 is 30. The limits of the rate
    // follow from 30 and 10, not from 32.
    EXPECT_EQ(map.Int("Raw").GetMax(), 30);
    EXPECT_EQ(rate.GetMin(), 1000 / 30.0);
    EXPECT_EQ(rate.GetMax(), 100);
    // The third value converts to a little less than 18. It is accepted because it is rounded to
    // 18, which is a step, before the period checks it.
    for (const double value : {rate.GetMin(), rate.GetMax(), 1000 / 18.0 + 1e-9})
    {
        rate.SetValue(value);
        EXPECT_NEAR(rate.GetValue(), value, 1e-6) << value;
    }

    auto& period = map.Float("Period");
    EXPECT_EQ(period.GetInc(), 4);
    // Rounded to 22, which is 10 plus three steps.
    period.SetValue(21.6);
    EXPECT_EQ(map.Int("Raw").GetValue(), 22);

    // These lie beyond the rate's own range, or reach the period between two steps or beyond its range.
    EXPECT_EQ(map.port.writes, 4);
    // The first two convert to 15 and about 16.4, which lie between the steps 14 and 18. The other
    // two lie outside the range of 33.3 to 100.
    for (const double value : {1000 / 15.0, 1000 / 16.4, 3.3, 1e30})
        EXPECT_THROW(rate.SetValue(value), OutOfRangeException) << value;
    EXPECT_THROW(period.SetValue(12.2), OutOfRangeException);
    // With the mode off the formula gives 0, which is below the period's minimum of 10. The mode
    // has no register, so this change does not add to the writes.
    map.Set("M", "Off");
    EXPECT_THROW(rate.SetValue(50), OutOfRangeException);
    EXPECT_EQ(map.port.writes, 4);

    // What reaches the period is what the formula makes of the value.
    map.Int("Fixed").SetValue(14);
    EXPECT_EQ(map.Int("Raw").GetValue(), 22);
    EXPECT_EQ(map.port.writes, 5);

    // A value reaches the register as the formula makes it, however coarse the steps in which it reads back.
    const CTestMap coarse(Node("IntReg", "Raw", At(0)) +
                          Converter("Converter", "FROM * 100", "ROUND(TO / 100)", "Increasing"));
    coarse.Float("C").SetValue(4.3);
    // 4.3 * 100 = 430 is stored even though it reads back as ROUND(4.3) = 4. Comparing the two
    // would refuse a valid value.
    EXPECT_EQ(coarse.port.Peek(0), 430U);
    EXPECT_EQ(coarse.Float("C").GetValue(), 4);
}

// A verified write is checked by the nodes that the value reaches, never by what the register would read back. Each of
// these describes a way in which real cameras read back another value than the one written.

TEST(VerifiedWrite, StartsAOneShotAdjustmentThatReadsBackAsOff)
{
    CTestMap map(
        Node("IntReg", "Raw", At(0)) +
        Converter("IntConverter",
                  "(FROM=0) ? (0x02000000 | (OLD & 0xFEFFFFFF)) : ((FROM=1) ? (0x06000000 | (OLD & 0xFEFFFFFF)) : "
                  "(0x03000000 | OLD))",
                  "((TO | 0xFCFFFFFF) = 0xFFFFFFFF) ? 2 : 0", "Varying", Variable("OLD", "Raw")) +
        Held("No", 0) +
        Node("Enumeration", "ExposureAuto",
             Entry("Off", 0) + Entry("Once", 1) + Entry("Continuous", 2) +
                 Entry("Later", 3, Tag("pIsAvailable", "No")) + Tag("pValue", "C")));
    // The low bits are there to be kept: FormulaTo reads the register through OLD and merges the
    // new code into it.
    map.port.Poke(0, 0x55);
    map.Set("ExposureAuto", "Continuous");
    // 0x03000000 joined with 0x55. Bits 24 and 25 are both set, which is what FormulaFrom takes
    // for 2.
    EXPECT_EQ(map.port.Peek(0), 0x03000055U);
    EXPECT_EQ(map.Text("ExposureAuto"), "Continuous");
    map.Set("ExposureAuto", "Once");
    // Bit 24 is cleared and bits 25 and 26 are set. Without bit 24 the register reads as 0, so
    // Once is written properly but shows as Off.
    EXPECT_EQ(map.port.Peek(0), 0x06000055U);
    EXPECT_EQ(map.Text("ExposureAuto"), "Off");

    // An entry that is unavailable and a value without an entry are refused with different
    // exceptions, both before anything is written.
    EXPECT_THROW(map.Set("ExposureAuto", "Later"), AccessException);
    EXPECT_THROW(map.Get<IEnumeration>("ExposureAuto").SetIntValue(4), InvalidArgumentException);
    EXPECT_EQ(map.port.writes, 2);
}

TEST(VerifiedWrite, TakesEachOfTheEntriesThatShareACode)
{
    // Two bits of the register, and a code beyond them for whatever the table does not know.
    const CTestMap map(Node("MaskedIntReg", "Raw", At(0) + Tag("LSB", 0) + Tag("MSB", 1)) +
                       Converter("IntConverter", "(FROM=0)?(0):((FROM=2)?(1):((FROM=1)?(1):(0xffffffff)))",
                                 "(TO=0)?(0):((TO=1)?(1):(0xffffffff))", "Varying") +
                       Node("Enumeration", "EventNotification",
                            Entry("Off", 0) + Entry("GenICamEvent", 1) + Entry("On", 2) + Tag("pValue", "C")));
    // On has the value 2 and GenICamEvent 1, but both are stored as code 1. That code reads back
    // as 1, so On turns into GenICamEvent.
    for (const auto& [entry, readsAs] :
         {std::pair{"On", "GenICamEvent"}, {"Off", "Off"}, {"GenICamEvent", "GenICamEvent"}})
    {
        map.Set("EventNotification", entry);
        EXPECT_EQ(map.Text("EventNotification"), readsAs) << entry;
    }
    EXPECT_EQ(map.port.Peek(0), 1U);

    // 3 is not in the table and becomes 0xffffffff, which two bits cannot hold. The check of Raw
    // refuses it before the port is reached.
    EXPECT_THROW(map.Int("C").SetValue(3), OutOfRangeException);
    EXPECT_EQ(map.port.writes, 3);
}

TEST(VerifiedWrite, ReachesWhatItsFormulaNeverReadsBack)
{
    // A command that also sets an offset by a converter that reads a constant, and a switch that clears itself.
    const CTestMap map(Held("Locked", 0) + Node("IntReg", "Reg", At(0, 1) + Tag("AccessMode", "WO")) +
                       Held("Offset", 12) + Node("Integer", "Splitter", Tag("pValue", "Reg") + Tag("pValueCopy", "C")) +
                       Node("Command", "StreamingStart",
                            Tag("pIsLocked", "Locked") + Tag("pValue", "Splitter") + Tag("CommandValue", 16)) +
                       Node("IntConverter", "C",
                            Tag("FormulaTo", "(FROM = 16) ? 0 : 12") + Tag("FormulaFrom", "1") +
                                Tag("pValue", "Offset") + Tag("Slope", "Varying")) +
                       Node("IntReg", "Pulse", At(4)) +
                       Node("IntConverter", "Clearing",
                            Tag("FormulaTo", "FROM ? 4 : 0") + Tag("FormulaFrom", "0") + Tag("pValue", "Pulse")) +
                       Node("Boolean", "Reset", Tag("pValue", "Clearing")));
    // The command value 16 goes to Splitter, which passes it on to the register and, as a copy, to
    // the converter. The latter turns 16 into 0 for Offset but reads as the constant 1, so
    // comparing with 16 would wrongly fail.
    map.Get<ICommand>("StreamingStart").Execute();
    // The register has one byte while Peek returns a whole word.
    EXPECT_EQ(map.port.Peek(0) & 0xFF, 16U);
    EXPECT_EQ(map.Int("Offset").GetValue(), 0);
    EXPECT_EQ(map.Int("C").GetValue(), 1);
    // Anything but 16 becomes 12, while the value read stays 1.
    map.Int("C").SetValue(7);
    EXPECT_EQ(map.Int("Offset").GetValue(), 12);
    map.Get<IBoolean>("Reset").SetValue(true);
    // True is written as 4, yet the switch reads as false, since its FormulaFrom is a constant 0.
    EXPECT_EQ(map.port.Peek(4), 4U);
    EXPECT_FALSE(map.Get<IBoolean>("Reset").GetValue());

    // 256 does not fit the one-byte register. The count of 2 below stands for the command and the
    // pulse alone, as Offset has no register.
    EXPECT_THROW(map.Int("Splitter").SetValue(256), OutOfRangeException);
    map.Int("Locked").SetValue(1);
    EXPECT_THROW(map.Get<ICommand>("StreamingStart").Execute(), AccessException);
    EXPECT_EQ(map.port.writes, 2);
}

TEST(VerifiedWrite, WritesWhatItReadsThroughFormulasThatAreNoInverses)
{
    // The way there truncates and the way back rounds, so that many values read back as their neighbour.
    CTestMap map(
        Node("MaskedIntReg", "Raw", At(0) + Tag("LSB", 0) + Tag("MSB", 15)) +
        Converter("Converter", "(FROM * 1.024) & 0x0000FFFF", "(TO / 1.024 + 0.5) & 0x0000FFFF", "Increasing"));
    auto& gain = map.Float("C");
    map.port.Poke(0, 0xABCD002A);
    // The low half holds 42, and 42 / 1.024 + 0.5 is about 41.5, cut to 41. The upper half is not
    // part of Raw.
    EXPECT_EQ(gain.GetValue(), 41);
    EXPECT_EQ(gain.GetMax(), 63999);
    // 41 * 1.024 = 41.98 is cut to 41, which reads back as 40. The maximum is stored as 65534 and
    // not 65535, and reads back one lower too. The upper half 0xABCD has to survive both writes.
    for (const auto& [value, held, readsAs] : {std::tuple{41.0, 0xABCD0029U, 40.0}, {63999.0, 0xABCDFFFEU, 63998.0}})
    {
        gain.SetValue(value);
        EXPECT_EQ(map.port.Peek(0), held) << value;
        EXPECT_EQ(gain.GetValue(), readsAs) << value;
    }

    // Just outside the range of 0 to 63999. Cut to whole numbers, 63999.5 would pass, so the check
    // has to come before the conversion.
    for (const double value : {-1.0, 63999.5})
        EXPECT_THROW(gain.SetValue(value), OutOfRangeException) << value;
    EXPECT_EQ(map.port.writes, 2);
}

TEST(VerifiedWrite, SetsTheCodeThatTheVariablesOfATableGive)
{
    // Each code counts the lines before it. Where the device has no event input its code is 0, which reads as Off.
    const CTestMap map(Held("Lines", 2) + Held("Events", 0) + Node("IntReg", "Reg", At(0)) +
                       Node("Integer", "Raw", Tag("pValue", "Reg") + Tag("Max", 7)) +
                       Node("IntSwissKnife", "Lin", Variable("L", "Lines") + Formula("(L < 1) ? 0 : 1")) +
                       Node("IntSwissKnife", "Ein",
                            Variable("L", "Lines") + Variable("E", "Events") + Formula("(E < 1) ? 0 : L + 1")) +
                       Converter("IntConverter", "(FROM=0)?0:((FROM=1)?LIN1:((FROM=19)?EIN1:(FROM)))",
                                 "(TO=0)?0:((TO=LIN1)?1:((TO=EIN1)?19:(TO)))", "Varying",
                                 Variable("LIN1", "Lin") + Variable("EIN1", "Ein")) +
                       Node("Enumeration", "LineSource",
                            Entry("Off", 0) + Entry("Line1", 1) + Entry("EventInput1", 19) + Tag("pValue", "C")));
    // With two lines and no event input, LIN1 is 1 and EIN1 is 0. The entry's value 19 therefore
    // becomes 0, which the first test of FormulaFrom reads as Off.
    map.Set("LineSource", "EventInput1");
    EXPECT_EQ(map.port.Peek(0), 0U);
    EXPECT_EQ(map.Text("LineSource"), "Off");
    // Now EIN1 is 2 + 1 = 3. The variables are evaluated anew for each access, so the same entry
    // gives code 3 and reads back as itself.
    map.Int("Events").SetValue(1);
    map.Set("LineSource", "EventInput1");
    EXPECT_EQ(map.port.Peek(0), 3U);
    EXPECT_EQ(map.Text("LineSource"), "EventInput1");

    // Eight lines make the code 9, above the maximum of 7 in Raw, so a valid entry can still be
    // refused because of the variables.
    map.Int("Lines").SetValue(8);
    EXPECT_THROW(map.Set("LineSource", "EventInput1"), OutOfRangeException);
    // The converter would let 2 pass unchanged, but the enumeration has no entry with that value
    // and refuses it first.
    EXPECT_THROW(map.Get<IEnumeration>("LineSource").SetIntValue(2), InvalidArgumentException);
    EXPECT_EQ(map.port.writes, 2);
}
} // namespace
