/*
 * Gives open modules their common behaviour: handles that describe themselves, a port that serves
 * registers and a description, and one optional event with a message queue. Port calls need the
 * connection and are cut to the port's transfer limit. Events run under the slot's lock: posting,
 * killing and unregistering change the state and then notify, and a waiter rechecks the state
 * after each wake. Since a module may be closed during a wait, the waiter goes by the slot and the
 * handle it noted beforehand.
 */
#include "simulator/Module.h"

#include "simulator/Identity.h"

#include <atomic>
#include <bit>
#include <cstring>

namespace sim
{
namespace
{

// From the lowest bit up, a handle holds 16 bits of index, 3 of kind, 2 of transport, and the
// serial number above them.
constexpr int kKindShift = 16;
constexpr int kTransportShift = 19;
constexpr int kSerialShift = 21;

} // namespace

Clock::time_point DeadlineAfter(uint64_t timeoutMs)
{
    // Far enough to pass for no limit, and near enough not to overflow in any system's wait.
    constexpr uint64_t kTwentyDays = 20ULL * 24 * 3600 * 1000;
    return Clock::now() + std::chrono::milliseconds(std::min(timeoutMs, kTwentyDays));
}

void* NewHandle(Kind kind, size_t index)
{
    // Starting at 1 keeps every handle from being null. Relaxed order is enough because the
    // numbers need only be unique.
    static std::atomic<uint64_t> serial{1};
    // An index of 65536 or more would spill into the bits of the kind.
    Require(index >> kKindShift == 0, GC_ERR_RESOURCE_EXHAUSTED, "There are too many handles");
    return std::bit_cast<void*>(serial.fetch_add(1, std::memory_order_relaxed) << kSerialShift |
                                static_cast<uint64_t>(Self().transport) << kTransportShift |
                                static_cast<uint64_t>(kind) << kKindShift | index);
}

Kind KindOf(const void* handle)
{
    // The remainder drops the serial number and the transport, and the shift drops the index:
    // 0x330005 becomes 0x30005 and then 3.
    return static_cast<Kind>(reinterpret_cast<uintptr_t>(handle) % (1U << kTransportShift) >> kKindShift);
}

size_t IndexOf(const void* handle)
{
    return reinterpret_cast<uintptr_t>(handle) % (1U << kKindShift);
}

CModule::CModule(const Place& place, std::string name, std::optional<EVENT_TYPE> eventType)
    : m_slot(place.slot), m_handle(place.handle), m_parent(place.parent), m_name(std::move(name)),
      m_eventType(eventType)
{
}

void CModule::RequireConnection() const
{
    Require(!m_lost, GC_ERR_DEVICE_LOST, "The device is offline");
}

void CModule::Lose()
{
    // The caller must not hold this slot's lock already, as the mutex is not recursive. A second
    // call does nothing, so OnLost runs once.
    const Lock lock = LockSlot();
    if (m_lost)
        return;
    OnLost();
    m_lost = true;
}

OpenItem CModule::Item(Kind kind, void* handle, void* parent) const
{
    return {.transport = Self().transport, .kind = kind, .name = m_name, .handle = handle, .parent = parent};
}

void CModule::List(std::vector<OpenItem>& items) const
{
    // The camera's port comes and goes with its device; the consumer cannot close it.
    if (KindOf(m_handle) != Kind::RemotePort)
        items.push_back(Item(KindOf(m_handle), m_handle, m_parent ? m_parent->m_handle : nullptr));
    if (!m_event.handle)
        return;
    items.push_back(Item(Kind::Event, m_event.handle, m_handle));
    items.back().eventType = m_eventType.value_or(0);
    items.back().waiters = m_event.waiters;
}

// ---- The port ----

void CModule::SetPort(const Port& port)
{
    // Compared before the port is overwritten, so an unchanged description stays cached.
    if (port.description != m_port.description)
        m_description.reset();
    m_port = port;
}

const CDescription& CModule::Description()
{
    if (m_description)
        return *m_description;
    // Built on first use, from the port's own description if it has one, otherwise from the
    // module's kind.
    return m_port.description ? m_description.emplace(*m_port.description) : m_description.emplace(KindOf(m_handle));
}

void CModule::ReadPort(uint64_t address, void* buffer, size_t& size)
{
    RequireConnection();
    // The caller reads the shortened length back through size.
    size = std::min(size, m_port.transferLimit);
    const std::span bytes(&Deref(static_cast<uint8_t*>(buffer)), size);
    if (address < kDescriptionAddress)
        return Registers().Read(address, bytes);

    const std::string& description = Description().Bytes();
    const uint64_t offset = address - kDescriptionAddress;
    // The offset is checked first so that the subtraction cannot wrap. With 100 bytes, a read of
    // 20 at offset 90 is refused because 10 remain.
    Require(offset <= description.size() && size <= description.size() - offset, GC_ERR_INVALID_ADDRESS,
            "The read goes beyond the description");
    std::memcpy(bytes.data(), description.data() + offset, size);
}

void CModule::WritePort(uint64_t address, const void* buffer, size_t& size)
{
    RequireConnection();
    size = std::min(size, m_port.transferLimit);
    WriteRegister(address, {&Deref(static_cast<const uint8_t*>(buffer)), size});
}

std::vector<std::string> CModule::Urls()
{
    RequireConnection();
    return m_port.urls ? *m_port.urls : std::vector{Description().Url()};
}

GC_ERROR CModule::PortInfo(PORT_INFO_CMD command, const CReply& reply) const
{
    switch (command)
    {
    case PORT_INFO_ID:
        return reply.Text(m_name);
    case PORT_INFO_VENDOR:
        return reply.Text(kVendor);
    case PORT_INFO_TLTYPE:
        return reply.Text(Self().tlType);
    case PORT_INFO_LITTLE_ENDIAN:
        return reply.Bool(!Self().IsGigE());
    case PORT_INFO_BIG_ENDIAN:
        return reply.Bool(Self().IsGigE());
    case PORT_INFO_PORTNAME:
        return reply.Text(PortName(KindOf(m_handle)));
    default:
        return CReply::Unknown();
    }
}

// ---- The event ----

void* CModule::RegisterEvent(EVENT_TYPE type)
{
    // A module without an event type fails here for every type, as an empty optional equals none.
    Require(type == m_eventType, GC_ERR_NOT_IMPLEMENTED, "The module has no such event");
    Require(!m_event.handle, GC_ERR_RESOURCE_IN_USE, "The event is already registered");
    // The event shares its module's index, so both handles lead to the same slot.
    return m_event.handle = NewHandle(Kind::Event, IndexOf(m_handle));
}

void CModule::UnregisterEvent(EVENT_TYPE type)
{
    Require(type == m_eventType && m_event.handle, GC_ERR_NOT_AVAILABLE, "The event is not registered");
    // Clearing the handle before notifying is what makes waiters give up. Their count goes with
    // it, so they must not decrement it afterwards.
    m_event = {};
    m_messages.clear();
    Notify();
}

GC_ERROR CModule::WaitForEvent(CModule& module, Lock& lock, const CReply& reply, uint64_t timeoutMs)
{
    // The device-lost event can be waited for after the loss, or its message could not be fetched.
    if (module.m_eventType != EVENT_DEVICE_LOST)
        module.RequireConnection();

    Slot& slot = module.m_slot;
    Registration& event = module.m_event;
    void* const handle = event.handle;
    std::optional<Clock::time_point> deadline; // Left open so that a frame that is ready costs no look at the clock.
    for (;;)
    {
        // A kill goes before a pending event, which stays queued for a later wait.
        if (event.kills > 0)
        {
            --event.kills;
            return Fail(GC_ERR_ABORT, "The wait was aborted by EventKill");
        }
        if (module.PendingEvents() > 0)
            return module.TakeEvent(reply);
        if (!deadline)
            deadline = DeadlineAfter(timeoutMs);
        // Checked after the queue, so a timeout of 0 still fetches an event that is ready.
        if (Clock::now() >= *deadline)
            return Fail(GC_ERR_TIMEOUT, "The wait timed out");

        ++event.waiters;
        slot.changed.wait_until(lock, std::min(*deadline, module.NextEventTime()));
        // Nothing of the module may be touched before this check. A new registration has another
        // handle, so an old waiter does not take its events.
        if (!slot.module || slot.module->EventHandle() != handle)
            return Fail(GC_ERR_ABORT, "The event was unregistered during the wait");
        --event.waiters;
    }
}

// With two waiters, three kills count as two; with none, they count as one.
void CModule::KillEvent()
{
    // Each kill ends one wait. Of those that find no waiter, one is kept for the next wait.
    m_event.kills = std::min(m_event.kills + 1, std::max<size_t>(m_event.waiters, 1));
    Notify();
}

void CModule::Post(std::vector<uint8_t> message)
{
    m_messages.push_back(std::move(message));
    Notify();
}

GC_ERROR CModule::TakeEvent(const CReply& reply)
{
    // A wait refused for its small buffer must leave the message queued for the next one.
    if (const std::vector<uint8_t>& message = m_messages.front(); !message.empty())
        reply.Put(INFO_DATATYPE_BUFFER, message.data(), message.size());
    // Needs a queued message, which WaitForEvent has checked. An empty one signals the event
    // without writing to the reply.
    m_messages.pop_front();
    return GC_ERR_SUCCESS;
}

GC_ERROR CModule::EventInfo(EVENT_INFO_CMD command, const CReply& reply)
{
    const bool isNewBuffer = m_eventType == EVENT_NEW_BUFFER;
    switch (command)
    {
    case EVENT_EVENT_TYPE:
        return reply.Int32(m_eventType.value_or(0));
    case EVENT_NUM_IN_QUEUE:
        return reply.Size(PendingEvents());
    case EVENT_SIZE_MAX:
        // Other events need at most 8 bytes of ID and 512 of data, 520 together.
        return reply.Size(isNewBuffer ? sizeof(EVENT_NEW_BUFFER_DATA) : sizeof(uint64_t) + kMaxEventData);
    case EVENT_INFO_DATA_SIZE_MAX:
        return reply.Size(isNewBuffer ? 0 : kMaxEventData);
    default:
        return CReply::Unknown();
    }
}

GC_ERROR CModule::EventDataInfo(std::span<const uint8_t> message, EVENT_DATA_INFO_CMD command,
                                const CReply& reply) const
{
    constexpr size_t kIdSize = sizeof(uint64_t);
    if (m_eventType != EVENT_REMOTE_DEVICE)
        return CReply::NotAvailable();
    // Keeps the size below from wrapping. A message of 20 bytes has 12 bytes of value, and one of
    // 8 has none.
    Require(message.size() >= kIdSize, GC_ERR_INVALID_PARAMETER, "This is not the data of an event");
    switch (command)
    {
    case EVENT_DATA_NUMID:
        return reply.Put(INFO_DATATYPE_UINT64, message.data(), kIdSize);
    case EVENT_DATA_VALUE:
        return reply.Put(INFO_DATATYPE_BUFFER, message.data() + kIdSize, message.size() - kIdSize);
    default:
        return CReply::Unknown();
    }
}

} // namespace sim
