#include "platform/genapi/Adapters.h"

#include "platform/genapi/Node.h"

namespace GenApi
{
void CEventAdapterGeneric::AttachNodeMap(INodeMap* pNodeMap)
{
    DetachNodeMap();
    m_map = pNodeMap;
}

void CEventAdapterGeneric::DetachNodeMap()
{
    if (!m_map)
        return;
    CNodeMap& map = CNodeMap::Of(std::exchange(m_map, nullptr));
    const AutoLock lock(map.GetLock());
    for (const CNodeMap::Listener& listener : map.Listeners())
    {
        listener.node->SetMessage(std::nullopt);
        map.Invalidate(*listener.node, true);
    }
}

void CEventAdapterGeneric::DeliverMessage(const uint8_t* msg, uint32_t numBytes, uint64_t EventID)
{
    if (!m_map)
        return;
    CNodeMap& map = CNodeMap::Of(m_map);
    COperation operation(map);
    operation.Modify([&] {
        for (const CNodeMap::Listener& listener : map.Listeners())
        {
            if (listener.eventId != EventID)
                continue;
            listener.node->SetMessage(std::string_view(reinterpret_cast<const char*>(msg), numBytes));
            operation.Changed(*listener.node, true);
        }
    });
}

CChunkAdapterGeneric::CChunkAdapterGeneric(INodeMap* pNodeMap, int64_t) : m_map(pNodeMap) {}

void CChunkAdapterGeneric::AttachNodeMap(INodeMap* pNodeMap)
{
    m_map = pNodeMap;
}

void CChunkAdapterGeneric::DetachBuffer()
{
    // No buffer is ever attached, so the chunk ports are without data already. Taking the map's lock for nothing would
    // only make a stream wait for the map's callbacks.
}

void CChunkAdapterGeneric::DetachNodeMap()
{
    m_map = nullptr;
}
} // namespace GenApi
