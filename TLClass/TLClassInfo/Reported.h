#pragma once

#include <tuple>

/// A field of a record with its valid flag. A value that could not be read is zero or empty.
template <class T>
struct Reported
{
    T value{};
    bool valid = false;

    T ValueOr(T missing) const { return valid ? value : missing; }
};

// A record lists its reported fields in a static Fields(), as pointers to its members.

/// Whether the producer gave every field of the record.
template <class Record>
bool IsWhole(const Record& record)
{
    return std::apply([&](auto... field) { return ((record.*field).valid && ...); }, Record::Fields());
}

/// What is known of a module after a new reading: each field that the reading gave, and for each that it did not, what
/// was known before. So one query that fails does not wipe out what an earlier one read.
template <class Record>
Record Refreshed(Record known, const Record& reading)
{
    const auto take = [&](auto field) {
        if ((reading.*field).valid)
            known.*field = reading.*field;
    };
    std::apply([&](auto... field) { (take(field), ...); }, Record::Fields());
    return known;
}
