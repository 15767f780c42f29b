#pragma once

/// A field of a record with its valid flag. A value that could not be read is zero or empty.
template <class T>
struct Reported
{
    T value{};
    bool valid = false;

    T ValueOr(T missing) const { return valid ? value : missing; }
};
