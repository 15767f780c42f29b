// The back door of a simulated producer, for tests and benchmarks. No GenTL consumer knows of it.
#pragma once

#include "platform/gentl/GenTL.h"
#include "simulator/Scene.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sim
{

/// The GenTL entry points, by their own names.
enum class Function
{
#define SIM_ENUMERATOR(name) name,
    GENTL_FUNCTIONS(SIM_ENUMERATOR)
#undef SIM_ENUMERATOR
};

constexpr const char* NameOf(Function function)
{
#define SIM_NAME(name) #name,
    constexpr const char* kNames[] = {GENTL_FUNCTIONS(SIM_NAME)};
#undef SIM_NAME
    return kNames[static_cast<size_t>(function)];
}

/// What a handle stands for.
enum class Kind
{
    Library, ///< No handle: what GCInitLib opens.
    System,
    Interface,
    Device,
    RemotePort, ///< The camera itself.
    Stream,
    Event,
    Buffer,
};

constexpr const char* NameOf(Kind kind)
{
    constexpr const char* kNames[] = {"Library", "System", "Interface", "Device",
                                      "Camera",  "Stream", "Event",     "Buffer"};
    return kNames[static_cast<size_t>(kind)];
}

/// The arguments of a call, as far as it has them.
struct Arguments
{
    void* handle = nullptr; ///< The first one.
    void* buffer = nullptr; ///< A buffer's handle.
    int64_t code = 0;       ///< The info command, event type, flush, start, stop or access flags, mode, or index.
    uint64_t address = 0;   ///< In a port, or of announced memory.
    uint64_t size = 0;      ///< Of a port transfer or of announced memory; the frame count of a start.
    uint64_t timeoutMs = 0;
};

struct Call : Arguments
{
    Transport transport{};
    Function function{};
    Kind kind{};      ///< Of `handle`.
    std::string id{}; ///< The interface, device or stream that the call names.
};

class ICallHook
{
public:
    /// Runs on the caller's thread before the call does anything, with no lock held, so it may block. Any status but
    /// success becomes the call's answer, and the call has no effect.
    virtual GenTL::GC_ERROR OnCall(const Call& call) = 0;

protected:
    ~ICallHook() = default;
};

/// Something that the consumer has opened, registered or announced, and has not given back.
struct OpenItem
{
    Transport transport{};
    Kind kind{};
    std::string name{}; ///< An interface's ID, or the serial number of the camera that the item belongs to.
    void* handle = nullptr;
    void* parent = nullptr;
    GenTL::EVENT_TYPE eventType = 0; ///< Of an event.
    size_t waiters = 0;              ///< The threads that wait for an event or in an interface's search.
    void* memory = nullptr;          ///< Of a buffer.
    size_t size = 0;                 ///< Of a buffer.
    /// Its parent was closed first and took it along. It stays in the list until the next GCInitLib.
    bool abandoned = false;
};

/// The ID of the cameras' event EventTest.
inline constexpr uint64_t kTestEventId = 0x4FFF;

/// Every operation may be called on any thread, also while the producer is not initialised. Those that name a camera
/// by its serial number give false or nothing when it is missing or unplugged.
class IControl
{
public:
    /// Closes everything, and goes back to the default scene with no hook.
    virtual void Reset() = 0;

    /// Lets `edit` read or change the scene, which outlives GCCloseLib. An open camera that is no longer plugged in or
    /// within reach afterwards is lost. `edit` runs under the producer's lock and must not call the producer.
    virtual void Edit(const std::function<void(Scene&)>& edit) = 0;

    /// The XML text that modules of this kind serve unless it is replaced.
    virtual std::string Description(Kind kind) = 0;

    /// Reads and writes a camera's numeric register (see Registers.h) behind the back of any node map and its cache.
    virtual std::optional<double> Peek(const std::string& serial, const std::string& name) = 0;
    virtual bool Poke(const std::string& serial, const std::string& name, double value) = 0;

    /// Sends an event to those who have registered for the camera's events.
    virtual bool FireEvent(const std::string& serial, uint64_t id, const std::vector<uint8_t>& data) = 0;
    /// The next `count` frames of each open stream of the camera arrive with their second half missing.
    virtual bool SpoilFrames(const std::string& serial, uint32_t count) = 0;

    /// The hook must stay alive as long as any call may still be using it. Without one, calls cost nothing extra.
    virtual void SetHook(ICallHook* hook) = 0;

    virtual std::vector<OpenItem> OpenItems() = 0;
    /// The first calls that came with an invalid handle or outside GCInitLib and GCCloseLib, one text each.
    virtual std::vector<std::string> Misuses() = 0;

protected:
    ~IControl() = default;
};

inline constexpr const char* kControlEntryPoint = "QvSimulatorControl";
using PControlEntryPoint = IControl* (*)();

} // namespace sim
