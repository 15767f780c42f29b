#include "simulator/Device.h"

#include "simulator/Interface.h"
#include "simulator/Producer.h"
#include "simulator/Stream.h"

#include <bit>

namespace sim
{

CDevice::CDevice(const Place& place, const Camera& camera, DEVICE_ACCESS_FLAGS access)
    : CModule(place, camera.serial, EVENT_REMOTE_DEVICE), m_camera(camera), m_access(access)
{
}

void CDevice::Follow(Scene& scene)
{
    if (IsLost())
        return;
    const Camera* camera = scene.FindCamera(Name());
    if (!camera || !static_cast<CInterface*>(Parent())->Reaches(*camera))
        return Disconnect();
    m_camera = *camera;
    SetPort(m_camera.devicePort);
}

void CDevice::OnClose()
{
    ReleaseCamera();
}

void* CDevice::RemotePort()
{
    if (!m_remotePort)
    {
        RequireConnection();
        m_remotePort = Producer().Open<CRemotePort>(this, *this).Handle();
    }
    return m_remotePort;
}

std::string CDevice::StreamId(uint32_t index) const
{
    Require(index < m_camera.streamCount, GC_ERR_INVALID_INDEX, "No stream has this index");
    return "Stream" + std::to_string(index);
}

void* CDevice::OpenStream(const std::string& id)
{
    RequireConnection();
    uint32_t index = 0;
    while (index < m_camera.streamCount && StreamId(index) != id)
        ++index;
    Require(index < m_camera.streamCount, GC_ERR_INVALID_ID, "No stream has this ID");
    for (const CStream* stream : Producer().Named<CStream>(Name()))
        Require(stream->Parent() != this || stream->Id() != id, GC_ERR_RESOURCE_IN_USE, "The stream is already open");
    return Producer().Open<CStream>(this, id, m_access != DEVICE_ACCESS_READONLY).Handle();
}

void CDevice::Disconnect()
{
    ReleaseCamera();
    Lose();
    if (CModule* port = Producer().Find(m_remotePort))
        port->Lose();
    for (CStream* stream : Producer().Named<CStream>(Name()))
        if (stream->Parent() == this)
            stream->Lose();
}

void CDevice::ReleaseCamera()
{
    if (IsLost() || m_access == DEVICE_ACCESS_READONLY)
        return;
    if (CFirmware* firmware = Producer().FindFirmware(Name()))
        firmware->Release();
}

void CDevice::Receive(uint64_t id, const std::vector<uint8_t>& data)
{
    if (IsLost())
        return;
    m_registers.Set("LinkEventCount", m_registers.Get("LinkEventCount") + 1);

    const auto header = std::bit_cast<std::array<uint8_t, sizeof id>>(id);
    std::vector<uint8_t> message(header.size() + data.size());
    std::copy(data.begin(), data.end(), std::copy(header.begin(), header.end(), message.begin()));
    const Lock lock = LockSlot();
    if (EventHandle())
        Post(std::move(message));
}

CRegisterFile& CDevice::Registers()
{
    m_registers.SetNames(m_camera);
    m_registers.SetText("DeviceID", m_camera.DeviceId());
    m_registers.SetText("DeviceDisplayName", m_camera.DisplayName());
    m_registers.SetAddresses("Device", m_camera.mac, m_camera.CurrentAddress());
    return m_registers;
}

void CDevice::WriteRegister(uint64_t address, std::span<const uint8_t> bytes)
{
    m_registers.Write(address, bytes, [&](std::string_view name) {
        if (name == "LinkStatisticsReset")
            m_registers.Set("LinkEventCount", 0);
    });
}

CRemotePort::CRemotePort(const Place& place, const CDevice& device)
    : CModule(place, device.Name(), EVENT_DEVICE_LOST), m_device(device)
{
}

void CRemotePort::Follow(Scene& scene)
{
    if (const Camera* camera = scene.FindCamera(Name()))
        SetPort(camera->remotePort);
}

CRegisterFile& CRemotePort::Registers()
{
    return Producer().FindFirmware(Name())->Registers();
}

void CRemotePort::WriteRegister(uint64_t address, std::span<const uint8_t> bytes)
{
    Require(m_device.Access() != DEVICE_ACCESS_READONLY, GC_ERR_ACCESS_DENIED, "The device is open read-only");
    Producer().FindFirmware(Name())->Write(address, bytes);
}

} // namespace sim
