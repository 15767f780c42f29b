#include "tests/support/Simulator.h"

#include "platform/os/Os.h"

#include <atomic>
#include <map>
#include <ostream>

namespace sim
{
namespace
{

using namespace GenTL;

constexpr std::chrono::seconds kPatience{30};

struct Loaded
{
    Api api;
    IControl* control = nullptr;
};

const Loaded& Load(const std::string& path)
{
    static auto* const mutex = new std::mutex;
    static auto* const modules = new std::map<std::string, Loaded>;
    const std::lock_guard lock(*mutex);
    Loaded& loaded = (*modules)[path];
    if (loaded.control)
        return loaded;

    const os::ModuleHandle module = os::LoadSharedModule(path);
    if (!module)
        throw std::runtime_error("Cannot load " + path);
#define SIM_RESOLVE(name) loaded.api.name = reinterpret_cast<P##name>(os::FindModuleFunction(module, #name));
    GENTL_FUNCTIONS(SIM_RESOLVE)
#undef SIM_RESOLVE
    loaded.control = reinterpret_cast<PControlEntryPoint>(os::FindModuleFunction(module, kControlEntryPoint))();
    return loaded;
}

/// The one hook of all producers. It outlives every CSimulator, since a thread may still be inside it.
struct Watcher final : ICallHook
{
    using Rules = std::vector<std::shared_ptr<CSimulator::Rule>>;

    struct State
    {
        Rules rules;
        std::vector<std::shared_ptr<CGate>> gates;
        std::vector<Call> faults;
        std::vector<Call> calls;
        size_t count = 0;
        bool recording = false;
    };

    template <class Use>
    auto With(Use use)
    {
        const std::lock_guard lock(mutex);
        return use(state);
    }

    GC_ERROR OnCall(const Call& call) override
    {
        const Rules rules = With([&](State& s) {
            ++s.count;
            if (s.recording)
                s.calls.push_back(call);
            return s.rules;
        });
        // Every rule sees every call, so that one rule's failure does not upset another's count.
        GC_ERROR status = GC_ERR_SUCCESS;
        for (const auto& rule : rules)
            if (const GC_ERROR answer = (*rule)(call); status == GC_ERR_SUCCESS)
                status = answer;
        if (status != GC_ERR_SUCCESS)
            With([&](State& s) { s.faults.push_back(call); });
        return status;
    }

    std::mutex mutex; ///< Guards the state.
    State state;
};

Watcher& TheWatcher()
{
    static auto* const watcher = new Watcher;
    return *watcher;
}

/// A test that is true the n-th time that it is asked.
auto NthTime(size_t n)
{
    return [n, seen = std::make_shared<std::atomic<size_t>>(0)] { return ++*seen == n; };
}

/// Whether the failure of this call is why the item could not be given back.
bool Excuses(const Call& fault, const OpenItem& item)
{
    switch (fault.function)
    {
    case Function::GCCloseLib:
        return item.kind == Kind::Library && item.transport == fault.transport;
    case Function::TLClose:
    case Function::IFClose:
    case Function::DevClose:
    case Function::DSClose:
        return item.handle == fault.handle;
    case Function::GCUnregisterEvent:
        return item.kind == Kind::Event && item.parent == fault.handle;
    case Function::DSRevokeBuffer:
        return item.handle == fault.buffer;
    case Function::DSFlushQueue:
        return item.kind == Kind::Buffer && item.parent == fault.handle && fault.code == ACQ_QUEUE_ALL_DISCARD;
    default:
        return false;
    }
}

template <class T, class Keep>
std::vector<T> Filtered(std::vector<T> list, Keep keep)
{
    std::erase_if(list, [&](const T& each) { return !keep(each); });
    return list;
}

template <class Match>
bool WaitForWaiterIn(const CSimulator& simulator, Kind kind, Match match)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (; std::chrono::steady_clock::now() < deadline; os::SleepMs(1))
        for (const OpenItem& item : simulator.OpenItems(kind))
            if (item.waiters > 0 && match(item))
                return true;
    return false;
}

void Expect(bool condition, const std::string& complaint)
{
    if (!condition)
        throw std::invalid_argument(complaint);
}

} // namespace

bool CGate::WaitUntilReached()
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kPatience, [&] { return m_reached; });
}

void CGate::Release()
{
    const std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
}

void CGate::Pass()
{
    std::unique_lock lock(m_mutex);
    m_reached = true;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_released; });
}

