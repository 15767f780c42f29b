// The simulated producers, as tests and benchmarks use them. simulator/Scene.h names the default cameras,
// simulator/Picture.h predicts their frames, and simulator/descriptions/ lists their features.
//
//     sim::CSimulator simulator;
//     simulator.EditCamera(sim::kGevMono.serial, [](sim::Camera& camera) { camera.maxBuffers = 4; });
//     simulator.FailNext(sim::Function::DSStartAcquisition, GenTL::GC_ERR_IO);
//     ... use the library, and shut it down ...
//     EXPECT_THAT(simulator.Leaks(), IsEmpty());
#pragma once

#include "simulator/Control.h"
#include "simulator/Picture.h"
#include "simulator/Registers.h"

#include <condition_variable>
#include <iosfwd>
#include <memory>
#include <mutex>

namespace sim
{

inline constexpr Transport kTransports[] = {Transport::Gev, Transport::U3v, Transport::Usb};

/// A producer's entry points; null where it exports none.
struct Api
{
#define SIM_MEMBER(name) GenTL::P##name name = nullptr;
    GENTL_FUNCTIONS(SIM_MEMBER)
#undef SIM_MEMBER
};

/// Holds one call inside the producer; see CSimulator::HoldNext.
class CGate
{
public:
    /// False when no call has come within half a minute.
    bool WaitUntilReached();
    void Release();
    /// For the call that is held: returns when it is released.
    void Pass();

private:
    std::mutex m_mutex; ///< Guards the two flags.
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_released = false;
};

/// Loads the three producers for the rest of the process, puts them back to their default scenes and sets the
/// environment so that the library finds them. Have one at a time, and make it before the library is initialised.
/// Every operation may be called on any thread. A camera or interface that is not there, or a register write that is
/// refused, is a std::invalid_argument.
class CSimulator
{
public:
    /// Which GigE producer is loaded. The other two are always the usual ones.
    enum Variant
    {
        WithExtensions,    ///< The usual one.
        WithoutExtensions, ///< It lacks IFIpConfiguration, IFForceIp and IFResetDevice.
        /// Its interface lacks the features DeviceSerialNumber and DeviceUserID, which only IFGetDeviceInfo and
        /// DevGetInfo tell.
        WithoutDeviceNames,
    };

    explicit CSimulator(Variant variant = WithExtensions);
    /// Ends all faults and releases all gates. What is open stays open.
    ~CSimulator();
    CSimulator(const CSimulator&) = delete;
    CSimulator& operator=(const CSimulator&) = delete;

    /// Where the three producers lie.
    static std::string Folder();
    /// "QvGevProducer.cti" and so on.
    static std::string FileName(Transport transport);
    std::string Path(Transport transport) const;
    const Api& Functions(Transport transport) const;
    IControl& Control(Transport transport) const;

    // ---- The scene. An edit runs under the producer's lock and must not call the producer. ----

    void Edit(Transport transport, const std::function<void(Scene&)>& edit) const;
    void EditInterface(const std::string& id, const std::function<void(Interface&)>& edit) const;
    void EditCamera(const std::string& serial, const std::function<void(Camera&)>& edit) const;
    Camera GetCamera(const std::string& serial) const;
    /// The XML text that a module of this kind serves by default, to be changed and put into a Port of the scene.
    std::string Description(Transport transport, Kind kind) const;

    // ---- Cameras ----

    /// The device-lost event fires. Port accesses, opens, starts, DSQueueBuffer and new waits answer -10000; waits
    /// that are under way go on. What stops, unregisters or closes still works.
    void Unplug(const std::string& serial) const;
    /// The old handles stay dead, and keep their claim on the camera until they are closed.
    void Replug(const std::string& serial) const;

    /// A camera's numeric register, by its name in simulator/Registers.h, behind the back of any node map's cache.
    /// A command is sent by writing 1: Poke(serial, "AcquisitionStart").
    double Peek(const std::string& serial, const std::string& name) const;
    void Poke(const std::string& serial, const std::string& name, double value = 1) const;
    /// The camera's present settings: RenderFrame(FormatOf(serial), frameId) is what it sends. IDs start at 1.
    FrameFormat FormatOf(const std::string& serial) const;

    /// Sends EventTest with this EventTestValue.
    void FireEvent(const std::string& serial, uint32_t value) const;
    /// The next frames on the camera's open streams are incomplete.
    void SpoilFrames(const std::string& serial, uint32_t count = 1) const;

    // ---- Faults, over all three producers. A failed call has no effect, and "Simulated fault" as its error text. ----

    using Rule = std::function<GenTL::GC_ERROR(const Call&)>;
    /// Runs the rule at the start of every call, on the caller's thread and with no lock held. It may block or use
    /// this object. Any status but success fails the call.
    void Intercept(Rule rule);

    void FailNext(Function function, GenTL::GC_ERROR status = GenTL::GC_ERR_IO) { FailAt(function, 1, status); }
    /// Fails the function's k-th call from now, counted from 1.
    void FailAt(Function function, size_t k, GenTL::GC_ERROR status = GenTL::GC_ERR_IO);
    void FailAlways(Function function, GenTL::GC_ERROR status = GenTL::GC_ERR_IO);
    /// Fails the n-th call of any function from now, counted from 1. Faults() stays empty when there were fewer.
    void FailNthCall(size_t n, GenTL::GC_ERROR status = GenTL::GC_ERR_IO);
    /// DSGetBufferInfo answers this command with "not available".
    void HideBufferInfo(GenTL::BUFFER_INFO_CMD command);
    /// Blocks the function's next call, or its next on a handle of this kind, until the gate is released.
    std::shared_ptr<CGate> HoldNext(Function function, std::optional<Kind> kind = std::nullopt);
    /// Drops all rules and releases all gates.
    void ClearFaults();
    /// The calls that were made to fail.
    std::vector<Call> Faults() const;

    // ---- Calls. Watching them takes a lock and allocates, so it only begins with a rule or a recording. ----

    /// Forgets the calls recorded and counted so far.
    void StartRecording();
    std::vector<Call> Calls() const;
    std::vector<Call> Calls(Function function) const;
    /// The calls since the first rule, or since StartRecording.
    size_t CallCount() const;

    // ---- What is open ----

    std::vector<OpenItem> OpenItems() const;
    /// Those of one kind that can still be used.
    std::vector<OpenItem> OpenItems(Kind kind) const;
    /// What is open or was abandoned, although no call that would have given it back was made to fail.
    std::vector<OpenItem> Leaks() const;
    /// The calls that came with an invalid handle, or to a producer that was not initialised.
    std::vector<std::string> Misuses() const;

    /// Return once a thread is blocked in EventGetData or IFUpdateDeviceList; false after half a minute without one.
    bool WaitForWaiter(const std::string& serial, GenTL::EVENT_TYPE type) const;
    bool WaitForSearch(const std::string& interfaceId) const;

private:
    IControl& ControlOf(const std::string& serial) const;
    void Watch() const;

    /// Where the GigE producer lies.
    std::string GevFolder() const;

    Variant m_variant;
};

std::ostream& operator<<(std::ostream& out, Function function);
std::ostream& operator<<(std::ostream& out, const Call& call);
std::ostream& operator<<(std::ostream& out, const OpenItem& item);

} // namespace sim
