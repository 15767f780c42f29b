// The figures of the table with which a run of the benchmarks ends.
#pragma once

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

/// The median of one benchmark over that of another, both measured in this run, and where a benchmark measures the two
/// in turns, the ratio that it measured.
struct Figure
{
    std::string work;             ///< The table's line.
    std::string measured;         ///< The benchmark's name as it is reported, without suffixes such as "/real_time".
    std::string reference;        ///< Empty for a figure that is the measured value itself.
    std::optional<double> atMost; ///< Nothing for a figure that is only reported.
    std::string counter{};        ///< The user counter to compare; empty for the time of an iteration.
    /// A benchmark that reports the figure with ReportRatios. Where there is one, the target applies to it.
    std::string inTurns{};
};

/// Adds a line to the table. Returns true, so that a constant at namespace scope can call it.
bool AddFigure(Figure figure);

/// Reports the median and the quartiles of ratios that were each measured in one pair of turns.
void ReportRatios(benchmark::State& state, std::vector<double> ratios);
