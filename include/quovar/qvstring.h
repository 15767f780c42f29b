#pragma once

#include "Export.h"

#include <cstddef>
#include <iosfwd>
#include <string>

namespace Orvesta
{

/// The narrow string of the library's interfaces. Its size does not depend on the standard library in use.
///
/// The text may hold NUL characters, which size() counts. As the source or argument of any operation, copying included,
/// a qvstring stands for its text up to the first NUL.
///
/// It takes no lock: threads may share one only for reading. Failures are standard exceptions and leave the text as it
/// was: std::length_error beyond max_size(), std::bad_alloc, and those named below.
class QUOVAR_API qvstring
{
public:
    /// Owns a wide text made by w_str(). A copy takes the text over and leaves its source null.
    class QUOVAR_API qvwchar
    {
    public:
        /// Takes ownership of an array made with new[].
        explicit qvwchar(const wchar_t* text = nullptr);
        qvwchar(qvwchar& other);
        qvwchar(qvwchar&& other) noexcept;
        /// Would otherwise go through the conversion to a pointer and give the array two owners.
        qvwchar(const qvwchar&) = delete;
        qvwchar& operator=(const qvwchar&) = delete;
        ~qvwchar();

        /// The text, valid as long as this object owns it.
        operator const wchar_t*() const;

    private:
        const wchar_t* m_text;
    };

    /// What a search returns when it finds nothing.
    static const std::size_t npos = static_cast<std::size_t>(-1);
    /// Returns npos.
    static std::size_t _npos();

    qvstring();
    /// A null pointer gives the empty text.
    qvstring(const char* text);
    qvstring(std::size_t count, char c);
    qvstring(const qvstring& other);
    /// Converts as assign(const wchar_t*) does.
    qvstring(const wchar_t* text);
    virtual ~qvstring();

    /// Appends count copies of c.
    virtual qvstring& append(std::size_t count, char c);
    /// Appends other, which may be this string.
    virtual qvstring& append(const qvstring& other);
    /// Takes the wide text as UTF-8. Throws std::runtime_error when it is null or cannot be converted.
    virtual qvstring& assign(const wchar_t* text);
    /// Takes count copies of c as the text.
    virtual qvstring& assign(std::size_t count, char c);
    /// Takes the text of other; assigning a string to itself changes nothing.
    virtual qvstring& assign(const qvstring& other);
    /// Negative, 0 or positive as the whole text, compared as unsigned bytes, is below, equal to or above other.
    virtual int compare(const qvstring& other) const;
    /// The text, read as UTF-8, as a wide text. Throws std::runtime_error when it cannot be converted.
    virtual qvwchar w_str() const;
    /// The NUL-terminated text, valid until the string changes or ends.
    virtual const char* c_str() const;
    virtual bool empty() const;

    /// \name The position of the first match at or after pos, or npos.
    /// A pointer must not be null. With a count, the needle is that many characters, which it must have.
    /// \{
    virtual std::size_t find(const char* text, std::size_t pos, std::size_t count) const;
    virtual std::size_t find(const char* text, std::size_t pos = 0) const;
    virtual std::size_t find(const qvstring& text, std::size_t pos, std::size_t count) const;
    virtual std::size_t find(const qvstring& text, std::size_t pos = 0) const;
    virtual std::size_t find(char c, std::size_t pos = 0) const;
    /// \}

    /// The same as size().
    virtual std::size_t length() const;
    /// The number of characters, NULs included.
    virtual std::size_t size() const;
    /// Cuts the text to n characters, or fills it up with NULs.
    virtual void resize(std::size_t n);
    virtual std::size_t max_size() const;
    /// At most count characters from pos on. Throws std::out_of_range when pos is above size().
    virtual qvstring substr(std::size_t pos = 0, std::size_t count = npos) const;
    /// The position of the first character at or after pos that is in the set, or npos.
    virtual std::size_t find_first_of(const qvstring& set, std::size_t pos = 0) const;
    /// The position of the first character at or after pos that is not in the set, or npos.
    virtual std::size_t find_first_not_of(const qvstring& set, std::size_t pos = 0) const;
    /// Exchanges the whole texts, NULs included.
    virtual void swap(qvstring& other);

    qvstring& operator+=(const qvstring& other);
    qvstring& operator+=(char c);
    qvstring& operator=(const qvstring& other);
    qvstring& operator=(const wchar_t* text);

    /// \name Comparisons by compare(). A pointer must not be null.
    /// \{
    bool operator==(const qvstring& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const qvstring& other) const;
    bool operator!=(const char* text) const;
    bool operator<(const qvstring& other) const;
    bool operator>(const qvstring& other) const;
    /// \}

    /// The same as c_str().
    operator const char*() const;

    /// \name A string on the heap lives in the library's heap, whichever side makes or deletes it.
    /// \{
    static void* operator new(std::size_t size);
    static void operator delete(void* memory);
    static void* operator new(std::size_t size, void* address);
    static void operator delete(void* memory, void* address);
    /// \}

private:
    const std::string& GetInternalString() const;
    std::string& GetInternalString();
    qvstring& Changed();

    const char* m_text; ///< Lets a debugger show the text, which it cannot find in m_storage.
    alignas(8) unsigned char m_storage[64];
};

/// \name Concatenation. A null pointer counts as the empty text.
/// \{
QUOVAR_API qvstring operator+(const qvstring& a, const qvstring& b);
QUOVAR_API qvstring operator+(const qvstring& a, const char* b);
QUOVAR_API qvstring operator+(const char* a, const qvstring& b);
/// \}

// Without these two, "text" == string would compile and compare two addresses.
inline bool operator==(const char* a, const qvstring& b)
{
    return b.operator==(a);
}

inline bool operator!=(const char* a, const qvstring& b)
{
    return b.operator!=(a);
}

/// Reads up to the next line feed, as std::getline does. The line is empty when nothing was read.
QUOVAR_API std::istream& getline(std::istream& in, qvstring& line);
/// Reads up to the next delimiter, as std::getline does. The line is empty when nothing was read.
QUOVAR_API std::istream& getline(std::istream& in, qvstring& line, char delimiter);

} // namespace Orvesta
