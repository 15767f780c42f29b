#pragma once

#include "tests/support/Application.h"
#include "tests/support/Failures.h"
#include "tests/support/Simulator.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <random>
#include <sstream>

using Step = std::function<void()>;
using Texts = std::vector<std::string>;

/// A wait that nothing but a wake-up ends before the test runs out of time.
constexpr uint32_t kHourMs = 3'600'000;

/// A call that must fail with this status and with exactly this text.
struct Refusal
{
    Step call;
    int32_t status;
    std::string text;
};

inline void ExpectRefusals(const std::vector<Refusal>& refusals)
{
    for (size_t row = 0; row < refusals.size(); ++row)
    {
        const Refusal& refusal = refusals[row];
        EXPECT_THAT(refusal.call, testing::AllOf(FailsWithStatus(refusal.status),
                                                 FailsWith<CQuovarException>("{" + refusal.text + "}")))
            << "row " << row;
    }
}

inline int32_t StatusOf(const Step& call)
{
    try
    {
        call();
        return QV_STATUS_SUCCESS;
    }
    catch (const CQuovarException& error)
    {
        return error.GetErrorCode();
    }
}

/// The status and the message of the call's failure, in one call.
inline std::string FailureOf(const Step& call)
{
    try
    {
        call();
        return "success";
    }
    catch (const CQuovarException& error)
    {
        return std::to_string(error.GetErrorCode()) + " " + error.what();
    }
}

/// What std::latch does, with patience. The std::latch of MinGW's GCC 12 loses wake-ups under load: its waiter looks at
/// the count outside the lock under which it sleeps, and the last count_down wakes it without that lock. A handler that
/// sleeps for ever would then keep a close, which waits for it, from ending.
class CLatch
{
public:
    explicit CLatch(size_t count) : m_count(count) {}

    void CountDown()
    {
        const std::lock_guard lock(m_mutex);
        if (m_count > 0 && --m_count == 0)
            m_reachedZero.notify_all();
    }

    /// False when the count has not reached zero within kPatienceMs.
    bool Wait()
    {
        std::unique_lock lock(m_mutex);
        return m_reachedZero.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] { return m_count == 0; });
    }

    bool ArriveAndWait()
    {
        CountDown();
        return Wait();
    }

private:
    std::mutex m_mutex; // guards m_count
    std::condition_variable m_reachedZero;
    size_t m_count;
};

/// Makes the call on a thread of its own, and gives its status.
inline std::future<int32_t> InBackground(Step call)
{
    return std::async(std::launch::async, StatusOf, std::move(call));
}

/// The result of a call that a fault can make hang. A hang ends the test process at once, as failed: the threads that
/// hang could never be joined.
template <class Result>
Result ResultWithin(std::future<Result>& call, const char* what)
{
    if (call.wait_for(std::chrono::milliseconds(kPatienceMs)) != std::future_status::ready)
    {
        ADD_FAILURE() << what << " did not return";
        std::fflush(stdout);
        std::_Exit(EXIT_FAILURE);
    }
    return call.get();
}

inline Texts TextsOf(const Orvesta::qvstring_vector& list)
{
    Texts texts;
    for (const Orvesta::qvstring& text : list)
        texts.emplace_back(text.c_str());
    return texts;
}

inline Texts SerialsOf(const Orvesta::TList_vector& list)
{
    Texts serials;
    for (const CQVDeviceInfo& info : list)
        serials.emplace_back(info.GetSN().c_str());
    return serials;
}

inline std::vector<uint8_t> BytesAt(const void* data, uint64_t size)
{
    const auto* first = static_cast<const uint8_t*>(data);
    return {first, first + size};
}

/// Replaces the first occurrence, which must exist.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    return text.replace(text.find(from), from.size(), to);
}

/// The simulator, with the library not yet initialised. Whatever a test does, shutting the library down must give
/// everything back to the producers, and none of them may have seen a handle after its end.
class Api : public testing::Test
{
protected:
    static constexpr const char* kMono = sim::kGevMono.serial;
    static constexpr const char* kColor = sim::kGevColor.serial;
    static constexpr const char* kTwoStreams = sim::kU3vColor.serial;

