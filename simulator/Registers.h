// The register maps of the five kinds of port. The descriptions' register nodes ("<name>Reg") are made from these
// tables, so an address is written down once.
#pragma once

#include "simulator/Control.h"

#include <span>
#include <stdexcept>
#include <string_view>

namespace sim
{

// One row of a port's table. CRegisterFile finds rows by name for the owner and by address for
// writes from outside, and takes the first match both times. Within a table, names must therefore
// be unique and areas must not overlap. The last two fields have defaults, but a row with several
// banks has to spell out its initial value too, as Gain does with 0 and 4.
struct Register
{
    // Decides how GetNumber and Encode treat the bytes. A Float is the bit pattern of a double, so
    // its row needs a length of 8; a shorter one would lose part of the value. Text and Bytes are
    // not told apart from numbers by type when loaded: what stops them is a length above 8, such
    // as the 16 of LinkUserData.
    enum Type
    {
        Integer, ///< Unsigned in 4 bytes, signed in 8.
        Float,
        Text,
        Bytes,
    };

    // CRegisterFile::Write enforces these for writes from outside: it refuses Constant and Status,
    // refuses Locked while TLParamsLocked is not zero, and sets a Command back to zero once it is
    // accepted. It treats Setting and Shared alike. Reads and the owner's setters do not look at
    // the access at all.
    enum Access
    {
        Constant, ///< Read-only; may be cached.
        Status,   ///< Read-only; changes by itself.
        Setting,  ///< Writable; may be cached.
        Locked,   ///< A setting that TLParamsLocked locks.
        Shared,   ///< Writable; changes by itself.
        Command,  ///< Write-only.
    };

