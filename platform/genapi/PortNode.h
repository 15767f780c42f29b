#pragma once

#include "platform/genapi/Node.h"

#include <map>

namespace GenApi
{
class CRegisterNode;

/// Where registers lie: in a device, or in the last message of an event. Without either it is not available.
class CPortNode final : public CNode
{
public:
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIPort; }
    void Take(ETag tag, IProperty& property) override;

    void Connect(IPort* device);
    void SetMessage(std::optional<std::string_view> message) override { m_message = message; }

    void ReadBytes(COperation& operation, int64_t address, std::span<char> bytes);
    /// Also drops the caches of all registers that share a byte with these, linked or not.
    void WriteBytes(COperation& operation, int64_t address, std::string_view bytes);

    /// Tells the port of a register that has begun to cache.
    void Watch(CRegisterNode& cached) { m_watched.push_back(&cached); }

    /// What was last written to a register that cannot be read, for its fields to share.
    uint64_t& LastWritten(int64_t address) { return m_lastWritten[address]; }

private:
    EAccessMode OwnAccess(COperation& operation) const override;

    template <class Transfer>
    void UseDevice(COperation& operation, size_t length, Transfer transfer);

    IPort* m_device = nullptr;
    std::optional<std::string> m_message;
    bool m_swapsBytes = false;
    std::vector<CRegisterNode*> m_watched;
    std::map<int64_t, uint64_t> m_lastWritten;
};
} // namespace GenApi