CSimulator::CSimulator(Variant variant) : m_variant(variant)
{
    for (const Transport transport : kTransports)
        Control(transport).Reset();
    TheWatcher().With([](Watcher::State& s) { s = {}; });

    // The library takes the first file of a name that it finds.
    const std::string gevFolder = GevFolder();
    os::SetEnvironment("GENICAM_GENTL64_PATH", gevFolder == Folder() ? Folder() : gevFolder + ";" + Folder());
    for (const char* name : {"QUOVAR_GENICAM_ROOT", "QUOVAR_GENICAM_LOG_CONFIG", "QUOVAR_GENICAM_CACHE"})
        os::SetEnvironment(name, Folder());
}

CSimulator::~CSimulator()
{
    ClearFaults();
    for (const Transport transport : kTransports)
        Control(transport).SetHook(nullptr);
}

std::string CSimulator::Folder()
{
    return QUOVAR_PRODUCER_FOLDER;
}

std::string CSimulator::FileName(Transport transport)
{
    constexpr const char* kNames[] = {"QvGevProducer.cti", "QvU3vProducer.cti", "QvUsbProducer.cti"};
    return kNames[static_cast<size_t>(transport)];
}

std::string CSimulator::GevFolder() const
{
    constexpr const char* kSubfolders[] = {"", "/without-extensions", "/without-device-names"};
    return Folder() + kSubfolders[m_variant];
}

std::string CSimulator::Path(Transport transport) const
{
    return os::JoinPath(transport == Transport::Gev ? GevFolder() : Folder(), FileName(transport));
}

const Api& CSimulator::Functions(Transport transport) const
{
    return Load(Path(transport)).api;
}

IControl& CSimulator::Control(Transport transport) const
{
    return *Load(Path(transport)).control;
}

// ---- The scene ----

void CSimulator::Edit(Transport transport, const std::function<void(Scene&)>& edit) const
{
    Control(transport).Edit(edit);
}

void CSimulator::EditInterface(const std::string& id, const std::function<void(Interface&)>& edit) const
{
    bool found = false;
    for (const Transport transport : kTransports)
        Edit(transport, [&](Scene& scene) {
            if (Interface* match = scene.FindInterface(id))
            {
                found = true;
                edit(*match);
            }
        });
    Expect(found, "No interface " + id);
}

IControl& CSimulator::ControlOf(const std::string& serial) const
{
    for (const Transport transport : kTransports)
    {
        bool found = false;
        Edit(transport, [&](Scene& scene) { found = scene.FindCamera(serial) != nullptr; });
        if (found)
            return Control(transport);
    }
    throw std::invalid_argument("No camera " + serial);
}

void CSimulator::EditCamera(const std::string& serial, const std::function<void(Camera&)>& edit) const
{
    ControlOf(serial).Edit([&](Scene& scene) {
        if (Camera* camera = scene.FindCamera(serial))
            edit(*camera);
    });
}

Camera CSimulator::GetCamera(const std::string& serial) const
{
    Camera copy;
    EditCamera(serial, [&](const Camera& camera) { copy = camera; });
    return copy;
}

std::string CSimulator::Description(Transport transport, Kind kind) const
{
    return Control(transport).Description(kind);
}

// ---- Cameras ----

void CSimulator::Unplug(const std::string& serial) const
{
    EditCamera(serial, [](Camera& camera) { camera.plugged = false; });
}

void CSimulator::Replug(const std::string& serial) const
{
    EditCamera(serial, [](Camera& camera) { camera.plugged = true; });
}

double CSimulator::Peek(const std::string& serial, const std::string& name) const
{
    const std::optional<double> value = ControlOf(serial).Peek(serial, name);
    Expect(value.has_value(), "Cannot read " + name + " of " + serial);
    return value.value_or(0);
}

void CSimulator::Poke(const std::string& serial, const std::string& name, double value) const
{
    Expect(ControlOf(serial).Poke(serial, name, value), "Cannot write " + name + " of " + serial);
}

FrameFormat CSimulator::FormatOf(const std::string& serial) const
{
    return FrameFormat::FromRegisters([&](const char* name) { return static_cast<uint32_t>(Peek(serial, name)); });
}

void CSimulator::FireEvent(const std::string& serial, uint32_t value) const
{
    Poke(serial, "TestEventValue", value);
    Poke(serial, "TestEventGenerate");
}

void CSimulator::SpoilFrames(const std::string& serial, uint32_t count) const
{
    Expect(ControlOf(serial).SpoilFrames(serial, count), "No stream of " + serial + " is open");
}

// ---- Faults ----

void CSimulator::Watch() const
{
    for (const Transport transport : kTransports)
        Control(transport).SetHook(&TheWatcher());
}

