// Threads open one camera in every way, search, close, pull its cable and shut the library down and up again, while
// the GigE producer's calls fail at random. The camera must never be open through two devices at once. QUOVAR_SEED
// chooses the calls and the faults, and QUOVAR_RANDOM_OPENS how many calls a thread makes.
#include "tests/robustness/Rig.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <mutex>

namespace
{

/// Reached through both GigE adapters.
const sim::KnownCamera& kCamera = sim::kGevMono;
/// One call of the GigE producer in this many fails.
constexpr uint32_t kFaultOneIn = 40;

using Opening = QVSmartPtr<IQVDevice> (IQVFactory::*)(const Orvesta::qvstring&, uint32_t);

const std::pair<Opening, const char*> kWays[] = {{&IQVFactory::OpenDeviceByIP, kCamera.ip},
                                                 {&IQVFactory::OpenDeviceByIP, "192.168.010.011"},
                                                 {&IQVFactory::OpenDeviceByMAC, kCamera.mac},
                                                 {&IQVFactory::OpenDeviceBySN, kCamera.serial},
                                                 {&IQVFactory::OpenDeviceByUserID, kCamera.userId}};

uint32_t Random(uint32_t end)
{
    static std::atomic<uint32_t> nextSeed = Setting("QUOVAR_SEED", 1) * 100000U + 7U;
    thread_local std::mt19937 random(nextSeed++);
    return static_cast<uint32_t>(random() % end);
}

/// Whether the device is open at this moment; a closed one refuses.
bool IsOpen(QVSmartPtr<IQVDevice> device)
{
    return Attempt([&] { device->GetStreamCount(); });
}

/// The devices that their threads have opened and not yet begun to close.
class COpenDevices
{
public:
    /// Fails the test when another device was open at a moment at which this one was open too.
    void Add(const QVSmartPtr<IQVDevice>& device)
    {
        const std::lock_guard lock(m_mutex);
        for (const QVSmartPtr<IQVDevice>& other : m_devices)
        {
            // The new device was open from its open to this moment, so the other was open together with it.
            if (IsOpen(other) && IsOpen(device))
                ADD_FAILURE() << "The camera is open through two devices";
        }
        m_devices.push_back(device);
        ++m_opens;
    }

    void Remove(const QVSmartPtr<IQVDevice>& device)
    {
        const std::lock_guard lock(m_mutex);
        std::erase_if(m_devices, [&](const auto& each) { return each.getPtr() == device.getPtr(); });
    }

    size_t Opens()
    {
        const std::lock_guard lock(m_mutex);
        return m_opens;
    }

private:
    std::mutex m_mutex; // guards the members below
    std::vector<QVSmartPtr<IQVDevice>> m_devices;
    size_t m_opens = 0;
};

class CPlayer
{
public:
    CPlayer(const sim::CSimulator& simulator, COpenDevices& open, std::mutex& cable)
        : m_simulator(simulator), m_open(open), m_cable(cable)
    {
    }

    void MakeRandomCall()
    {
        IQVFactory& factory = IQVFactory::GetInstance();
        switch (Random(20))
        {
        case 0:
            Attempt([&] { factory.Uninit(); });
            break;
        case 1:
        case 2:
            Attempt([&] { factory.Init(); });
            break;
        case 3: {
            const std::lock_guard lock(m_cable);
            m_simulator.Unplug(kCamera.serial);
            m_simulator.Replug(kCamera.serial);
            break;
        }
        case 4:
        case 5:
        case 6:
            Attempt([&] {
                Orvesta::TList_vector list;
                factory.UpdateAllDeviceList(100, list);
            });
            break;
        case 7:
        case 8:
        case 9:
            Attempt([] { Discover(); });
            break;
        case 10:
        case 11:
        case 12:
            Close();
            break;
        default:
            Open(factory);
            break;
        }
    }

    void Close()
    {
        if (m_device.IsNull())
            return;
        m_open.Remove(m_device);
        Attempt([&] { m_device->Close(); });
        m_device = {};
    }

private:
    void Open(IQVFactory& factory)
    {
        if (!m_device.IsNull())
            return;
        const auto& [open, text] = kWays[Random(std::size(kWays))];
        const uint32_t mode = Random(2) == 0 ? QV_ACCESS_READONLY : QV_ACCESS_CONTROL;
        if (Attempt([&] { m_device = (factory.*open)(text, mode); }))
            m_open.Add(m_device);
    }

    const sim::CSimulator& m_simulator;
    COpenDevices& m_open;
    std::mutex& m_cable;
    QVSmartPtr<IQVDevice> m_device;
};

TEST(RandomOpens, OfThreadsWhileProducerCallsFailNeverOpenACameraTwice)
{
    sim::CSimulator simulator;
    std::atomic<bool> failing{true};
    simulator.Intercept([&failing](const sim::Call& call) {
        const bool fails = failing && call.transport == sim::Transport::Gev && Random(kFaultOneIn) == 0;
        return fails ? GenTL::GC_ERR_IO : GenTL::GC_ERR_SUCCESS;
    });
    COpenDevices open;
    std::mutex cable;
    std::vector<CPlayer> players(4, CPlayer(simulator, open, cable));
    {
        std::vector<std::thread> threads;
        for (CPlayer& player : players)
        {
            threads.emplace_back([&player] {
                for (int call = Setting("QUOVAR_RANDOM_OPENS", 400); call > 0; --call)
                    player.MakeRandomCall();
                player.Close();
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    failing = false;
    IQVFactory::GetInstance().Uninit();
    // Opens that succeed show that the faults leave the camera usable.
    EXPECT_GT(open.Opens(), 0U);
    EXPECT_THAT(simulator.Leaks(), testing::IsEmpty());
    EXPECT_THAT(simulator.Misuses(), testing::IsEmpty());
    simulator.ClearFaults();
}

} // namespace
