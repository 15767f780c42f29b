#pragma once

#include "platform/genapi/Interfaces.h"

#include <memory>

namespace GenApi
{
/// Builds a node map and owns it.
class CNodeMapRef
{
public:
    explicit CNodeMapRef(GenICam::gcstring DeviceName = "Device");
    CNodeMapRef(const CNodeMapRef&) = delete;
    CNodeMapRef& operator=(const CNodeMapRef&) = delete;
    ~CNodeMapRef();

    /// Throws RuntimeException for a faulty description, and when a map has been built already.
    void _LoadXMLFromString(const GenICam::gcstring& XMLData);

    /// Puts `pPort`, which must outlive its use, behind the port node of that name. False when there is no such node.
    /// Throws AccessException while no map is built.
    bool _Connect(IPort* pPort, const GenICam::gcstring& PortName) const;

    /// Null for an unknown name. Throws AccessException while no map is built.
    INode* _GetNode(const GenICam::gcstring& Name) const;

    INodeMap* _Ptr = nullptr; ///< Null until a map is built.

private:
    GenICam::gcstring m_deviceName;
    std::unique_ptr<INodeMap> m_map;
};
} // namespace GenApi
