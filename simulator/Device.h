#pragma once

#include "simulator/Module.h"

namespace sim
{

/// The host's side of a connection to a camera. Used under the producer's lock.
class CDevice final : public CModule
{
public:
    static constexpr Kind kKind = Kind::Device;

    CDevice(const Place& place, const Camera& camera, DEVICE_ACCESS_FLAGS access);
    void Follow(Scene& scene) override;
    void OnClose() override;

    DEVICE_ACCESS_FLAGS Access() const { return m_access; }
    /// As it was when the connection last worked.
    const Camera& GetCamera() const { return m_camera; }
    void* RemotePort();
    std::string StreamId(uint32_t index) const;
    void* OpenStream(const std::string& id);

    /// Loses the camera, and so do the device's port and streams.
    void Disconnect();
    /// An event from the camera.
    void Receive(uint64_t id, const std::vector<uint8_t>& data);

private:
    CRegisterFile& Registers() override;
    void WriteRegister(uint64_t address, std::span<const uint8_t> bytes) override;
    void ReleaseCamera();

    CRegisterFile m_registers{kKind};
    Camera m_camera;
    const DEVICE_ACCESS_FLAGS m_access;
    void* m_remotePort = nullptr;
};

/// The port of the camera itself, which also carries the device-lost event.
class CRemotePort final : public CModule
{
public:
    static constexpr Kind kKind = Kind::RemotePort;

    CRemotePort(const Place& place, const CDevice& device);
    void Follow(Scene& scene) override;

private:
    CRegisterFile& Registers() override;
    void WriteRegister(uint64_t address, std::span<const uint8_t> bytes) override;
    void OnLost() override { Post({}); }

    const CDevice& m_device;
};

} // namespace sim
