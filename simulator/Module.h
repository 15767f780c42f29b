#pragma once

#include "simulator/Description.h"
#include "simulator/RegisterFile.h"
#include "simulator/Status.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace sim
{

using Clock = std::chrono::steady_clock;
using Lock = std::unique_lock<std::mutex>;

/// The time at which a wait that starts now has lasted its timeout.
Clock::time_point DeadlineAfter(uint64_t timeoutMs);

// A handle is no address: it packs a serial number that is never used again, the producer, a kind and an index. So a
// stale or foreign handle is recognised without touching freed memory.
void* NewHandle(Kind kind, size_t index);
Kind KindOf(const void* handle);
size_t IndexOf(const void* handle);

class CModule;

/// The place of an open module. Slots are never freed, so a call on the frame road can lock one first and then find out
/// whether its handle is still good, without any lock that other streams share.
struct alignas(128) Slot
{
    /// Guards the module's event and a stream's state. Taken after the producer's lock, and never two at a time.
    std::mutex mutex;
    std::condition_variable changed;
    /// Replaced under both locks, so either one is enough to read it.
    std::unique_ptr<CModule> module;
};

/// Where a new module goes.
struct Place
{
    Slot& slot;
    void* handle;
    CModule* parent;
};

/// An open GenTL module: a port with a description, and at most one event.
class CModule
{
public:
    virtual ~CModule() = default;
    CModule(const CModule&) = delete;
    CModule& operator=(const CModule&) = delete;

    void* Handle() const { return m_handle; }
    CModule* Parent() const { return m_parent; }
    /// An interface's ID, or the serial number of the camera that the module belongs to.
    const std::string& Name() const { return m_name; }
    bool IsLost() const { return m_lost; }
    void RequireConnection() const;
    Lock LockSlot() const { return Lock(m_slot.mutex); }

    // ---- Under the producer's lock ----

    /// Takes over what has changed in the scene.
    virtual void Follow(Scene& scene) = 0;
    /// Cuts the module off from its camera for good.
    void Lose();
    virtual void OnClose() {}

    void ReadPort(uint64_t address, void* buffer, size_t& size);
    void WritePort(uint64_t address, const void* buffer, size_t& size);
    std::vector<std::string> Urls();
    GC_ERROR PortInfo(PORT_INFO_CMD command, const CReply& reply) const;

    // ---- Under the slot's lock ----

    /// Appends the module and what it holds.
    virtual void List(std::vector<OpenItem>& items) const;

    void* EventHandle() const { return m_event.handle; }
    void* RegisterEvent(EVENT_TYPE type);
    void UnregisterEvent(EVENT_TYPE type);
    /// Static, because the module may be closed during the wait.
    static GC_ERROR WaitForEvent(CModule& module, Lock& lock, const CReply& reply, uint64_t timeoutMs);
    void KillEvent();
    virtual void FlushEvent() { m_messages.clear(); }
    GC_ERROR EventInfo(EVENT_INFO_CMD command, const CReply& reply);
    GC_ERROR EventDataInfo(std::span<const uint8_t> message, EVENT_DATA_INFO_CMD command, const CReply& reply) const;

    static constexpr size_t kMaxEventData = 512;

protected:
    CModule(const Place& place, std::string name, std::optional<EVENT_TYPE> eventType = std::nullopt);

    void SetPort(const Port& port);
    /// The registers with their status values brought up to date.
    virtual CRegisterFile& Registers() = 0;
    virtual void WriteRegister(uint64_t address, std::span<const uint8_t> bytes) = 0;
    /// Under both locks, just before the module counts as lost.
    virtual void OnLost() {}

    /// Queues a message for the module's event: a 64-bit ID and its data, or nothing at all.
    void Post(std::vector<uint8_t> message);
    void Notify() { m_slot.changed.notify_all(); }
    virtual size_t PendingEvents() { return m_messages.size(); }
    virtual GC_ERROR TakeEvent(const CReply& reply);
    /// When an event will be pending although no one calls Notify.
    virtual Clock::time_point NextEventTime() const { return Clock::time_point::max(); }
    OpenItem Item(Kind kind, void* handle, void* parent) const;

private:
    const CDescription& Description();

    Slot& m_slot;
    void* const m_handle;
    CModule* const m_parent;
    const std::string m_name;
    bool m_lost = false; ///< Written under both locks.

    Port m_port;
    std::optional<CDescription> m_description;

    const std::optional<EVENT_TYPE> m_eventType;
    struct Registration
    {
        void* handle = nullptr;
        size_t waiters = 0;
        size_t kills = 0;
    } m_event;
    std::deque<std::vector<uint8_t>> m_messages;
};

} // namespace sim