    // Also what `accept` receives after a write, so owners can recognise a register by it. The
    // view does not own its text; the tables use string literals, which last as long as the
    // program.
    std::string_view name;
    // Offset of the first bank in the port's memory. The address plus length times banks must not
    // pass kRegisterSpace, because Store does not check.
    uint32_t address;
    // Bytes in one bank. A text may use them all and then has no closing zero.
    uint32_t length;
    Type type;
    Access access;
    // A double for integers as well; Encode converts it. It must stay 0 for registers longer than
    // 8 bytes, or constructing the register file fails. Only the first bank receives it.
    double initial = 0;
    // A write from outside may hit any bank, but access by name reaches only the first. Gain has 4
    // banks of 8 bytes from 0x270 and so occupies everything up to 0x28F; no other register may
    // start before 0x290.
    uint32_t banks = 1; ///< Copies that follow each other, chosen by the register "<name>Selector".
};

// Size of the memory behind a port of any kind, and the limit for reads. kScratch fills its upper
// half exactly, 0x800 + 0x800 = 0x1000, so in tables that include it the other registers must end
// below 0x800. Write copies the whole memory each time, so a larger space makes every write
// dearer.
inline constexpr size_t kRegisterSpace = 0x1000;
/// Free memory in the ports of devices, cameras and streams, for replaced descriptions and raw access.
inline constexpr Register kScratch{"Scratch", 0x800, 0x800, Register::Bytes, Register::Shared};

// clang-format off
inline constexpr Register kSystemRegisters[] = {
    {"TLType",                        0x000, 64, Register::Text,    Register::Constant},
    {"InterfaceID",                   0x040, 64, Register::Text,    Register::Status},
    {"InterfaceCount",                0x200,  4, Register::Integer, Register::Status},
    {"InterfaceSelector",             0x204,  4, Register::Integer, Register::Shared},
    {"GevVersionMajor",               0x208,  4, Register::Integer, Register::Constant, 2},
    {"GevVersionMinor",               0x20C,  4, Register::Integer, Register::Constant, 1},
    {"MACAddress",                    0x300,  8, Register::Integer, Register::Status},
    {"IPAddress",                     0x308,  4, Register::Integer, Register::Status},
    {"SubnetMask",                    0x30C,  4, Register::Integer, Register::Status},
    {"Gateway",                       0x310,  4, Register::Integer, Register::Status},
};

// Has room for two sets of addresses: SetAddresses fills 0x300 to 0x313 with an empty prefix and
// 0x320 to 0x333 with the prefix "Device". SetNames needs the first five rows. These methods build
// or use the names as text, so renaming a row here makes them throw at run time. Without kScratch,
// a write at 0x800 or above finds no register.
inline constexpr Register kInterfaceRegisters[] = {
    {"DeviceVendorName",              0x000, 64, Register::Text,    Register::Status},
    {"DeviceModelName",               0x040, 64, Register::Text,    Register::Status},
    {"DeviceSerialNumber",            0x080, 64, Register::Text,    Register::Status},
    {"DeviceVersion",                 0x0C0, 64, Register::Text,    Register::Status},
    {"DeviceUserID",                  0x100, 64, Register::Text,    Register::Status},
    {"InterfaceDescription",          0x140, 64, Register::Text,    Register::Constant},
    {"DeviceCount",                   0x200,  4, Register::Integer, Register::Status},
    {"DeviceSelector",                0x204,  4, Register::Integer, Register::Shared},
    {"DeviceUpdateListMode",          0x208,  4, Register::Integer, Register::Setting},
    {"DeviceStopUpdateList",          0x20C,  4, Register::Integer, Register::Command},
    {"MACAddress",                    0x300,  8, Register::Integer, Register::Status},
    {"IPAddress",                     0x308,  4, Register::Integer, Register::Status},
    {"SubnetMask",                    0x30C,  4, Register::Integer, Register::Status},
    {"Gateway",                       0x310,  4, Register::Integer, Register::Status},
    {"DeviceMACAddress",              0x320,  8, Register::Integer, Register::Status},
    {"DeviceIPAddress",               0x328,  4, Register::Integer, Register::Status},
    {"DeviceSubnetMask",              0x32C,  4, Register::Integer, Register::Status},
    {"DeviceGateway",                 0x330,  4, Register::Integer, Register::Status},
};

// The five naming texts have the same addresses here as in the interface and camera tables.
// DeviceUserID is a Status while the other four are Constant, so its value must not be cached.
// There is no Locked row; adding one would also require a TLParamsLocked row, which Write looks up
// in the same table.
inline constexpr Register kDeviceRegisters[] = {
    {"DeviceVendorName",              0x000, 64, Register::Text,    Register::Constant},
    {"DeviceModelName",               0x040, 64, Register::Text,    Register::Constant},
    {"DeviceSerialNumber",            0x080, 64, Register::Text,    Register::Constant},
    {"DeviceVersion",                 0x0C0, 64, Register::Text,    Register::Constant},
    {"DeviceUserID",                  0x100, 64, Register::Text,    Register::Status},
    {"DeviceID",                      0x140, 64, Register::Text,    Register::Constant},
    {"DeviceDisplayName",             0x180, 64, Register::Text,    Register::Constant},
    {"LinkLabel",                     0x1C0, 32, Register::Text,    Register::Setting},
    {"LinkCommandRetryCount",         0x200,  4, Register::Integer, Register::Setting, 3},
    {"LinkHeartbeatEnable",           0x204,  4, Register::Integer, Register::Setting, 1},
    {"LinkCommandTimeout",            0x208,  8, Register::Float,   Register::Setting, 200},
    {"LinkPriority",                  0x210,  4, Register::Integer, Register::Setting},
    {"LinkEventCount",                0x214,  4, Register::Integer, Register::Status},
    {"LinkStatisticsReset",           0x218,  4, Register::Integer, Register::Command},
    {"DeviceMACAddress",              0x320,  8, Register::Integer, Register::Status},
    {"DeviceIPAddress",               0x328,  4, Register::Integer, Register::Status},
    {"DeviceSubnetMask",              0x32C,  4, Register::Integer, Register::Status},
    {"DeviceGateway",                 0x330,  4, Register::Integer, Register::Status},
    {"LinkUserData",                  0x400, 16, Register::Bytes,   Register::Setting},
    kScratch,
};

// FrameFormat::FromRegisters reads seven of these by name, so the names must change in both
// places. All seven except ReverseX are Locked: while TLParamsLocked is set, no write from outside
// can change the payload size, and mirroring does not affect it. Width, Height and PixelFormat
// have no initial value and stay zero until the owner sets them.
inline constexpr Register kCameraRegisters[] = {
    {"DeviceVendorName",              0x000, 64, Register::Text,    Register::Constant},
    {"DeviceModelName",               0x040, 64, Register::Text,    Register::Constant},
    {"DeviceSerialNumber",            0x080, 64, Register::Text,    Register::Constant},
    {"DeviceVersion",                 0x0C0, 64, Register::Text,    Register::Constant},
    {"DeviceUserID",                  0x100, 64, Register::Text,    Register::Shared},
    {"UserText",                      0x140, 32, Register::Text,    Register::Setting},
    {"DeviceTemperature",             0x180,  8, Register::Float,   Register::Status, 41.5},
    {"IsColor",                       0x188,  4, Register::Integer, Register::Constant},
    {"SensorWidth",                   0x190,  4, Register::Integer, Register::Constant},
    {"SensorHeight",                  0x194,  4, Register::Integer, Register::Constant},
    {"Width",                         0x200,  4, Register::Integer, Register::Locked},
    {"Height",                        0x204,  4, Register::Integer, Register::Locked},
    {"OffsetX",                       0x208,  4, Register::Integer, Register::Locked},
    {"OffsetY",                       0x20C,  4, Register::Integer, Register::Locked},
    {"PixelFormat",                   0x210,  4, Register::Integer, Register::Locked},
    {"ChunkModeActive",               0x214,  4, Register::Integer, Register::Locked},
    {"ReverseX",                      0x218,  4, Register::Integer, Register::Setting},
    {"PixelColorFilter",              0x21C,  4, Register::Integer, Register::Status},
    {"ColorCorrectionParam",          0x220,  8, Register::Integer, Register::Constant},
    {"TLParamsLocked",                0x228,  4, Register::Integer, Register::Setting},
    {"AcquisitionStart",              0x240,  4, Register::Integer, Register::Command},
    {"AcquisitionStop",               0x244,  4, Register::Integer, Register::Command},
    {"AcquisitionFrameRate",          0x248,  8, Register::Float,   Register::Setting, 100},
    {"AcquisitionStatus",             0x250,  4, Register::Integer, Register::Status},
    {"TriggerMode",                   0x254,  4, Register::Integer, Register::Setting},
    {"TriggerSource",                 0x258,  4, Register::Integer, Register::Setting},
    {"TriggerSoftware",               0x25C,  4, Register::Integer, Register::Command},
    {"ExposureTime",                  0x260,  8, Register::Float,   Register::Setting, 5000},
    {"GainSelector",                  0x268,  4, Register::Integer, Register::Setting},
    {"Gain",                          0x270,  8, Register::Float,   Register::Setting, 0, 4},
    {"TestEventValue",                0x2A0,  4, Register::Integer, Register::Setting},
    {"TestEventGenerate",             0x2A4,  4, Register::Integer, Register::Command},
    {"UserData",                      0x400, 16, Register::Bytes,   Register::Setting},
    kScratch,
};

// This TLParamsLocked is separate from the camera's and sits at another address; each guards only
// the registers of its own file, here StreamTransferSize. The two frame counters are 8 bytes long,
// so Get returns just their low half, while GetNumber reads them whole.
inline constexpr Register kStreamRegisters[] = {
    {"StreamID",                      0x000, 64, Register::Text,    Register::Constant},
    {"StreamLabel",                   0x040, 32, Register::Text,    Register::Setting},
    {"StreamAnnouncedBufferCount",    0x200,  4, Register::Integer, Register::Status},
    {"TLParamsLocked",                0x204,  4, Register::Integer, Register::Setting},
    {"StreamDeliveredFrameCount",     0x208,  8, Register::Integer, Register::Status},
    {"StreamLostFrameCount",          0x210,  8, Register::Integer, Register::Status},
    {"StreamStatisticsReset",         0x218,  4, Register::Integer, Register::Command},
    {"StreamTransferSize",            0x21C,  4, Register::Integer, Register::Locked, 65536},
    {"StreamTransferTimeout",         0x220,  8, Register::Float,   Register::Setting, 50},
    {"StreamResendEnable",            0x228,  4, Register::Integer, Register::Setting, 1},
    {"StreamPriority",                0x22C,  4, Register::Integer, Register::Setting},
    {"StreamUserData",                0x400, 16, Register::Bytes,   Register::Setting},
    kScratch,
};
// clang-format on

constexpr std::span<const Register> RegistersOf(Kind kind)
{
    // The spans refer to constants with static lifetime, so they and references to their rows can
    // be kept.
    switch (kind)
    {
    case Kind::System:
        return kSystemRegisters;
    case Kind::Interface:
        return kInterfaceRegisters;
    case Kind::Device:
        return kDeviceRegisters;
    case Kind::RemotePort:
        return kCameraRegisters;
    case Kind::Stream:
        return kStreamRegisters;
    // Kinds without a port, such as Library, get an empty table. A register file of such a kind
    // stays all zeros, refuses every write, and finds no register by name.
    default:
        return {};
    }
}

constexpr const Register& FindRegister(Kind kind, std::string_view name)
{
    // A linear search on every access by name, which the short tables allow. The result refers to
    // the table itself, not to a copy.
    for (const Register& candidate : RegistersOf(kind))
        if (candidate.name == name)
            return candidate;
    // Not a refusal with a GenTL status but a plain exception for a name missing from the table;
    // Peek and Poke catch it and report failure. In a constant expression, an unknown name stops
    // the build instead.
    throw std::invalid_argument("There is no such register");
}

} // namespace sim
