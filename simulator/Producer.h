#pragma once

#include "simulator/Firmware.h"
#include "simulator/Module.h"

#include <atomic>
#include <map>

namespace sim
{

/// The state of one producer: its scene and its open modules. It runs no thread of its own.
class CProducer final : public IControl
{
public:
    /// Never destroyed: a consumer's threads may still call while the process exits.
    static CProducer& Instance()
    {
        static auto* const instance = new CProducer;
        return *instance;
    }

    void Reset() override;
    void Edit(const std::function<void(Scene&)>& edit) override;
    std::string Description(Kind kind) override { return DescriptionText(kind); }
    std::optional<double> Peek(const std::string& serial, const std::string& name) override;
    bool Poke(const std::string& serial, const std::string& name, double value) override;
    bool FireEvent(const std::string& serial, uint64_t id, const std::vector<uint8_t>& data) override;
    bool SpoilFrames(const std::string& serial, uint32_t count) override;
    void SetHook(ICallHook* hook) override { m_hook = hook; }
    std::vector<OpenItem> OpenItems() override;
    std::vector<std::string> Misuses() override;

    // ---- With no lock held ----

    Lock LockAll() { return Lock(m_mutex); }
    /// Refuses a call that the hook fails, or that needs GCInitLib first.
    void Admit(Function function, const Arguments& arguments, const char* id);
    /// Makes the refusal the last error and returns its status.
    GC_ERROR Refuse(Function function, const Refusal& refusal);

    Slot& SlotOf(const void* handle) { return m_slots[IndexOf(handle) % m_slots.size()]; }

    // ---- Under the producer's lock or the slot's ----

    /// The module of this handle, or null when it is not open.
    CModule* Find(const void* handle);
    template <class T>
    T& Get(const void* handle)
    {
        CModule* module = Find(handle);
        Require(module != nullptr, GC_ERR_INVALID_HANDLE, "The handle is not valid");
        if constexpr (!std::is_same_v<T, CModule>)
            Require(KindOf(handle) == T::kKind, GC_ERR_INVALID_HANDLE, "The handle is of another kind");
        return static_cast<T&>(*module);
    }

    // ---- Under the producer's lock ----

    void Initialize();
    void Shutdown();

    template <class T, class... Args>
    T& Open(CModule* parent, Args&&... args)
    {
        const Place place = FreePlace(T::kKind, parent);
        auto module = std::make_unique<T>(place, std::forward<Args>(args)...);
        module->Follow(m_scene);
        const Lock lock(place.slot.mutex);
        place.slot.module = std::move(module);
        return static_cast<T&>(*place.slot.module);
    }
    /// What the module still holds is closed with it, and noted as abandoned.
    void Close(CModule& module) { Close(module, false); }

    /// The open modules of a class that have this name.
    template <class T>
    std::vector<T*> Named(const std::string& name)
    {
        std::vector<T*> found;
        for (CModule* module : Modules())
            if (KindOf(module->Handle()) == T::kKind && module->Name() == name)
                found.push_back(static_cast<T*>(module));
        return found;
    }

    Scene& GetScene() { return m_scene; }
    /// Lets the open modules follow a change of the scene or of a camera's settings.
    void Propagate();
    /// Null unless the camera is plugged in.
    CFirmware* FindFirmware(const std::string& serial);
    /// Whoever has the camera open loses it.
    void Disconnect(const std::string& serial);
    /// The camera forgets what it does not keep without power.
    void PowerOff(const std::string& serial);
    void Broadcast(const std::string& serial, uint64_t id, const std::vector<uint8_t>& data);

    /// Waited for with the producer's lock; notified when a search may have to end.
    std::condition_variable& SearchSignal() { return m_searchSignal; }

private:
    CProducer();

    Place FreePlace(Kind kind, CModule* parent);
    std::vector<CModule*> Modules();
    void Close(CModule& module, bool abandoned);

    std::array<Slot, 256> m_slots;
    std::atomic<ICallHook*> m_hook{nullptr};
    std::atomic<bool> m_initialized{false};
    std::atomic<bool> m_closeRefused{false};

    /// Guards the rest of the producer, the cameras, and what of a module its slot does not guard.
    alignas(128) std::mutex m_mutex;
    std::condition_variable m_searchSignal;
    Scene m_scene;
    std::map<std::string, CFirmware> m_firmware; ///< By serial number; made at the camera's first use.
    std::vector<OpenItem> m_abandoned;
    std::vector<std::string> m_misuses;
};

inline CProducer& Producer()
{
    return CProducer::Instance();
}

} // namespace sim
