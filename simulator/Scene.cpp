#include "simulator/Scene.h"

#include <charconv>

namespace sim
{
namespace
{

std::optional<uint64_t> ParseBytes(const std::string& text, int count, char separator, int base)
{
    const char* next = text.data();
    const char* const end = next + text.size();
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0 && (next == end || *next++ != separator))
            return std::nullopt;
        uint8_t byte = 0;
        const auto parsed = std::from_chars(next, end, byte, base);
        if (parsed.ec != std::errc{})
            return std::nullopt;
        next = parsed.ptr;
        value = value << 8 | byte;
    }
    return next == end ? std::optional(value) : std::nullopt;
}

uint64_t MacOf(const char* text)
{
    return ParseBytes(text, 6, '-', 16).value_or(0);
}

Address AddressOf(const char* text)
{
    Address address{.ip = ParseIp(text).value_or(0)};
    address.gateway = (address.ip & address.mask) | 254;
    return address;
}

Interface MakeInterface(const KnownInterface& known)
{
    return {.id = known.id, .mac = MacOf(known.mac), .address = AddressOf(known.ip)};
}

Camera MakeCamera(const KnownCamera& known, bool color, std::vector<std::string> interfaces, uint32_t streamCount = 1)
{
    return {.serial = known.serial,
            .model = known.model,
            .userId = known.userId,
            .color = color,
            .interfaces = std::move(interfaces),
            .mac = MacOf(known.mac),
            .address = AddressOf(known.ip),
            .streamCount = streamCount};
}

} // namespace

Scene DefaultScene(Transport transport)
{
    Scene scene;
    switch (transport)
    {
    case Transport::Gev:
        scene.interfaces.push_back(MakeInterface(kGevInterface0));
        scene.interfaces.push_back(MakeInterface(kGevInterface1));
        scene.cameras.push_back(MakeCamera(kGevMono, false, {kGevInterface0.id, kGevInterface1.id}));
        scene.cameras.push_back(MakeCamera(kGevColor, true, {kGevInterface1.id}));
        scene.cameras.push_back(MakeCamera(kGevForeign, false, {kGevInterface0.id}));
        break;
    case Transport::U3v:
        scene.interfaces.push_back(MakeInterface(kU3vInterface));
        scene.cameras.push_back(MakeCamera(kU3vColor, true, {kU3vInterface.id}, 2));
        break;
    case Transport::Usb:
        scene.interfaces.push_back(MakeInterface(kUsbInterface));
        scene.cameras.push_back(MakeCamera(kUsbMono, false, {kUsbInterface.id}));
        break;
    }
    return scene;
}

std::optional<uint32_t> ParseIp(const std::string& text)
{
    const auto value = ParseBytes(text, 4, '.', 10);
    return value ? std::optional(static_cast<uint32_t>(*value)) : std::nullopt;
}

} // namespace sim