    explicit Api(sim::CSimulator::Variant variant = sim::CSimulator::WithExtensions) : simulator(variant) {}

    void TearDown() override
    {
        simulator.ClearFaults();
        factory.Uninit();
        EXPECT_THAT(simulator.Leaks(), testing::IsEmpty());
        EXPECT_THAT(simulator.Misuses(), testing::IsEmpty());
    }

    QVSmartPtr<IQVDevice> OpenDevice(const char* serial = kMono, uint32_t accessMode = QV_ACCESS_EXCLUSIVE)
    {
        factory.Init();
        Discover();
        return factory.OpenDeviceBySN(serial, accessMode);
    }

    OpenedCamera Open(const char* serial = kMono, uint32_t accessMode = QV_ACCESS_EXCLUSIVE)
    {
        factory.Init();
        Discover();
        return OpenedCamera(serial, accessMode);
    }

    /// A camera that sends one frame for each Trigger and no others.
    OpenedCamera OpenTriggered(const char* serial = kMono)
    {
        simulator.Poke(serial, "TriggerMode");
        return Open(serial);
    }

    void Trigger(const char* serial = kMono) { simulator.Poke(serial, "TriggerSoftware"); }

    /// Changes the description of a GigE camera or of its device module, for the openings that follow.
    void EditDescription(sim::Kind kind, const std::string& from, const std::string& to, const char* serial = kMono)
    {
        const std::string usual = simulator.Description(sim::Transport::Gev, kind);
        simulator.EditCamera(serial, [&](sim::Camera& camera) {
            auto& description = (kind == sim::Kind::Device ? camera.devicePort : camera.remotePort).description;
            description = Replaced(description.value_or(usual), from, to);
        });
    }

    /// Fails every call of the function on the interface with this ID.
    void FailOnInterface(sim::Function function, const std::string& id)
    {
        simulator.Intercept([this, function, id](const sim::Call& call) {
            if (call.function != function)
                return GenTL::GC_ERR_SUCCESS;
            const auto items = simulator.OpenItems(sim::Kind::Interface);
            const bool fails = std::any_of(items.begin(), items.end(), [&](const sim::OpenItem& item) {
                return item.handle == call.handle && item.name == id;
            });
            return fails ? GenTL::GC_ERR_IO : GenTL::GC_ERR_SUCCESS;
        });
    }

    /// A handler that outlives the library's use of it.
    CHandler& Handler(std::function<void(const CHandler::Call&)> action = {})
    {
        return m_handlers.emplace_back(std::move(action));
    }

    CHandler& HandlerThat(const Step& action)
    {
        return Handler([action](const CHandler::Call&) { action(); });
    }

    /// Returns once another thread is blocked in the stream's GetImage.
    std::future<int32_t> WaitInGetImage(OpenedCamera& camera)
    {
        auto waiter = InBackground([stream = camera.stream]() mutable { stream->GetImage(kHourMs); });
        EXPECT_TRUE(simulator.WaitForWaiter(kMono, GenTL::EVENT_NEW_BUFFER));
        return waiter;
    }

    sim::CSimulator simulator;
    IQVFactory& factory = IQVFactory::GetInstance();

private:
    std::deque<CHandler> m_handlers;
};

/// Adds an empty folder.
class ConfigFile : public Api
{
protected:
    ConfigFile() { std::filesystem::create_directory(folder); }
    ~ConfigFile() override { std::filesystem::remove_all(folder); }

    static std::string Read(const std::string& file)
    {
        std::ostringstream bytes;
        bytes << std::ifstream(file, std::ios::binary).rdbuf();
        return bytes.str();
    }

    void Import(OpenedCamera& camera, const std::string& bytes) const
    {
        std::ofstream(path, std::ios::binary) << bytes;
        camera.device->ImportConfigFile(path.c_str());
    }

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quovar-api-" + std::to_string(std::random_device()()));
    const std::string path = (folder / "settings.txt").string();
};
