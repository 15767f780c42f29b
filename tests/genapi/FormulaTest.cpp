#include "tests/genapi/NodeMapFixture.h"

#include <numbers>

namespace
{
using namespace GenApi;
using namespace GenICam;

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr double kHuge = std::numeric_limits<double>::max();

std::string Knife(const std::string& kind, const std::string& formula)
{
    return Held("Seven", 7, Tag("Min", 1) + Tag("Max", 99) + Tag("Inc", 2)) +
           Node("Float", "Real", Tag("Value", "2.75")) +
           Node("Boolean", "Flag", Tag("pValue", "Seven") + Tag("OnValue", 7)) +
           Node("Enumeration", "Mode", Entry("On", 5) + Entry("Off", 6) + Tag("Value", 6)) +
           Node(kind, "K",
                Variable("X", "Seven") + Variable("F", "Real") + Variable("B", "Flag") + Variable("M", "Mode") +
                    Variable("Top.Max", "Seven") + Node("Constant", "C", "-3") + Node("Expression", "SUM", "X + C") +
                    Node("Expression", "LOOP", "LOOP") + Formula(formula));
}

std::string Converter(const std::string& kind, const std::string& to, const std::string& from, const std::string& slope)
{
    return Node(kind, "C",
                Tag("FormulaTo", to) + Tag("FormulaFrom", from) + Tag("pValue", "Raw") + Tag("Slope", slope));
}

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
        EXPECT_THROW(map.Int("K").GetValue(), RuntimeException) << formula.substr(0, 20);
        EXPECT_EQ(map.Int("Seven").GetValue(), 7);
    }
}

TEST(Converter, TakesItsRangeFromTargetAndSlope)
{
    struct Case
    {
        const char *from, *slope;
        double min, max;
    };
    const Case cases[] = {{"TO * 2", "Increasing", 0, 20},      {"5 - TO", "Decreasing", -5, 5},
                          {"5 - TO", "Automatic", -5, 5},       {"TO * 2", "Automatic", 0, 20},
                          {"TO * 2", "Varying", -kHuge, kHuge}, {"100 / TO", "Decreasing", 10, kHuge}};
    for (const Case& c : cases)
    {
        const CTestMap map(Held("Raw", 1, Tag("Min", 0) + Tag("Max", 10)) +
                           Converter("Converter", "0", c.from, c.slope));
        EXPECT_EQ(map.Float("C").GetMin(), c.min) << c.from << ' ' << c.slope;
        EXPECT_EQ(map.Float("C").GetMax(), c.max) << c.from << ' ' << c.slope;
    }

    const CTestMap unlimited(Held("Raw", 1) + Converter("IntConverter", "FROM / 2", "TO * 2", "Increasing"));
    unlimited.Int("C").SetValue(-8);
    EXPECT_EQ(unlimited.Int("Raw").GetValue(), -4);
}

TEST(Converter, WhoseEndsBoundNothingTakesEveryValueThatReadsBack)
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
    EXPECT_THROW(codes.Int("C").SetValue(18), OutOfRangeException);

    // Its ends tell an automatic slope nothing either.
    for (const char* slope : {"Varying", "Automatic"})
    {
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
    EXPECT_EQ(converted.GetValue(), 1073741823);
    EXPECT_EQ(converted.GetMax(), 1073741823);
    converted.SetValue(converted.GetValue());
    EXPECT_EQ(map.port.Peek(0), 4294967292U);
    converted.SetValue(converted.GetMax());
    EXPECT_EQ(converted.GetValue(), converted.GetMax());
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
        EXPECT_EQ(map.Int("Whole").GetValue(), value);
    }
    EXPECT_EQ(map.port.Peek(0), 51U);
    map.Set("Choice", "Four");
    EXPECT_EQ(map.Text("Choice"), "Four");
    map.Get<IBoolean>("Flag").SetValue(true);
    EXPECT_TRUE(map.Get<IBoolean>("Flag").GetValue(true));

    // A converter that reads in hundreds takes only whole numbers that it can give back.
    const CTestMap coarse(
        Node("IntReg", "Raw", At(0)) + Converter("Converter", "FROM / 100", "TO * 100", "Increasing") +
        Node("Integer", "Whole", Tag("pValue", "C")) +
        Node("Enumeration", "Choice", Entry("Three", 3) + Entry("Hundred", 100) + Tag("pValue", "C")));
    for (const int64_t refused : {3, 30, 349})
        EXPECT_THROW(coarse.Int("Whole").SetValue(refused), OutOfRangeException) << refused;
    EXPECT_THROW(coarse.Set("Choice", "Three"), OutOfRangeException);
    EXPECT_EQ(coarse.port.writes, 0);
    coarse.Int("Whole").SetValue(300);
    EXPECT_EQ(coarse.Int("Whole").GetValue(), 300);
    coarse.Set("Choice", "Hundred");
    EXPECT_EQ(coarse.Text("Choice"), "Hundred");
    coarse.Float("C").SetValue(449);
    EXPECT_EQ(coarse.port.Peek(0), 4U);
}

TEST(Converter, WritesOnlyWhatReadsBack)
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
    EXPECT_EQ(map.Int("Raw").GetMax(), 30);
    EXPECT_EQ(rate.GetMin(), 1000 / 30.0);
    EXPECT_EQ(rate.GetMax(), 100);
    for (const double value : {rate.GetMin(), rate.GetMax(), 1000 / 18.0 + 1e-9})
    {
        rate.SetValue(value);
        EXPECT_NEAR(rate.GetValue(), value, 1e-6) << value;
    }

    auto& period = map.Float("Period");
    EXPECT_EQ(period.GetInc(), 4);
    period.SetValue(21.6);
    EXPECT_EQ(map.Int("Raw").GetValue(), 22);

    // These meet the period between two steps, beyond its range, or where the formula does not convert them back.
    EXPECT_EQ(map.port.writes, 4);
    for (const double value : {1000 / 15.0, 1000 / 16.4, 3.3, 1e30})
        EXPECT_THROW(rate.SetValue(value), OutOfRangeException) << value;
    EXPECT_THROW(period.SetValue(12.2), OutOfRangeException);
    EXPECT_THROW(map.Int("Fixed").SetValue(14), OutOfRangeException);
    map.Set("M", "Off");
    EXPECT_THROW(rate.SetValue(50), OutOfRangeException);
    EXPECT_EQ(map.port.writes, 4);

    map.Int("Fixed").SetValue(22);
    EXPECT_EQ(map.port.writes, 5);

    // A value keeps to the steps in which the formula reads, however many integers they span.
    const CTestMap coarse(Node("IntReg", "Raw", At(0)) +
                          Converter("Converter", "FROM * 100", "ROUND(TO / 100)", "Increasing"));
    coarse.Float("C").SetValue(4.3);
    EXPECT_EQ(coarse.port.Peek(0), 430U);
    EXPECT_EQ(coarse.Float("C").GetValue(), 4);
}
} // namespace
