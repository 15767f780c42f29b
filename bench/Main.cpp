#include "bench/Figures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace
{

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
            if (run.error_occurred || run.aggregate_name == "median")
                ConsoleReporter::ReportRuns({run});
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;

            const benchmark::BenchmarkName& name = run.run_name;
            auto& values = m_values[name.args.empty() ? name.function_name : name.function_name + "/" + name.args];
            values[""].push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
            for (const auto& [counter, value] : run.counters)
                values[counter].push_back(value);
        }
    }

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

/// Prints every figure, also one that this run could not measure: its benchmark failed, was filtered out or does not
/// exist on this platform. A missed target is a finding to profile, not a failure of the run, so it only shows.
void PrintFigures(CCollectingReporter& results)
{
    std::vector<const Figure*> missed;
    size_t unmeasured = 0;
    std::printf("\n%-88s %12s %9s\n", "work", "measured", "at most");
    for (const Figure& figure : Figures())
    {
        const auto measured = results.Median(figure.measured, figure.counter);
        const auto reference = figure.reference.empty() ? 1.0 : results.Median(figure.reference, figure.counter);
        const auto value = measured && reference ? std::optional(*measured / *reference) : std::nullopt;

        std::printf("%-88s", figure.work.c_str());
        if (value)
            std::printf(" %12.2f", *value);
        else
            std::printf(" %12s", "not measured");
        if (figure.atMost)
            std::printf(" %9.2f", *figure.atMost);
        if (value && figure.atMost && *value > *figure.atMost)
        {
            std::printf("  MISSED");
            missed.push_back(&figure);
        }
        std::printf("\n");
        unmeasured += value ? 0 : 1;
    }

    std::printf("\n%zu of %zu figures missed their targets, and %zu were not measured.\n", missed.size(),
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

int main(int argc, char** argv)
{
    // Short, interleaved repetitions put both sides of a ratio under the same load. The caller's flags come later and
    // win.
    std::string defaults[] = {"--benchmark_repetitions=9", "--benchmark_min_time=0.1",
                              "--benchmark_enable_random_interleaving=true"};
    std::vector<char*> arguments(argv, argv + argc);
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
