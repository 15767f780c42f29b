// The strings and the failures of node maps.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace GenICam
{
using gcstring = std::string;
using gcstring_vector = std::vector<gcstring>;

/// Deliberately no std::exception: callers tell a node map's failures from those that its port lets through.
class GenericException
{
public:
    explicit GenericException(gcstring text) : m_text(std::make_shared<const gcstring>(std::move(text))) {}
    GenericException(const GenericException&) = default;
    GenericException& operator=(const GenericException&) = default;
    virtual ~GenericException() = default;

    const char* what() const noexcept { return m_text->c_str(); }

private:
    std::shared_ptr<const gcstring> m_text; // Shared, so that copying an exception cannot throw.
};

/// The node cannot be read or written in its present state.
class AccessException : public GenericException
{
public:
    using GenericException::GenericException;
};

/// An argument means nothing to the node: an unknown entry, a text that is no number.
class InvalidArgumentException : public GenericException
{
public:
    using GenericException::GenericException;
};

/// A value misses the node's range, increment or length.
class OutOfRangeException : public GenericException
{
public:
    using GenericException::GenericException;
};

/// The description is faulty, or does not fit what the device holds.
class RuntimeException : public GenericException
{
public:
    using GenericException::GenericException;
};
} // namespace GenICam