void CSimulator::Intercept(Rule rule)
{
    TheWatcher().With([&](Watcher::State& s) { s.rules.push_back(std::make_shared<Rule>(std::move(rule))); });
    Watch();
}

void CSimulator::FailAt(Function function, size_t k, GC_ERROR status)
{
    Intercept([=, due = NthTime(k)](const Call& call) {
        return call.function == function && due() ? status : GC_ERR_SUCCESS;
    });
}

void CSimulator::FailAlways(Function function, GC_ERROR status)
{
    Intercept([=](const Call& call) { return call.function == function ? status : GC_ERR_SUCCESS; });
}

void CSimulator::FailNthCall(size_t n, GC_ERROR status)
{
    Intercept([=, due = NthTime(n)](const Call&) { return due() ? status : GC_ERR_SUCCESS; });
}

void CSimulator::HideBufferInfo(BUFFER_INFO_CMD command)
{
    Intercept([=](const Call& call) {
        const bool hidden = call.function == Function::DSGetBufferInfo && call.code == command;
        return hidden ? GC_ERR_NOT_AVAILABLE : GC_ERR_SUCCESS;
    });
}

std::shared_ptr<CGate> CSimulator::HoldNext(Function function, std::optional<Kind> kind)
{
    auto gate = std::make_shared<CGate>();
    TheWatcher().With([&](Watcher::State& s) { s.gates.push_back(gate); });
    Intercept([=, due = NthTime(1)](const Call& call) {
        if (call.function == function && kind.value_or(call.kind) == call.kind && due())
            gate->Pass();
        return GC_ERR_SUCCESS;
    });
    return gate;
}

void CSimulator::ClearFaults()
{
    TheWatcher().With([](Watcher::State& s) {
        s.rules.clear();
        for (const auto& gate : s.gates)
            gate->Release();
        s.gates.clear();
    });
}

std::vector<Call> CSimulator::Faults() const
{
    return TheWatcher().With([](Watcher::State& s) { return s.faults; });
}

// ---- Calls ----

void CSimulator::StartRecording()
{
    TheWatcher().With([](Watcher::State& s) {
        s.calls.clear();
        s.count = 0;
        s.recording = true;
    });
    Watch();
}

std::vector<Call> CSimulator::Calls() const
{
    return TheWatcher().With([](Watcher::State& s) { return s.calls; });
}

std::vector<Call> CSimulator::Calls(Function function) const
{
    return Filtered(Calls(), [&](const Call& call) { return call.function == function; });
}

size_t CSimulator::CallCount() const
{
    return TheWatcher().With([](Watcher::State& s) { return s.count; });
}

// ---- What is open ----

std::vector<OpenItem> CSimulator::OpenItems() const
{
    std::vector<OpenItem> items;
    for (const Transport transport : kTransports)
        for (OpenItem& item : Control(transport).OpenItems())
            items.push_back(std::move(item));
    return items;
}

std::vector<OpenItem> CSimulator::OpenItems(Kind kind) const
{
    return Filtered(OpenItems(), [&](const OpenItem& item) { return item.kind == kind && !item.abandoned; });
}

std::vector<OpenItem> CSimulator::Leaks() const
{
    const std::vector<Call> faults = Faults();
    return Filtered(OpenItems(), [&](const OpenItem& item) {
        return std::none_of(faults.begin(), faults.end(), [&](const Call& fault) { return Excuses(fault, item); });
    });
}

std::vector<std::string> CSimulator::Misuses() const
{
    std::vector<std::string> misuses;
    for (const Transport transport : kTransports)
        for (std::string& text : Control(transport).Misuses())
            misuses.push_back(std::move(text));
    return misuses;
}

bool CSimulator::WaitForWaiter(const std::string& serial, EVENT_TYPE type) const
{
    return WaitForWaiterIn(*this, Kind::Event,
                           [&](const OpenItem& item) { return item.name == serial && item.eventType == type; });
}

bool CSimulator::WaitForSearch(const std::string& interfaceId) const
{
    return WaitForWaiterIn(*this, Kind::Interface, [&](const OpenItem& item) { return item.name == interfaceId; });
}

std::ostream& operator<<(std::ostream& out, Function function)
{
    return out << NameOf(function);
}

std::ostream& operator<<(std::ostream& out, const Call& call)
{
    return out << call.function << '(' << NameOf(call.kind) << ' ' << call.id << ", code " << call.code << ')';
}

std::ostream& operator<<(std::ostream& out, const OpenItem& item)
{
    return out << NameOf(item.kind) << " of " << item.name << (item.abandoned ? " (abandoned)" : "");
}

} // namespace sim
