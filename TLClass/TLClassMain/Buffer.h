#pragma once

#include "TLClass/TLClassLoadTL/GenTLLib.h"

#include <memory>

/// One buffer of a stream's pool: memory of our own that the producer fills. The producer hands the object's address
/// back with each frame.
class CBuffer : CUnCopyable
{
public:
    CBuffer(const CGenTLLib* lib, GenTL::DS_HANDLE stream) : m_lib(lib), m_stream(stream) {}

    /// Keeps the memory when it fits already. The alignment is that of the address; 0 asks for none.
    void AllocateBuffer(uint64_t size, size_t alignment = 0);
    void AnnounceBuffer();
    void QueueBuffer();
    /// Keeps the memory. False when the producer refused, and so may still write to it.
    bool RevokeBuffer();

    bool IsAnnounced() const { return m_handle != nullptr; }

private:
    const CGenTLLib* m_lib;
    GenTL::DS_HANDLE m_stream;
    GenTL::BUFFER_HANDLE m_handle = nullptr;
    std::unique_ptr<uint8_t[]> m_storage;
    uint8_t* m_memory = nullptr; // the aligned address within m_storage
    uint64_t m_size = 0;
};
