/*
 * Keeps a port's registers as one block of bytes and translates numbers and texts to and from it.
 * Names are looked up in the table of the port's kind. EncodeInteger and Load are each other's
 * inverse and share ShiftOfByte, so the byte order is decided in one place. Write is the path with
 * access checks; the setters go straight to Store.
 */
#include "simulator/RegisterFile.h"

#include "simulator/Identity.h"
#include "simulator/Status.h"

#include <bit>

namespace sim
{
namespace
{

// For a 4-byte register, byte 0 is shifted by 24 in the GigE producer and by 0 in the others.
size_t ShiftOfByte(size_t index, size_t length)
{
    return 8 * (Self().IsGigE() ? length - 1 - index : index);
}

bool Contains(uint64_t start, uint64_t length, uint64_t address, size_t size)
{
    // Subtracting instead of adding address and size keeps addresses near the top of the 64-bit
    // range from wrapping round. In a register of 4 bytes at 0x200, two bytes at 0x202 fit and
    // three do not.
    return address >= start && address - start < length && size <= length - (address - start);
}

} // namespace

CRegisterFile::CRegisterFile(Kind kind) : m_kind(kind)
{
    // The memory starts as zeros, so only other values are stored. Skipping zero also keeps long
    // texts away from Encode, which refuses more than 8 bytes.
    for (const Register& each : RegistersOf(kind))
        if (each.initial != 0)
            Store(each.address, Encode(each, each.initial));
}

void CRegisterFile::Read(uint64_t address, std::span<uint8_t> bytes) const
{
    // Only the end of the memory limits a read, so it may span several registers and the gaps
    // between them.
    Require(Contains(0, m_bytes.size(), address, bytes.size()), GC_ERR_INVALID_ADDRESS, "Nothing is at this address");
    std::copy_n(&m_bytes[address], bytes.size(), bytes.begin());
}

void CRegisterFile::Write(uint64_t address, std::span<const uint8_t> bytes,
                          const std::function<void(std::string_view)>& accept)
{
    const auto registers = RegistersOf(m_kind);
    const auto target = std::find_if(registers.begin(), registers.end(), [&](const Register& each) {
        return Contains(each.address, uint64_t{each.length} * each.banks, address, bytes.size());
    });
    Require(target != registers.end(), GC_ERR_INVALID_ADDRESS, "No register is at this address");
    Require(target->access != Register::Constant && target->access != Register::Status, GC_ERR_ACCESS_DENIED,
            "The register is read-only");
    // Looks up TLParamsLocked only for a Locked register, since tables without such registers do
    // not have it and the lookup would throw.
    Require(target->access != Register::Locked || Get("TLParamsLocked") == 0, GC_ERR_ACCESS_DENIED,
            "The register is locked by TLParamsLocked");

    // The whole memory is copied, so a refusal also undoes what `accept` itself changed in this
    // file.
    const auto before = m_bytes;
    Store(address, bytes);
    try
    {
        accept(target->name);
    }
    catch (...)
    {
        m_bytes = before;
        throw;
    }
    // Only after `accept` has seen the command does it fall back to zero.
    if (target->access == Register::Command)
        Set(target->name, 0);
}

uint32_t CRegisterFile::Get(std::string_view name) const
{
    // Keeps the low 32 bits. GetNumber is the one for Float registers and 8-byte values.
    return static_cast<uint32_t>(Load(FindRegister(m_kind, name)));
}

double CRegisterFile::GetNumber(std::string_view name) const
{
    const Register& source = FindRegister(m_kind, name);
    const uint64_t bits = Load(source);
    return source.type == Register::Float ? std::bit_cast<double>(bits) : static_cast<double>(bits);
}

std::string CRegisterFile::GetText(std::string_view name) const
{
    const Register& source = FindRegister(m_kind, name);
    const uint8_t* start = &m_bytes[source.address];
    // Stops at the first zero, or at the register's end when the text fills it.
    return {start, std::find(start, start + source.length, 0)};
}

void CRegisterFile::Set(std::string_view name, uint64_t value)
{
    const Register& target = FindRegister(m_kind, name);
    Store(target.address, EncodeInteger(value, target.length));
}

void CRegisterFile::SetText(std::string_view name, std::string_view text)
{
    const Register& target = FindRegister(m_kind, name);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // Pads with zeros, which wipes the rest of a longer old text, or cuts a text that is too long.
    bytes.resize(target.length);
    Store(target.address, bytes);
}

void CRegisterFile::SetNames(const Camera& camera)
{
    SetText("DeviceVendorName", kVendor);
    SetText("DeviceModelName", camera.model);
    SetText("DeviceSerialNumber", camera.serial);
    SetText("DeviceVersion", kDeviceVersion);
    SetText("DeviceUserID", camera.userId);
}

void CRegisterFile::SetAddresses(const std::string& prefix, uint64_t mac, const Address& address)
{
    Set(prefix + "MACAddress", mac);
    Set(prefix + "IPAddress", address.ip);
    Set(prefix + "SubnetMask", address.mask);
    Set(prefix + "Gateway", address.gateway);
}

std::vector<uint8_t> CRegisterFile::Encode(const Register& target, double value)
{
    // A fraction is dropped for integers, and -1 in 4 bytes becomes FF FF FF FF.
    return EncodeInteger(target.type == Register::Float ? std::bit_cast<uint64_t>(value) : static_cast<int64_t>(value),
                         target.length);
}

std::vector<uint8_t> CRegisterFile::EncodeInteger(uint64_t value, size_t length)
{
    // Longer registers would need shifts of 64 bits or more, which are undefined.
    Require(length <= sizeof value, GC_ERR_INVALID_PARAMETER, "The register holds no number");
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(value >> ShiftOfByte(i, length));
    return bytes;
}

uint64_t CRegisterFile::Load(const Register& source) const
{
    uint64_t value = 0;
    Require(source.length <= sizeof value, GC_ERR_INVALID_PARAMETER, "The register holds no number");
    // Each byte is widened before the shift, which can reach 56 bits.
    for (size_t i = 0; i < source.length; ++i)
        value |= uint64_t{m_bytes[source.address + i]} << ShiftOfByte(i, source.length);
    return value;
}

void CRegisterFile::Store(uint64_t address, std::span<const uint8_t> bytes)
{
    // Unchecked: the range must come from a table or have passed the checks in Write.
    std::copy(bytes.begin(), bytes.end(), &m_bytes[address]);
}

} // namespace sim
