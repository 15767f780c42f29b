/*
 * Owns the open modules, the scene and the cameras' firmware, and carries changes from one to the
 * other. Admit decides whether a call may go on, and Refuse records why one did not. Modules live
 * in a fixed array of slots and are closed from the children up, with whatever was left open moved
 * to a list of abandoned items. The control functions defined here lock m_mutex themselves, while
 * the helpers for modules and cameras rely on the caller to hold it.
 */
#include "simulator/Producer.h"

#include "simulator/Device.h"
#include "simulator/Identity.h"
#include "simulator/Stream.h"

namespace sim
{

CProducer::CProducer() : m_scene(DefaultScene(Self().transport)) {}

// ---- Calls ----

void CProducer::Admit(Function function, const Arguments& arguments, const char* id)
{
    // The hook runs before the check for GCInitLib, so it also sees calls that are then refused as
    // not initialized. Acquire makes what was written before SetHook visible here.
    if (ICallHook* hook = m_hook.load(std::memory_order_acquire))
    {
        const GC_ERROR status =
            hook->OnCall({arguments, Self().transport, function, KindOf(arguments.handle), id ? id : ""});
        if (status != GC_ERR_SUCCESS && function == Function::GCCloseLib)
            m_closeRefused = true;
        Require(status == GC_ERR_SUCCESS, status, "Simulated fault");
    }
    Require(m_initialized.load(std::memory_order_relaxed) || function == Function::GCInitLib ||
                function == Function::GCGetInfo || function == Function::GCGetLastError,
            GC_ERR_NOT_INITIALIZED, "GCInitLib has not been called");
}

GC_ERROR CProducer::Refuse(Function function, const Refusal& refusal)
{
    constexpr size_t kMaxMisuses = 100;
    if (refusal.status == GC_ERR_INVALID_HANDLE || refusal.status == GC_ERR_NOT_INITIALIZED)
    {
        // Ends before Fail is reached. Once the list is full, the earliest misuses are the ones
        // that stay.
        const Lock lock(m_mutex);
        if (m_misuses.size() < kMaxMisuses)
            m_misuses.push_back(std::string(NameOf(function)) + ": " + refusal.text);
    }
    // A refused GCGetLastError must not replace the very error that the consumer is asking for.
    return function == Function::GCGetLastError ? refusal.status : Fail(refusal.status, refusal.text);
}

void CProducer::Initialize()
{
    // A consumer unloads a producer even after a failed GCCloseLib, which would have ended that life had not a test
    // kept the module in memory.
    if (m_closeRefused)
        Shutdown();
    Require(!m_initialized, GC_ERR_RESOURCE_IN_USE, "GCInitLib has already been called");
    // Comes after the check, so a refused second GCInitLib leaves the list alone. Until the next
    // successful one, or a Reset, the items of the last life can still be read.
    m_abandoned.clear();
    m_initialized = true;
}

void CProducer::Shutdown()
{
    // Starting at the modules without a parent is enough, because Close takes the children along.
    // The array never moves, so emptying slots during the loop is fine.
    for (Slot& slot : m_slots)
        if (slot.module && !slot.module->Parent())
            Close(*slot.module, true);
    // The firmware stays in the map, so it outlives the library's close; only PowerOff and Reset
    // remove it.
    for (auto& entry : m_firmware)
        entry.second.ForgetPicture();
    m_initialized = false;
    m_closeRefused = false;
}

// ---- Modules ----

CModule* CProducer::Find(const void* handle)
{
    // The index wraps at the number of slots, so even a foreign handle lands inside the array.
    // Comparing the whole handle then rejects it.
    CModule* module = SlotOf(handle).module.get();
    return module && module->Handle() == handle ? module : nullptr;
}

Place CProducer::FreePlace(Kind kind, CModule* parent)
{
    // Finding a slot does not reserve it. The producer's lock must be held until Open has moved
    // the module in.
    size_t index = 0;
    while (index < m_slots.size() && m_slots[index].module)
        ++index;
    Require(index < m_slots.size(), GC_ERR_RESOURCE_EXHAUSTED, "Too many modules are open");
    return {m_slots[index], NewHandle(kind, index), parent};
}

std::vector<CModule*> CProducer::Modules()
{
    std::vector<CModule*> modules;
    for (const Slot& slot : m_slots)
        if (slot.module)
            modules.push_back(slot.module.get());
    return modules;
}

void CProducer::Close(CModule& module, bool abandoned)
{
    // Children go first, while their parent still exists. They count as abandoned even when the
    // parent itself is closed properly.
    for (Slot& slot : m_slots)
        if (slot.module && slot.module->Parent() == &module)
            Close(*slot.module, true);
    module.OnClose();

    Slot& slot = SlotOf(module.Handle());
    const Lock lock(slot.mutex);
    std::vector<OpenItem> items;
    module.List(items);
    for (OpenItem& item : items)
    {
        item.abandoned = true;
        item.waiters = 0;
        // A module closed on purpose leaves out its own handle, but whatever else it still lists
        // is noted.
        if (abandoned || item.handle != module.Handle())
            m_abandoned.push_back(std::move(item));
    }
    // The module reference dangles from here on. Waiters are notified after the slot is empty, so
    // they can see that the module is gone.
    slot.module.reset();
    slot.changed.notify_all();
    m_searchSignal.notify_all();
}

// ---- Cameras ----

void CProducer::Propagate()
{
    for (CModule* module : Modules())
        module->Follow(m_scene);
}

CFirmware* CProducer::FindFirmware(const std::string& serial)
{
    const Camera* camera = m_scene.FindCamera(serial);
    // The firmware is built only if the serial number has none yet, so later calls find the same
    // registers. Map entries do not move, and the pointer holds until the entry is erased.
    return camera && camera->plugged ? &m_firmware.try_emplace(serial, *camera).first->second : nullptr;
}

void CProducer::Disconnect(const std::string& serial)
{
    for (CDevice* device : Named<CDevice>(serial))
        device->Disconnect();
}

void CProducer::PowerOff(const std::string& serial)
{
    Disconnect(serial);
    // The camera may already be missing from the scene, when Edit has removed it.
    if (Camera* camera = m_scene.FindCamera(serial))
        camera->forcedAddress.reset();
    m_firmware.erase(serial);
}

void CProducer::Broadcast(const std::string& serial, uint64_t id, const std::vector<uint8_t>& data)
{
    for (CDevice* device : Named<CDevice>(serial))
        device->Receive(id, data);
}

// ---- Control ----

void CProducer::Reset()
{
    const Lock lock(m_mutex);
    m_hook = nullptr;
    // Shutdown comes before the lists are cleared, because closing the modules adds to
    // m_abandoned.
    Shutdown();
    m_scene = DefaultScene(Self().transport);
    m_firmware.clear();
    m_abandoned.clear();
    m_misuses.clear();
}

void CProducer::Edit(const std::function<void(Scene&)>& edit)
{
    const Lock lock(m_mutex);
    // The copy is needed to notice cameras that the edit removes altogether.
    const std::vector<Camera> before = m_scene.cameras;
    edit(m_scene);
    for (const Camera& old : before)
    {
        const Camera* camera = m_scene.FindCamera(old.serial);
        if (!camera || !camera->plugged)
            PowerOff(old.serial);
    }
    // Comes last, so that modules follow the scene as PowerOff has left it.
    Propagate();
}

std::optional<double> CProducer::Peek(const std::string& serial, const std::string& name)
{
    const Lock lock(m_mutex);
    CFirmware* firmware = FindFirmware(serial);
    try
    {
        return firmware ? std::optional(firmware->Registers().GetNumber(name)) : std::nullopt;
    }
    catch (...)
    {
        // An unknown name, or a register too long for a number, also ends here.
        return std::nullopt;
    }
}

bool CProducer::Poke(const std::string& serial, const std::string& name, double value)
{
    const Lock lock(m_mutex);
    CFirmware* firmware = FindFirmware(serial);
    if (!firmware)
        return false;
    try
    {
        const Register& target = FindRegister(Kind::RemotePort, name);
        firmware->Write(target.address, CRegisterFile::Encode(target, value));
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool CProducer::FireEvent(const std::string& serial, uint64_t id, const std::vector<uint8_t>& data)
{
    const Lock lock(m_mutex);
    if (!FindFirmware(serial) || data.size() > CModule::kMaxEventData)
        return false;
    // With no device open this reaches nobody, and the result is still true.
    Broadcast(serial, id, data);
    return true;
}

bool CProducer::SpoilFrames(const std::string& serial, uint32_t count)
{
    const Lock lock(m_mutex);
    const std::vector<CStream*> streams = Named<CStream>(serial);
    for (CStream* stream : streams)
        stream->Spoil(count);
    return FindFirmware(serial) && !streams.empty();
}

std::vector<OpenItem> CProducer::OpenItems()
{
    const Lock lock(m_mutex);
    std::vector<OpenItem> items = m_abandoned;
    if (m_initialized)
        items.push_back({.transport = Self().transport, .kind = Kind::Library, .name = Self().name});
    for (const CModule* module : Modules())
    {
        // The slot's lock is taken under the producer's, as in Open and Close. The reverse order
        // could deadlock.
        const Lock slotLock = module->LockSlot();
        module->List(items);
    }
    return items;
}

std::vector<std::string> CProducer::Misuses()
{
    const Lock lock(m_mutex);
    return m_misuses;
}

} // namespace sim
