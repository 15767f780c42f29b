#pragma once

#include "simulator/Registers.h"

#include <array>

namespace sim
{

/// The memory behind a port: big-endian in the GigE producer and little-endian in the others.
class CRegisterFile
{
public:
    explicit CRegisterFile(Kind kind);

    void Read(uint64_t address, std::span<uint8_t> bytes) const;
    /// A write from outside, which must lie within one writable register. `accept` sees the new value in place, and
    /// undoes the write by throwing.
    void Write(uint64_t address, std::span<const uint8_t> bytes, const std::function<void(std::string_view)>& accept);

    // The owner's own access, which nothing restricts.
    uint32_t Get(std::string_view name) const;
    double GetNumber(std::string_view name) const;
    std::string GetText(std::string_view name) const;
    void Set(std::string_view name, uint64_t value);
    void SetText(std::string_view name, std::string_view text);
    /// The five texts that name a camera.
    void SetNames(const Camera& camera);
    /// The four registers "<prefix>MACAddress" and so on.
    void SetAddresses(const std::string& prefix, uint64_t mac, const Address& address);

    /// The bytes that put this value into a numeric register.
    static std::vector<uint8_t> Encode(const Register& target, double value);
    static std::vector<uint8_t> EncodeInteger(uint64_t value, size_t length);

private:
    uint64_t Load(const Register& source) const;
    void Store(uint64_t address, std::span<const uint8_t> bytes);

    Kind m_kind;
    std::array<uint8_t, kRegisterSpace> m_bytes{};
};

} // namespace sim
