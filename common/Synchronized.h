#pragma once

#include <mutex>
#include <utility>

/// A value that threads read and replace as a whole.
template <class T>
class CSynchronized
{
public:
    CSynchronized() = default;
    explicit CSynchronized(T value) : m_value(std::move(value)) {}

    T Get() const
    {
        const std::lock_guard lock(m_mutex);
        return m_value;
    }

    /// Returns the former value, which is so destroyed outside the lock.
    T Set(T value)
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_value, std::move(value));
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};
