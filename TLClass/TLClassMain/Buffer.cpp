/*
 * Manages one buffer through its cycle: allocate, announce, queue, revoke. A non-null handle marks
 * it as announced; revoke before allocating another size, which frees the old memory.
 */
#include "TLClass/TLClassMain/Buffer.h"

#include "TLClass/TLClassMain/GenTLErrrorCodeVerifier.h"

#include <utility>

namespace
{

constexpr size_t kCacheLine = 64;

/// A producer's alignment need not be a power of two.
size_t PaddingToAlign(const uint8_t* address, size_t alignment)
{
    // Address 1003 with alignment 24 gives 24 - 19 = 5, hence 1008. The outer remainder turns a
    // full 24 into 0 for an aligned address.
    return (alignment - reinterpret_cast<uintptr_t>(address) % alignment) % alignment;
}

} // namespace

void CBuffer::AllocateBuffer(uint64_t size, size_t alignment)
{
    if (size == 0)
        throw CUnexpectedError("Can not allocate zero bytes memory", QV_HERE);
    // 64 also satisfies each alignment that divides it, so 16 becomes 64, while 24 and 128 stay.
    if (alignment == 0 || kCacheLine % alignment == 0)
        alignment = kCacheLine;
    if (size == m_size && PaddingToAlign(m_memory, alignment) == 0)
        return;

    try
    {
        if (size > SIZE_MAX - alignment)
            throw std::bad_array_new_length();
        // The spare alignment - 1 bytes leave room to move the start: 100 bytes at 64 take 163.
        m_storage = std::make_unique_for_overwrite<uint8_t[]>(size + alignment - 1);
    }
    catch (const std::bad_alloc& error)
    {
        throw CUnexpectedError(error.what(), QV_HERE);
    }
    m_memory = m_storage.get() + PaddingToAlign(m_storage.get(), alignment);
    m_size = size;
}

void CBuffer::AnnounceBuffer()
{
    if (IsAnnounced())
        return;
    if (m_size == 0)
        throw CUnexpectedError("Can not announce a buffer before allocating it", QV_HERE);

    GenTL::BUFFER_HANDLE handle = nullptr;
    Verifier::ThrowExceptionIfFailed(m_lib->DSAnnounceBuffer(m_stream, m_memory, m_size, this, &handle), m_lib,
                                     QV_HERE);
    m_handle = handle;
}

void CBuffer::QueueBuffer()
{
    if (!IsAnnounced())
        throw CUnexpectedError("Can not queue a buffer before announcing it", QV_HERE);
    Verifier::ThrowExceptionIfFailed(m_lib->DSQueueBuffer(m_stream, m_handle), m_lib, QV_HERE);
}

bool CBuffer::RevokeBuffer()
{
    if (!IsAnnounced())
        return true;
    // Cleared first, so even after a refusal the buffer counts as not announced.
    const GenTL::BUFFER_HANDLE handle = std::exchange(m_handle, nullptr);
    return Verifier::LogErrorIfFailed(m_lib->DSRevokeBuffer(m_stream, handle, nullptr, nullptr), m_lib, QV_HERE);
}
