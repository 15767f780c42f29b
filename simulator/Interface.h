#pragma once

#include "simulator/Module.h"

namespace sim
{

/// An interface module, which finds and opens cameras. Used under the producer's lock.
class CInterface final : public CModule
{
public:
    static constexpr Kind kKind = Kind::Interface;

    CInterface(const Place& place, const Interface& listed);
    void Follow(Scene& scene) override;
    void List(std::vector<OpenItem>& items) const override;

    /// True when the list has changed. Lets go of the producer's lock while it searches, and is static because the
    /// interface may be closed meanwhile.
    static bool UpdateList(void* handle, Lock& lock, uint64_t timeoutMs);
    /// A stop may overtake the search that it is meant for, so it is kept, but only until the next discovery begins.
    void ForgetStop() { m_stop = false; }

    uint32_t Count() const { return static_cast<uint32_t>(m_listed.size()); }
    const Camera& Listed(uint32_t index) const;
    const Camera& Listed(const std::string& id) const;
    GC_ERROR DeviceInfo(const Camera& camera, DEVICE_INFO_CMD command, const CReply& reply) const;
    void* OpenDevice(const std::string& id, DEVICE_ACCESS_FLAGS access);
    /// Whether the camera can be opened through this interface.
    bool Reaches(const Camera& camera) const;

    void ConfigureIp(const std::string& id, uint32_t mode, const char* ip, const char* mask, const char* gateway,
                     const std::string& userId);
    void ForceIp(const std::string& id, const char* ip, const char* mask, const char* gateway);
    void ResetDevice(const std::string& id, uint32_t mode);

private:
    CRegisterFile& Registers() override;
    void WriteRegister(uint64_t address, std::span<const uint8_t> bytes) override;

    /// Whether the camera hears a broadcast from this interface.
    bool IsWiredTo(const Camera& camera) const;
    bool Rebuild();
    /// The camera in the scene that a listed ID or an "IP::" ID stands for.
    Camera& Resolve(const std::string& id) const;
    /// The same, for a change of its address.
    Camera& ResolveUnowned(const std::string& id) const;

    CRegisterFile m_registers{kKind};
    std::vector<Camera> m_listed; ///< As the last search saw them.
    size_t m_searches = 0;
    bool m_stop = false;
};

} // namespace sim
