// The two ways in which data reaches a node map other than through a port: events and chunks.
#pragma once

#include "platform/genapi/Interfaces.h"

namespace GenApi
{
/// Hands a device's events to the ports that bear their ID. Not for several threads at once. Its destructor leaves
/// the map alone, so either of the two may go first.
class CEventAdapterGeneric
{
public:
    explicit CEventAdapterGeneric(INodeMap* pNodeMap = nullptr) : m_map(pNodeMap) {}

    void AttachNodeMap(INodeMap* pNodeMap);
    /// Makes the event nodes unavailable again, without firing callbacks.
    void DetachNodeMap();

    /// Copies the message, which the nodes of the event then read until the next one, and fires their callbacks.
    /// An unknown ID is ignored.
    void DeliverMessage(const uint8_t* msg, uint32_t numBytes, uint64_t EventID);

private:
    INodeMap* m_map;
};

/// Stands between a node map and the chunks of an image buffer. The library attaches no buffer, so chunk nodes are
/// always unavailable.
class CChunkAdapterGeneric
{
public:
    explicit CChunkAdapterGeneric(INodeMap* pNodeMap = nullptr, int64_t MaxChunkCacheSize = -1);

    void AttachNodeMap(INodeMap* pNodeMap);
    void DetachBuffer();
    void DetachNodeMap();

private:
    INodeMap* m_map;
};
} // namespace GenApi
