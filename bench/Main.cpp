/*
 * Runs the registered benchmarks and then prints a table that compares their medians with targets.
 * AddFigure fills a shared list, which may happen before main. During the run, CCollectingReporter
 * stores times and counters under the benchmarks' names, and ReportRatios hands its results over
 * as counters. PrintFigures joins the two by name, so it has to come after the run.
 */
#include "bench/Figures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace
{

// A static inside the function is constructed at its first use, so constants in other files can
// add figures whatever the order in which files are initialised.
std::vector<Figure>& Figures()
{
    static std::vector<Figure> figures;
    return figures;
}

/// Keeps the values of every repetition, and shows only the medians.
class CCollectingReporter : public benchmark::ConsoleReporter
{
public:
    CCollectingReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            m_failed = m_failed || run.error_occurred;
            // A benchmark that makes a figure in turns runs once.
            if (run.error_occurred || run.aggregate_name == "median" || run.repetitions == 1)
                ConsoleReporter::ReportRuns({run});
            // Aggregates such as means are skipped, so that only real measurements enter the
            // medians.
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;

            const benchmark::BenchmarkName& name = run.run_name;
            // The key leaves out suffixes for things like the number of iterations or repetitions,
            // which the library keeps in separate fields of the name.
            auto& values = m_values[name.args.empty() ? name.function_name : name.function_name + "/" + name.args];
            // The time is a total over the iterations: 0.1 s in 50 iterations is stored as 0.002.
            // The empty key holds times, matching a figure with an empty counter.
            values[""].push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
            for (const auto& [counter, value] : run.counters)
                values[counter].push_back(value);
        }
    }

    // Looking up an unknown name adds an empty entry and returns nothing. Nine repetitions give
    // the element 4 after sorting; an even number gives the upper of the middle two.
    std::optional<double> Median(const std::string& name, const std::string& counter)
    {
        std::vector<double>& values = m_values[name][counter];
        if (values.empty())
            return std::nullopt;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    bool Failed() const { return m_failed; }

private:
    std::map<std::string, std::map<std::string, std::vector<double>>> m_values;
    bool m_failed = false;
};

constexpr const char* kRatio = "ratio";
constexpr const char* kFirstQuartile = "ratioQ1";
constexpr const char* kThirdQuartile = "ratioQ3";

/// Prints every figure, also one that this run could not measure: its benchmark failed, was filtered out or does not
/// exist on this platform. A missed target is a finding to profile, not a failure of the run, so it only shows.
void PrintFigures(CCollectingReporter& results)
{
    const auto print = [](std::optional<double> value) {
        if (value)
            std::printf(" %8.2f", *value);
        else
            std::printf(" %8s", "-");
    };
    std::vector<const Figure*> missed;
    size_t unmeasured = 0;
    std::printf("\n%-88s %8s %11s %8s %8s\n", "work", "in turns", "middle half", "back to", "at most");
    std::printf("%-88s %8s %11s %8s\n", "", "", "of turns", "back");
    for (const Figure& figure : Figures())
    {
        const auto measured = results.Median(figure.measured, figure.counter);
        // Dividing by 1 leaves the measured value itself as the figure.
        const auto reference = figure.reference.empty() ? 1.0 : results.Median(figure.reference, figure.counter);
        const auto backToBack = measured && reference ? std::optional(*measured / *reference) : std::nullopt;
        const auto inTurns = results.Median(figure.inTurns, kRatio);
        // There is no fallback: if the benchmark in turns did not run, the figure counts as
        // unmeasured even when the back-to-back ratio exists.
        const auto value = figure.inTurns.empty() ? backToBack : inTurns;

        std::printf("%-88s", figure.work.c_str());
        print(inTurns);
        // ReportRatios sets its three counters together, so the quartiles exist wherever the ratio
        // does.
        if (inTurns)
            std::printf("   %.2f-%.2f", *results.Median(figure.inTurns, kFirstQuartile),
                        *results.Median(figure.inTurns, kThirdQuartile));
        else
            std::printf(" %11s", "");
        print(backToBack);
        if (figure.atMost)
            std::printf(" %8.2f", *figure.atMost);
        // A value equal to its target passes, which is what lets a target of 0 allocations be met.
        if (value && figure.atMost && *value > *figure.atMost)
        {
            std::printf("  MISSED");
            missed.push_back(&figure);
        }
        std::printf("\n");
        unmeasured += value ? 0 : 1;
    }

    std::printf("\nA target applies to the figure in turns where there is one.\n");
    std::printf("%zu of %zu figures missed their targets, and %zu were not measured.\n", missed.size(),
                Figures().size(), unmeasured);
    for (const Figure* figure : missed)
        std::printf("MISSED: %s\n", figure->work.c_str());
}

} // namespace

bool AddFigure(Figure figure)
{
    Figures().push_back(std::move(figure));
    return true;
}

void ReportRatios(benchmark::State& state, std::vector<double> ratios)
{
    // There must be at least one ratio, because the size minus 1 below is unsigned and would wrap
    // around.
    std::sort(ratios.begin(), ratios.end());
    // Multiplying before dividing keeps the index exact: for 41 ratios, 40 * 3 / 4 is 30.
    const auto at = [&](size_t quarters) { return ratios[(ratios.size() - 1) * quarters / 4]; };
    state.counters[kRatio] = at(2);
    state.counters[kFirstQuartile] = at(1);
    state.counters[kThirdQuartile] = at(3);
}

int main(int argc, char** argv)
{
    // Short, interleaved repetitions put both sides of a ratio under the same load. The caller's flags come later and
    // win.
    std::string defaults[] = {"--benchmark_repetitions=9", "--benchmark_min_time=0.1",
                              "--benchmark_enable_random_interleaving=true"};
    std::vector<char*> arguments(argv, argv + argc);
    // The defaults go right after the program's name and so before the caller's flags. The
    // arguments point into the strings of `defaults`, which must outlive the parsing.
    for (std::string& flag : defaults)
        arguments.insert(arguments.begin() + 1, flag.data());

    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;

    CCollectingReporter results;
    benchmark::RunSpecifiedBenchmarks(&results);
    PrintFigures(results);
    return results.Failed() ? 1 : 0;
}
