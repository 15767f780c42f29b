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

    /// Replaces the value with what `change` makes of it, in one step.
    template <class Change>
    void Update(const Change& change)
    {
        const std::lock_guard lock(m_mutex);
        m_value = change(std::as_const(m_value));
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};
