#pragma once

#include "simulator/Module.h"

namespace sim
{

GC_ERROR SystemInfo(TL_INFO_CMD command, const CReply& reply);
GC_ERROR InterfaceInfo(const std::string& id, INTERFACE_INFO_CMD command, const CReply& reply);

/// The system module, which lists the interfaces. Used under the producer's lock.
class CSystem final : public CModule
{
public:
    static constexpr Kind kKind = Kind::System;

    explicit CSystem(const Place& place);
    void Follow(Scene& scene) override { SetPort(scene.systemPort); }

    /// True when the list has changed.
    bool UpdateList();
    uint32_t Count() const { return static_cast<uint32_t>(m_listed.size()); }
    const Interface& Listed(uint32_t index) const;
    const Interface& Listed(const std::string& id) const;
    void* OpenInterface(const std::string& id);

private:
    CRegisterFile& Registers() override;
    void WriteRegister(uint64_t address, std::span<const uint8_t> bytes) override;

    CRegisterFile m_registers{kKind};
    std::vector<Interface> m_listed; ///< As the last update saw them.
};

} // namespace sim
