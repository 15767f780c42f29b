#include "platform/genapi/PortNode.h"

#include "platform/genapi/RegisterNodes.h"

#include <algorithm>

namespace GenApi
{
void CPortNode::Take(ETag tag, IProperty& property)
{
    if (tag == ETag::SwapEndianess)
        m_swapsBytes = property.Word() == "Yes";
    else
        CNode::Take(tag, property);
}

void CPortNode::Connect(IPort* device)
{
    const AutoLock lock(Map().GetLock());
    m_device = device;
    m_lastWritten.clear();
    Map().Invalidate(*this, false);
}

EAccessMode CPortNode::OwnAccess(COperation&) const
{
    if (m_message)
        return RO;
    return m_device ? m_device->GetAccessMode() : NA;
}

template <class Transfer>
void CPortNode::UseDevice(COperation& operation, size_t length, Transfer transfer)
{
    // A round trip to the device weighs far more than a step in memory.
    operation.Spend(64 + length / 32);
    if (!m_device)
        Fail<GenICam::AccessException>("is not connected");
    try
    {
        transfer();
    }
    catch (...)
    {
        Map().CountPortFailure();
        throw;
    }
}

void CPortNode::ReadBytes(COperation& operation, int64_t address, std::span<char> bytes)
{
    if (!m_message)
        UseDevice(operation, bytes.size(), [&] { m_device->Read(bytes.data(), address, std::ssize(bytes)); });
    else if (address >= 0 && address <= std::ssize(*m_message) - std::ssize(bytes))
        m_message->copy(bytes.data(), bytes.size(), static_cast<size_t>(address));
    else
        Fail<GenICam::AccessException>("has received a message that is too short for this register");

    if (m_swapsBytes)
        std::reverse(bytes.begin(), bytes.end());
}

void CPortNode::WriteBytes(COperation& operation, int64_t address, std::string_view bytes)
{
    operation.Spend(m_watched.size() / 8);
    std::erase_if(m_watched, [&](CRegisterNode* cached) { return !cached->KeepsCacheDespite(address, bytes.size()); });

    std::string swapped;
    if (m_swapsBytes)
        bytes = swapped.assign(bytes.rbegin(), bytes.rend());
    UseDevice(operation, bytes.size(), [&] { m_device->Write(bytes.data(), address, std::ssize(bytes)); });
}
} // namespace GenApi
