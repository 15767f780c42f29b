// How an entry point answers: refusals, the last-error text, and the replies to information queries.
#pragma once

#include "platform/gentl/GenTL.h"

#include <string>

namespace sim
{

using namespace GenTL;

/// Thrown inside the producer; the entry point turns it into its status.
struct Refusal
{
    GC_ERROR status;
    const char* text;
};

inline void Require(bool condition, GC_ERROR status, const char* text)
{
    if (!condition)
        throw Refusal{status, text};
}

/// What an argument points to, which must exist.
template <class T>
T& Deref(T* pointer)
{
    Require(pointer != nullptr, GC_ERR_INVALID_PARAMETER, "An argument is null");
    return *pointer;
}

inline std::string TextOf(const char* text)
{
    return &Deref(text);
}

/// Makes this the calling thread's last error and returns its status. The text must be a literal.
GC_ERROR Fail(GC_ERROR status, const char* text);
Refusal LastError();

/// The out-arguments of a query. A null buffer asks for the size alone.
class CReply
{
public:
    CReply(INFO_DATATYPE* type, void* buffer, size_t* size) : m_type(type), m_buffer(buffer), m_size(size) {}
    CReply(char* text, size_t* size) : CReply(nullptr, text, size) {}

    GC_ERROR Text(const std::string& text) const { return Put(INFO_DATATYPE_STRING, text.c_str(), text.size() + 1); }
    GC_ERROR Size(size_t value) const { return Put(INFO_DATATYPE_SIZET, &value, sizeof value); }
    GC_ERROR Int32(int32_t value) const { return Put(INFO_DATATYPE_INT32, &value, sizeof value); }
    GC_ERROR UInt64(uint64_t value) const { return Put(INFO_DATATYPE_UINT64, &value, sizeof value); }
    GC_ERROR Bool(bool8_t value) const { return Put(INFO_DATATYPE_BOOL8, &value, sizeof value); }
    GC_ERROR Pointer(void* value) const { return Put(INFO_DATATYPE_PTR, static_cast<void*>(&value), sizeof value); }
    GC_ERROR Put(INFO_DATATYPE type, const void* data, size_t size) const;

    static GC_ERROR NotAvailable() { return Fail(GC_ERR_NOT_AVAILABLE, "The information is not available"); }
    static GC_ERROR Unknown() { return Fail(GC_ERR_NOT_IMPLEMENTED, "The information command is not implemented"); }

private:
    INFO_DATATYPE* m_type;
    void* m_buffer;
    size_t* m_size;
};

} // namespace sim
