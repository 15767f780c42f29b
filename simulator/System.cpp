#include "simulator/System.h"

#include "simulator/Identity.h"
#include "simulator/Interface.h"
#include "simulator/Producer.h"

namespace sim
{

GC_ERROR SystemInfo(TL_INFO_CMD command, const CReply& reply)
{
    switch (command)
    {
    case TL_INFO_ID:
    case TL_INFO_MODEL:
        return reply.Text(Self().name);
    case TL_INFO_VENDOR:
        return reply.Text(kVendor);
    case TL_INFO_VERSION:
        return reply.Text(kDeviceVersion);
    case TL_INFO_TLTYPE:
        return reply.Text(Self().tlType);
    case TL_INFO_NAME:
    case TL_INFO_PATHNAME:
        return reply.Text(std::string(Self().name) + ".cti");
    case TL_INFO_DISPLAYNAME:
        return reply.Text(std::string("Simulated ") + Self().tlType + " producer");
    default:
        return CReply::Unknown();
    }
}

GC_ERROR InterfaceInfo(const std::string& id, INTERFACE_INFO_CMD command, const CReply& reply)
{
    switch (command)
    {
    case INTERFACE_INFO_ID:
        return reply.Text(id);
    case INTERFACE_INFO_DISPLAYNAME:
        return reply.Text("Simulated " + id);
    case INTERFACE_INFO_TLTYPE:
        return reply.Text(Self().tlType);
    default:
        return CReply::Unknown();
    }
}

CSystem::CSystem(const Place& place) : CModule(place, Self().name)
{
    m_registers.SetText("TLType", Self().tlType);
}

bool CSystem::UpdateList()
{
    std::vector<Interface> found;
    for (const Interface& each : Producer().GetScene().interfaces)
    {
        found.push_back({.id = each.id, .mac = each.mac, .address = each.address});
        for (CInterface* open : Producer().Named<CInterface>(each.id))
            open->ForgetStop();
    }
    m_listed.swap(found);
    return m_listed != found;
}

const Interface& CSystem::Listed(uint32_t index) const
{
    Require(index < m_listed.size(), GC_ERR_INVALID_INDEX, "No interface has this index");
    return m_listed[index];
}

const Interface& CSystem::Listed(const std::string& id) const
{
    const auto found = std::find_if(m_listed.begin(), m_listed.end(), [&](auto& each) { return each.id == id; });
    Require(found != m_listed.end(), GC_ERR_INVALID_ID, "No interface with this ID is listed");
    return *found;
}

void* CSystem::OpenInterface(const std::string& id)
{
    const Interface& listed = Listed(id);
    Require(Producer().Named<CInterface>(id).empty(), GC_ERR_RESOURCE_IN_USE, "The interface is already open");
    return Producer().Open<CInterface>(this, listed).Handle();
}

CRegisterFile& CSystem::Registers()
{
    m_registers.Set("InterfaceCount", Count());
    if (m_registers.Get("InterfaceSelector") >= Count())
        m_registers.Set("InterfaceSelector", 0);
    const Interface selected = m_listed.empty() ? Interface{} : m_listed[m_registers.Get("InterfaceSelector")];
    m_registers.SetText("InterfaceID", selected.id);
    m_registers.SetAddresses("", selected.mac, selected.address);
    return m_registers;
}

void CSystem::WriteRegister(uint64_t address, std::span<const uint8_t> bytes)
{
    m_registers.Write(address, bytes, [&](std::string_view) { Listed(m_registers.Get("InterfaceSelector")); });
}

} // namespace sim
