// The fixtures of the module tests: the manager over the three simulated producers, and one of their streams.
#pragma once

#include "TLClass/TLClassMain/Modules.h"
#include "common/QvException.h"
#include "tests/support/Simulator.h"

#include <gmock/gmock.h>

#include <map>

constexpr uint32_t kPatienceMs = 30000;
constexpr std::chrono::milliseconds kPatience{kPatienceMs};

template <class Error>
auto Raises(const std::string& text = "")
{
    return testing::ThrowsMessage<Error>(testing::HasSubstr(text));
}

/// What other threads report, in order.
template <class T>
class CInbox
{
public:
    void Add(T item)
    {
        const std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(item));
        m_grown.notify_all();
    }

    /// All that has come, once it is at least this much or patience has run out.
    std::vector<T> WaitFor(size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_grown.wait_for(lock, kPatience, [&] { return m_items.size() >= count; });
        return m_items;
    }

    std::vector<T> Items() { return WaitFor(0); }

private:
    std::mutex m_mutex; // guards m_items
    std::condition_variable m_grown;
    std::vector<T> m_items;
};

class COnLost final : public IDeviceOfflineCallback
{
public:
    explicit COnLost(std::function<void()> action = [] {}) : m_action(std::move(action)) {}
    IDeviceOfflineCallback* Clone() const override { return new COnLost(m_action); }
    void DoOnDeviceOfflineCallback() override { m_action(); }

private:
    std::function<void()> m_action;
};

class COnBuffer final : public INewBufferCallback
{
public:
    using Action = std::function<void(const BUFFER_INFORMATION&)>;

    explicit COnBuffer(Action action = [](const BUFFER_INFORMATION&) {}) : m_action(std::move(action)) {}
    INewBufferCallback* Clone() const override { return new COnBuffer(m_action); }
    void DoOnNewBufferCallback(const BUFFER_INFORMATION* info) override { m_action(*info); }

private:
    Action m_action;
};

/// Every test ends with all handles given back, and with none of them used afterwards.
class Producers : public testing::Test
{
protected:
    Producers();
    void TearDown() override;

    static void Init();
    static void Uninit();
    static ModuleList<ITL> TLs();

    /// The names of the recorded calls to these functions, in order.
    std::vector<std::string> CallsAmong(const std::vector<sim::Function>& functions) const;

    /// Runs the operation once for each producer call that it makes, with that call failing. A run that throws must
    /// leave open what was open before, and is followed by `checkFailed`; any other is taken back with `revert`.
    /// The result maps each function whose failure was thrown to the function that the error names.
    std::map<std::string, std::string> FailEachCall(const std::function<void()>& operation,
                                                    const std::function<void()>& checkFailed,
                                                    const std::function<void()>& revert);

    sim::CSimulator simulator;
};

/// Begins with every list filled.
class ModuleTree : public Producers
{
protected:
    void SetUp() override;

    // True when the list has changed.
    static bool Update(ITL& tl);
    static bool Update(IInterface& iface);

    static boost::shared_ptr<IInterface> InterfaceOf(const sim::KnownInterface& known);
    /// Through the first interface that lists it.
    static boost::shared_ptr<IDevice> DeviceOf(const sim::KnownCamera& known);
    static boost::shared_ptr<IDevice> Open(const sim::KnownCamera& known);
};

class OpenStream : public ModuleTree
{
protected:
    static constexpr const char* kSerial = sim::kUsbMono.serial;

    void SetUp() override;

    /// With the camera's own payload size, unless one is given. The camera is not started.
    void Start(std::optional<uint64_t> payloadSize = {});
    void Stop();
    std::vector<sim::OpenItem> Announced() const { return simulator.OpenItems(sim::Kind::Buffer); }

    boost::shared_ptr<IDevice> device;
    boost::shared_ptr<IDataStream> stream;
    TLClass::CBufferInitInfo settings;
};
