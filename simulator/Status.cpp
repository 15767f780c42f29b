#include "simulator/Status.h"

#include <cstring>

namespace sim
{
namespace
{
thread_local Refusal lastError{GC_ERR_SUCCESS, "No error"};
}

GC_ERROR Fail(GC_ERROR status, const char* text)
{
    lastError = {status, text};
    return status;
}

Refusal LastError()
{
    return lastError;
}

GC_ERROR CReply::Put(INFO_DATATYPE type, const void* data, size_t size) const
{
    const size_t room = m_buffer ? Deref(m_size) : size;
    Deref(m_size) = size;
    if (m_type)
        *m_type = type;
    Require(room >= size, GC_ERR_BUFFER_TOO_SMALL, "The buffer is too small");
    if (m_buffer && size > 0)
        std::memcpy(m_buffer, data, size);
    return GC_ERR_SUCCESS;
}

} // namespace sim
