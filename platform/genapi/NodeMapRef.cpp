#include "platform/genapi/NodeMapRef.h"

#include "platform/genapi/Description.h"
#include "platform/genapi/PortNode.h"

namespace GenApi
{
CNodeMapRef::CNodeMapRef(GenICam::gcstring DeviceName) : m_deviceName(std::move(DeviceName)) {}

CNodeMapRef::~CNodeMapRef() = default;

void CNodeMapRef::_LoadXMLFromString(const GenICam::gcstring& XMLData)
{
    if (m_map)
        throw GenICam::RuntimeException("The node map has been built already");
    auto map = std::make_unique<CNodeMap>(m_deviceName);
    LoadDescription(XMLData, *map);
    m_map = std::move(map);
    _Ptr = m_map.get();
}

bool CNodeMapRef::_Connect(IPort* pPort, const GenICam::gcstring& PortName) const
{
    auto* const port = dynamic_cast<CPortNode*>(_GetNode(PortName));
    if (port)
        port->Connect(pPort);
    return port != nullptr;
}

INode* CNodeMapRef::_GetNode(const GenICam::gcstring& Name) const
{
    if (!m_map)
        throw GenICam::AccessException("No node map has been built");
    return m_map->GetNode(Name);
}
} // namespace GenApi
