// The figures of the table with which a run of the benchmarks ends.
#pragma once

#include <optional>
#include <string>

/// The median of one benchmark over that of another, both measured in this run.
struct Figure
{
    std::string work;             ///< The table's line.
    std::string measured;         ///< The benchmark's name as it is reported, without suffixes such as "/real_time".
    std::string reference;        ///< Empty for a figure that is the measured value itself.
    std::optional<double> atMost; ///< Nothing for a figure that is only reported.
    std::string counter{};        ///< The user counter to compare; empty for the time of an iteration.
};

/// Adds a line to the table. Returns true, so that a constant at namespace scope can call it.
bool AddFigure(Figure figure);
