/*
 * Finds, opens and re-addresses cameras through one simulated adapter. A search waits with the
 * producer's lock released, then copies what the matching cameras answer into a list that stays as
 * it was until the next search. Later calls use that list to turn an ID into a serial number and
 * then act on the live camera in the scene, so a camera may be listed and yet be offline. Changes
 * of address or power are made in the scene first, and the producer then disconnects or powers off
 * the camera.
 */
#include "simulator/Interface.h"

#include "simulator/Device.h"
#include "simulator/Identity.h"
#include "simulator/Producer.h"

namespace sim
{
namespace
{

constexpr uint32_t kLimitedBroadcast = 1;

/// The strongest access that anyone has to the camera.
DEVICE_ACCESS_FLAGS OwnerOf(const Camera& camera)
{
    // Taking the maximum relies on the order of the GenTL values: none, read-only, control,
    // exclusive. The scene's other owner and this producer's own open devices count alike.
    DEVICE_ACCESS_FLAGS owner = camera.otherOwner;
    for (const CDevice* device : Producer().Named<CDevice>(camera.serial))
        owner = std::max(owner, device->Access());
    return owner;
}

/// What a camera tells a search through an interface, so that nothing else counts as a change of the list. Of its
/// wiring the search learns only that it answers there, so rewiring it elsewhere changes no list that shows it.
Camera AnswerOf(const Camera& camera, const std::string& interfaceId)
{
    return {.serial = camera.serial,
            .model = camera.model,
            .userId = camera.userId,
            .interfaces = {interfaceId},
            .mac = camera.mac,
            .address = camera.CurrentAddress(),
            .otherOwner = camera.otherOwner};
}

Address ParseAddress(const char* ip, const char* mask, const char* gateway)
{
    const auto parse = [](const char* text) {
        const auto value = ParseIp(TextOf(text));
        Require(value.has_value(), GC_ERR_INVALID_PARAMETER, "An address is not in dotted form");
        return value.value_or(0);
    };
    // The gateway may be left empty and becomes 0, while the IP and the mask must parse.
    return {parse(ip), parse(mask), TextOf(gateway).empty() ? 0 : parse(gateway)};
}

} // namespace

CInterface::CInterface(const Place& place, const Interface& listed) : CModule(place, listed.id)
{
    m_registers.SetText("InterfaceDescription", "Simulated adapter " + listed.id);
}

void CInterface::Follow(Scene& scene)
{
    // An interface that the scene no longer holds keeps its last port and addresses.
    if (const Interface* self = scene.FindInterface(Name()))
    {
        SetPort(self->port);
        m_registers.SetAddresses("", self->mac, self->address);
    }
}

void CInterface::List(std::vector<OpenItem>& items) const
{
    CModule::List(items);
    // The last item is the interface itself: it is constructed without an event type, so no event
    // can be registered that would follow it. Its waiters are the searches in progress.
    items.back().waiters = m_searches;
}

// ---- Searching ----

bool CInterface::UpdateList(void* handle, Lock& lock, uint64_t timeoutMs)
{
    auto& self = Producer().Get<CInterface>(handle);
    const Interface* settings = Producer().GetScene().FindInterface(self.Name());
    // The shorter time wins: a timeout of 1000 ms with a search time of 200 ms waits 200 ms. An
    // interface missing from the scene does not wait.
    const auto end = DeadlineAfter(std::min<uint64_t>(timeoutMs, settings ? settings->searchTimeMs : 0));

    ++self.m_searches;
    // The handle is looked up before self is touched, here and in the next line, because self
    // dangles once the interface is closed. A stop ends the wait early, but the list is still
    // rebuilt.
    Producer().SearchSignal().wait_until(lock, end, [&] { return !Producer().Find(handle) || self.m_stop; });
    Require(Producer().Find(handle) != nullptr, GC_ERR_INVALID_HANDLE, "The interface was closed during its search");
    --self.m_searches;
    self.m_stop = false;
    return self.Rebuild();
}

bool CInterface::Rebuild()
{
    // In this mode a camera in another subnet is listed too, although OpenDevice will refuse it.
    const bool everywhere = m_registers.Get("DeviceUpdateListMode") == kLimitedBroadcast;
    std::vector<Camera> found;
    for (const Camera& camera : Producer().GetScene().cameras)
        if (everywhere ? IsWiredTo(camera) : Reaches(camera))
            found.push_back(AnswerOf(camera, Name()));
    m_listed.swap(found);
    // After the swap, found holds the previous list. The comparison includes the order, which
    // follows the scene.
    return m_listed != found;
}

bool CInterface::IsWiredTo(const Camera& camera) const
{
    const Interface* self = Producer().GetScene().FindInterface(Name());
    // A GigE interface without an IP address hears no camera at all.
    return camera.plugged && self && std::count(camera.interfaces.begin(), camera.interfaces.end(), Name()) > 0 &&
           (!Self().IsGigE() || self->address.ip != 0);
}

bool CInterface::Reaches(const Camera& camera) const
{
    if (!IsWiredTo(camera))
        return false;
    const Address& own = Producer().GetScene().FindInterface(Name())->address;
    // The XOR leaves the bits that differ, and the interface's own mask picks those of the
    // network. Third bytes of 1 and 2 under a mask byte of 255 leave 3, so the camera is out of
    // reach.
    return !Self().IsGigE() || ((camera.CurrentAddress().ip ^ own.ip) & own.mask) == 0;
}

const Camera& CInterface::Listed(uint32_t index) const
{
    Require(index < m_listed.size(), GC_ERR_INVALID_INDEX, "No device has this index");
    return m_listed[index];
}

// The reference points into the list and holds until the next search replaces it.
const Camera& CInterface::Listed(const std::string& id) const
{
    const auto found = std::find_if(m_listed.begin(), m_listed.end(), [&](auto& c) { return c.DeviceId() == id; });
    Require(found != m_listed.end(), GC_ERR_INVALID_ID, "No device with this ID is listed");
    return *found;
}

GC_ERROR CInterface::DeviceInfo(const Camera& camera, DEVICE_INFO_CMD command, const CReply& reply) const
{
    switch (command)
    {
    case DEVICE_INFO_ID:
        return reply.Text(camera.DeviceId());
    case DEVICE_INFO_VENDOR:
        return reply.Text(kVendor);
    case DEVICE_INFO_MODEL:
        return reply.Text(camera.model);
    case DEVICE_INFO_TLTYPE:
        return reply.Text(Self().tlType);
    case DEVICE_INFO_DISPLAYNAME:
        return reply.Text(camera.DisplayName());
    case DEVICE_INFO_ACCESS_STATUS:
        // Control elsewhere still leaves reading possible, whereas exclusive access or another
        // subnet leaves nothing. Open readers do not reduce the status.
        if (!Reaches(camera) || OwnerOf(camera) == DEVICE_ACCESS_EXCLUSIVE)
            return reply.Int32(DEVICE_ACCESS_STATUS_NOACCESS);
        return reply.Int32(OwnerOf(camera) == DEVICE_ACCESS_CONTROL ? DEVICE_ACCESS_STATUS_READONLY
                                                                    : DEVICE_ACCESS_STATUS_READWRITE);
    case DEVICE_INFO_USER_DEFINED_NAME:
        return reply.Text(camera.userId);
    case DEVICE_INFO_SERIAL_NUMBER:
        return reply.Text(camera.serial);
    case DEVICE_INFO_VERSION:
        return reply.Text(kDeviceVersion);
    default:
        return CReply::Unknown();
    }
}

// ---- Opening and addressing ----

Camera& CInterface::Resolve(const std::string& id) const
{
    constexpr std::string_view kByIp = "IP::";
    Scene& scene = Producer().GetScene();
    if (Self().IsGigE() && id.starts_with(kByIp))
    {
        // A malformed address gives an empty optional, which equals no camera's IP, so it ends in
        // the same refusal as an unused address. The camera need not be listed.
        const auto ip = ParseIp(id.substr(kByIp.size()));
        for (Camera& camera : scene.cameras)
            if (camera.CurrentAddress().ip == ip && Reaches(camera))
                return camera;
        throw Refusal{GC_ERR_INVALID_ID, "No device answers at this address"};
    }
    Camera* camera = scene.FindCamera(Listed(id).serial);
    // Being wired is enough here, so that a listed camera in the wrong subnet can still be given a
    // new address. OpenDevice checks the subnet itself.
    Require(camera && IsWiredTo(*camera), GC_ERR_DEVICE_LOST, "The device is offline");
    return *camera;
}

Camera& CInterface::ResolveUnowned(const std::string& id) const
{
    Camera& camera = Resolve(id);
    Require(OwnerOf(camera) < DEVICE_ACCESS_CONTROL, GC_ERR_ACCESS_DENIED, "An application controls the device");
    return camera;
}

void* CInterface::OpenDevice(const std::string& id, DEVICE_ACCESS_FLAGS access)
{
    Require(access >= DEVICE_ACCESS_READONLY && access <= DEVICE_ACCESS_EXCLUSIVE, GC_ERR_INVALID_PARAMETER,
            "The access mode is not valid");
    const Camera& camera = Resolve(id);
    Require(Reaches(camera), GC_ERR_IO, "The device is in another subnet");
    // This is the strongest access by others that the request can live with. Control may join
    // readers and a reader may join a controller, but a second controller is refused, and
    // exclusive access tolerates nobody.
    const DEVICE_ACCESS_FLAGS tolerated = access == DEVICE_ACCESS_READONLY  ? DEVICE_ACCESS_CONTROL
                                          : access == DEVICE_ACCESS_CONTROL ? DEVICE_ACCESS_READONLY
                                                                            : DEVICE_ACCESS_NONE;
    Require(OwnerOf(camera) <= tolerated, GC_ERR_ACCESS_DENIED, "The device is open elsewhere");
    return Producer().Open<CDevice>(this, camera, access).Handle();
}

void CInterface::ConfigureIp(const std::string& id, uint32_t mode, const char* ip, const char* mask,
                             const char* gateway, const std::string& userId)
{
    Require(mode >= kLinkLocalIp && mode <= kDefaultIp, GC_ERR_INVALID_PARAMETER, "The mode is not valid");
    Camera& camera = ResolveUnowned(id);
    // Not null, since ResolveUnowned returns only a camera that passed IsWiredTo, which needs this
    // interface in the scene.
    const Address& own = Producer().GetScene().FindInterface(Name())->address;
    // A malformed static address throws before anything has changed. The link-local host part is
    // the low 16 bits of the MAC, so one ending in 0x1234 gives the last two bytes 18 and 52.
    if (mode == kStaticIp)
        camera.address = ParseAddress(ip, mask, gateway);
    else if (mode == kLinkLocalIp)
        camera.address = {Ip(169, 254, 0, 0) | static_cast<uint16_t>(camera.mac), Ip(255, 255, 0, 0), 0};
    else
        camera.address = {(own.ip & own.mask) | kDhcpHost, own.mask, own.gateway};
    // A forced address left in place would stand beside the newly configured one.
    camera.forcedAddress.reset();
    if (!userId.empty())
        camera.userId = userId;
    Producer().Disconnect(camera.serial);
}

void CInterface::ForceIp(const std::string& id, const char* ip, const char* mask, const char* gateway)
{
    Camera& camera = ResolveUnowned(id);
    camera.forcedAddress = ParseAddress(ip, mask, gateway);
    Producer().Disconnect(camera.serial);
}

void CInterface::ResetDevice(const std::string& id, uint32_t mode)
{
    Require(mode == kReconnect || mode == kRestart, GC_ERR_INVALID_PARAMETER, "The mode is not valid");
    // Ownership is not checked, because a reset also takes the camera away from an application
    // that controls it.
    Camera& camera = Resolve(id);
    camera.otherOwner = DEVICE_ACCESS_NONE;
    if (mode == kRestart)
        Producer().PowerOff(camera.serial);
    else
        Producer().Disconnect(camera.serial);
}

// ---- The port ----

CRegisterFile& CInterface::Registers()
{
    m_registers.Set("DeviceCount", Count());
    // A shorter list may leave the selector past its end, which would make the lookup below read
    // out of bounds.
    if (m_registers.Get("DeviceSelector") >= Count())
        m_registers.Set("DeviceSelector", 0);
    if (!m_listed.empty())
    {
        const Camera& selected = m_listed[m_registers.Get("DeviceSelector")];
        m_registers.SetNames(selected);
        m_registers.SetAddresses("Device", selected.mac, selected.address);
    }
    return m_registers;
}

void CInterface::WriteRegister(uint64_t address, std::span<const uint8_t> bytes)
{
    m_registers.Write(address, bytes, [&](std::string_view name) {
        // Called for its check alone: an index outside the list throws.
        if (name == "DeviceSelector")
            Listed(m_registers.Get(name));
        if (name == "DeviceStopUpdateList")
        {
            m_stop = true;
            Producer().SearchSignal().notify_all();
        }
    });
}

} // namespace sim
