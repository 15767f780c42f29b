#include "quovar/qvstring.h"

#include "platform/os/Os.h"

#include <istream>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace Orvesta
{
namespace
{

/// Each standard library words its own check differently.
void CheckRoom(std::size_t count, std::size_t room)
{
    if (count > room)
        throw std::length_error("string too long");
}

[[noreturn]] void ThrowConversionError(const char* direction)
{
    const auto code = static_cast<int>(os::LastErrorCode());
    throw std::runtime_error(std::string("Unable to convert ") + direction + ". ErrorCode = " + std::to_string(code));
}

std::string ToUtf8(const wchar_t* text)
{
    std::optional<std::string> narrow = os::WideToUtf8(text);
    if (!narrow)
        ThrowConversionError("UTF16 string to UTF8");
    return std::move(*narrow);
}

} // namespace

const std::size_t qvstring::npos;

qvstring::qvstring() : qvstring("") {}

qvstring::qvstring(const char* text)
{
    static_assert(sizeof(std::string) <= sizeof(m_storage) && alignof(std::string) <= alignof(qvstring));
    ::new (m_storage) std::string(text != nullptr ? text : "");
    Changed();
}

qvstring::qvstring(std::size_t count, char c) : qvstring()
{
    qvstring::assign(count, c);
}

qvstring::qvstring(const qvstring& other) : qvstring(other.GetInternalString().c_str()) {}

qvstring::qvstring(const wchar_t* text) : qvstring()
{
    qvstring::assign(text);
}

qvstring::~qvstring()
{
    std::destroy_at(&GetInternalString());
}

qvstring& qvstring::append(std::size_t count, char c)
{
    CheckRoom(count, max_size() - size());
    GetInternalString().append(count, c);
    return Changed();
}

qvstring& qvstring::append(const qvstring& other)
{
    GetInternalString().append(other.c_str());
    return Changed();
}

qvstring& qvstring::assign(const wchar_t* text)
{
    GetInternalString() = ToUtf8(text);
    return Changed();
}

qvstring& qvstring::assign(std::size_t count, char c)
{
    CheckRoom(count, max_size());
    GetInternalString().assign(count, c);
    return Changed();
}

qvstring& qvstring::assign(const qvstring& other)
{
    if (this != &other)
        GetInternalString().assign(other.c_str());
    return Changed();
}

void qvstring::resize(std::size_t n)
{
    CheckRoom(n, max_size());
    GetInternalString().resize(n);
    Changed();
}

void qvstring::swap(qvstring& other)
{
    GetInternalString().swap(other.GetInternalString());
    Changed();
    other.Changed();
}

qvstring& qvstring::operator+=(const qvstring& other)
{
    return append(other);
}

qvstring& qvstring::operator+=(char c)
{
    return append(1, c);
}

qvstring& qvstring::operator=(const qvstring& other) // NOLINT(bugprone-unhandled-self-assignment): assign does
{
    assign(other);
    return *this;
}

qvstring& qvstring::operator=(const wchar_t* text)
{
    assign(text);
    return *this;
}

const char* qvstring::c_str() const
{
    return GetInternalString().c_str();
}

qvstring::operator const char*() const
{
    return GetInternalString().c_str();
}

qvstring::qvwchar qvstring::w_str() const
{
    const std::optional<std::wstring> wide = os::Utf8ToWide(c_str());
    if (!wide)
        ThrowConversionError("UTF8 string to UTF16");
    auto array = std::make_unique<wchar_t[]>(wide->size() + 1);
    wide->copy(array.get(), wide->size());
    return qvwchar(array.release());
}

qvstring qvstring::substr(std::size_t pos, std::size_t count) const
{
    if (pos > size())
        throw std::out_of_range("invalid string position");
    return GetInternalString().substr(pos, count).c_str();
}

bool qvstring::empty() const
{
    return GetInternalString().empty();
}

std::size_t qvstring::length() const
{
    return GetInternalString().size();
}

std::size_t qvstring::size() const
{
    return GetInternalString().size();
}

std::size_t qvstring::max_size() const
{
    return GetInternalString().max_size();
}

std::size_t qvstring::_npos()
{
    return npos;
}

std::size_t qvstring::find(const char* text, std::size_t pos, std::size_t count) const
{
    return GetInternalString().find(text, pos, count);
}

std::size_t qvstring::find(const char* text, std::size_t pos) const
{
    return GetInternalString().find(text, pos);
}

std::size_t qvstring::find(const qvstring& text, std::size_t pos, std::size_t count) const
{
    return GetInternalString().find(text.c_str(), pos, count);
}

std::size_t qvstring::find(const qvstring& text, std::size_t pos) const
{
    return GetInternalString().find(text.c_str(), pos);
}

std::size_t qvstring::find(char c, std::size_t pos) const
{
    return GetInternalString().find(c, pos);
}

std::size_t qvstring::find_first_of(const qvstring& set, std::size_t pos) const
{
    return GetInternalString().find_first_of(set.c_str(), pos);
}

std::size_t qvstring::find_first_not_of(const qvstring& set, std::size_t pos) const
{
    return GetInternalString().find_first_not_of(set.c_str(), pos);
}

int qvstring::compare(const qvstring& other) const
{
    return GetInternalString().compare(other.c_str());
}

bool qvstring::operator==(const qvstring& other) const
{
    return compare(other) == 0;
}

bool qvstring::operator!=(const qvstring& other) const
{
    return compare(other) != 0;
}

bool qvstring::operator<(const qvstring& other) const
{
    return compare(other) < 0;
}

bool qvstring::operator>(const qvstring& other) const
{
    return compare(other) > 0;
}

bool qvstring::operator==(const char* text) const
{
    return GetInternalString() == text;
}

bool qvstring::operator!=(const char* text) const
{
    return GetInternalString() != text;
}

void* qvstring::operator new(std::size_t size)
{
    return ::operator new(size);
}

void qvstring::operator delete(void* memory)
{
    ::operator delete(memory);
}

void* qvstring::operator new(std::size_t /*size*/, void* address)
{
    return address;
}

void qvstring::operator delete(void* /*memory*/, void* /*address*/) {}

const std::string& qvstring::GetInternalString() const
{
    return *std::launder(reinterpret_cast<const std::string*>(m_storage));
}

std::string& qvstring::GetInternalString()
{
    return *std::launder(reinterpret_cast<std::string*>(m_storage));
}

qvstring& qvstring::Changed()
{
    m_text = GetInternalString().c_str();
    return *this;
}

qvstring::qvwchar::qvwchar(const wchar_t* text) : m_text(text) {}

qvstring::qvwchar::qvwchar(qvwchar& other) : m_text(std::exchange(other.m_text, nullptr)) {}

qvstring::qvwchar::qvwchar(qvwchar&& other) noexcept : m_text(std::exchange(other.m_text, nullptr)) {}

qvstring::qvwchar::~qvwchar()
{
    delete[] m_text;
}

qvstring::qvwchar::operator const wchar_t*() const
{
    return m_text;
}

qvstring operator+(const qvstring& a, const qvstring& b)
{
    qvstring sum(a);
    sum.append(b);
    return sum;
}

qvstring operator+(const qvstring& a, const char* b)
{
    return a + qvstring(b);
}

qvstring operator+(const char* a, const qvstring& b)
{
    return qvstring(a) + b;
}

std::istream& getline(std::istream& in, qvstring& line)
{
    return getline(in, line, in.widen('\n'));
}

std::istream& getline(std::istream& in, qvstring& line, char delimiter)
{
    std::string text;
    std::getline(in, text, delimiter);
    line.assign(qvstring(text.c_str()));
    return in;
}

} // namespace Orvesta
