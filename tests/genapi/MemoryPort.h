/*
 * Serves register reads and writes from a sparse map of bytes, and a pattern function answers for
 * addresses that nobody has stored. Read and Write count their calls and run the hooks, whereas
 * Peek and Poke touch the same bytes with neither, so a test can play the device.
 */
#pragma once

#include "platform/genapi/GenApi.h"

#include <functional>
#include <unordered_map>

/// A device that is nothing but memory.
class CMemoryPort : public GenApi::IPort
{
public:
    /// Gives the bytes that nobody has written.
    using Pattern = uint8_t (*)(uint64_t address);

    static uint8_t Zeros(uint64_t) { return 0; }
    static uint8_t Ones(uint64_t) { return 0xFF; }
    // Bits 24 to 31 of the product, so an address gives the same byte on each read; address 1
    // gives 0x9E.
    static uint8_t Hash(uint64_t address) { return static_cast<uint8_t>(address * 2654435761U >> 24); }

    explicit CMemoryPort(Pattern pattern = Zeros) : m_pattern(pattern) {}

    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }

    void Read(void* buffer, int64_t address, int64_t length) override
    {
        ++reads;
        // Runs before the bytes are gathered, so a Poke from the hook shows in this very read.
        if (beforeRead)
            beforeRead(address);
        for (int64_t i = 0; i < length; ++i)
            static_cast<uint8_t*>(buffer)[i] = Byte(static_cast<uint64_t>(address) + static_cast<uint64_t>(i));
    }

    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        ++writes;
        for (int64_t i = 0; i < length; ++i)
            m_written[static_cast<uint64_t>(address) + static_cast<uint64_t>(i)] =
                static_cast<const uint8_t*>(buffer)[i];
        // The bytes are stored by now, so a hook that throws does not undo the write.
        if (afterWrite)
            afterWrite(address);
    }

    /// Four little-endian bytes, behind the back of the node map.
    uint32_t Peek(uint64_t address) const
    {
        uint32_t word = 0;
        for (unsigned i = 0; i < 4; ++i)
            word |= uint32_t{Byte(address + i)} << 8 * i;
        return word;
    }

    void Poke(uint64_t address, uint32_t word)
    {
        for (unsigned i = 0; i < 4; ++i)
            m_written[address + i] = static_cast<uint8_t>(word >> 8 * i);
    }

    int reads = 0;
    int writes = 0;
    std::function<void(int64_t address)> beforeRead;
    std::function<void(int64_t address)> afterWrite;

private:
    uint8_t Byte(uint64_t address) const
    {
        const auto found = m_written.find(address);
        return found == m_written.end() ? m_pattern(address) : found->second;
    }

    Pattern m_pattern;
    std::unordered_map<uint64_t, uint8_t> m_written;
};
