// The world that a simulated producer sees: its adapters and the cameras behind them.
#pragma once

#include "platform/gentl/GenTL.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace sim
{

/// Which of the three producers. Their TL types are "GEV", "U3V" and "Custom".
enum class Transport
{
    Gev,
    U3v,
    Usb,
};

constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

struct Address
{
    uint32_t ip = 0;
    uint32_t mask = Ip(255, 255, 255, 0);
    uint32_t gateway = 0;

    bool operator==(const Address&) const = default;
};

/// How a module's port departs from its usual behaviour.
struct Port
{
    /// Served at kDescriptionAddress as LOCAL "Replaced.xml", unless `urls` says otherwise. It may be any bytes.
    std::optional<std::string> description{};
    std::optional<std::vector<std::string>> urls{};
    /// A longer read or write is cut to this many bytes, and still reported as a success.
    size_t transferLimit = SIZE_MAX;

    bool operator==(const Port&) const = default;
};

inline constexpr uint64_t kDescriptionAddress = 0x100000;

struct Interface
{
    std::string id{};
    uint64_t mac = 0;
    Address address{}; ///< A GigE adapter whose IP is 0 sees no camera.
    /// How long IFUpdateDeviceList takes, unless its timeout or DeviceStopUpdateList ends it sooner. A search that
    /// ends early finds the same cameras.
    uint32_t searchTimeMs = 2;
    Port port{};

    bool operator==(const Interface&) const = default;
};

struct Camera
{
    std::string serial{}; ///< Identifies the camera in its scene.
    std::string model = "QV-500M";
    std::string userId{};
    bool color = false;                    ///< A change takes effect when the camera is next plugged in.
    std::vector<std::string> interfaces{}; ///< The IDs of the interfaces that it is wired to.

    uint64_t mac = 0;
    Address address{};
    std::optional<Address> forcedAddress{}; ///< Set by IFForceIp; lasts until the camera restarts.

    /// The cable also carries the power, so a replugged camera is back at its default settings.
    bool plugged = true;
    /// How an application on another computer has the camera open.
    GenTL::DEVICE_ACCESS_FLAGS otherOwner = GenTL::DEVICE_ACCESS_NONE;

    uint32_t streamCount = 1;
    // What its streams report; nothing means that they do not. The maximum and the alignment are enforced; the
    // minimum is advice, since an application may choose fewer buffers.
    std::optional<size_t> minBuffers = 1;
    std::optional<size_t> maxBuffers{};
    std::optional<size_t> alignment = 1;
    /// Ignore the frame rate: a frame is ready whenever a buffer is queued. To cost next to nothing, a buffer that
    /// already holds the picture only gets the new frame's stamp.
    bool unpaced = false;

    Port devicePort{};
    Port remotePort{};
    Port streamPort{};

    const Address& CurrentAddress() const { return forcedAddress ? *forcedAddress : address; }
    /// Its GenTL device ID.
    std::string DeviceId() const { return model + "-" + serial; }
    std::string DisplayName() const { return model + " (" + serial + ")"; }
    bool operator==(const Camera&) const = default;
};

struct Scene
{
    std::vector<Interface> interfaces{};
    std::vector<Camera> cameras{};
    Port systemPort{};

    /// Null when there is none.
    Interface* FindInterface(const std::string& id)
    {
        const auto found = std::find_if(interfaces.begin(), interfaces.end(), [&](auto& i) { return i.id == id; });
        return found == interfaces.end() ? nullptr : &*found;
    }
    /// Null when there is none.
    Camera* FindCamera(const std::string& serial)
    {
        const auto found = std::find_if(cameras.begin(), cameras.end(), [&](auto& c) { return c.serial == serial; });
        return found == cameras.end() ? nullptr : &*found;
    }
};

/// The modes of IFIpConfiguration. Only StaticIp uses the addresses given; a user ID that is not empty is always set.
enum IpMode : uint32_t
{
    kLinkLocalIp = 4,
    kStaticIp = 5,
    kDhcpIp = 6,    ///< Gives host kDhcpHost in the adapter's subnet.
    kDefaultIp = 7, ///< As kDhcpIp.
};
inline constexpr uint32_t kDhcpHost = 200;

/// The modes of IFResetDevice. Whoever has the camera open loses it.
enum ResetMode : uint32_t
{
    kReconnect = 1,
    kRestart = 2, ///< Also forgets the settings and a forced address.
};

// ---- The default scenes ----

inline constexpr const char* kVendor = "Quovar";
inline constexpr const char* kDeviceVersion = "1.0.0";

/// The addresses are texts in the form in which applications see them, and empty outside GigE.
struct KnownInterface
{
    const char* id;
    const char* mac;
    const char* ip;
};

struct KnownCamera
{
    const char* serial;
    const char* model;
    const char* userId;
    const char* mac;
    const char* ip;
};

inline constexpr KnownInterface kGevInterface0{"GevInterface0", "02-51-56-00-00-A0", "192.168.10.1"};
inline constexpr KnownInterface kGevInterface1{"GevInterface1", "02-51-56-00-00-A1", "192.168.10.2"};
inline constexpr KnownInterface kU3vInterface{"U3vInterface0", "", ""};
inline constexpr KnownInterface kUsbInterface{"UsbInterface0", "", ""};

/// Found through both GigE interfaces.
inline constexpr KnownCamera kGevMono{"GEV0001", "QV-500M-GE", "Left", "02-51-56-00-0C-01", "192.168.10.11"};
/// Found through kGevInterface1 only.
inline constexpr KnownCamera kGevColor{"GEV0002", "QV-500C-GE", "Right", "02-51-56-00-0C-02", "192.168.10.12"};
/// Mono, wired to kGevInterface0 but in another subnet: only a limited broadcast finds it, and it cannot be opened.
inline constexpr KnownCamera kGevForeign{"GEV0003", "QV-500M-GE", "Stray", "02-51-56-00-0C-03", "10.0.0.13"};
/// Has two data streams.
inline constexpr KnownCamera kU3vColor{"U3V0001", "QV-500C-U3", "Top", "", ""};
inline constexpr KnownCamera kUsbMono{"USB0001", "QV-500M-U2", "Bottom", "", ""};

/// Every GigE interface and camera of the default scene has this mask, and host 254 of its subnet as its gateway.
inline constexpr const char* kSubnetMask = "255.255.255.0";
inline constexpr const char* kGateway = "192.168.10.254";

Scene DefaultScene(Transport transport);

/// Nothing unless the text is a dotted IPv4 address.
std::optional<uint32_t> ParseIp(const std::string& text);

} // namespace sim
