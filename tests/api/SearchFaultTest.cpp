// Searches, opens and starts in which one call of the GigE producer fails, each call in turn, while cameras are open.
#include "tests/api/Fixture.h"

#include <map>
#include <tuple>

using namespace testing;

namespace
{

/// Reached through both adapters.
const sim::KnownCamera& kCamera = sim::kGevMono;
/// Reached through one adapter only.
const sim::KnownCamera& kOther = sim::kGevColor;
/// Wired to both adapters too; its coming and going makes each search read every record anew.
const sim::KnownCamera kSpare{"GEV0009", "QV-500M-GE", "Spare", "02-51-56-00-0C-09", "192.168.10.19"};

using Opening = QVSmartPtr<IQVDevice> (IQVFactory::*)(const Orvesta::qvstring&, uint32_t);

struct Way
{
    std::string name;
    Opening open;
    std::string text;

    QVSmartPtr<IQVDevice> operator()(uint32_t accessMode) const
    {
        return (IQVFactory::GetInstance().*open)(text.c_str(), accessMode);
    }
};

/// The address with three digits in every field, which matches no listed text.
std::string OtherSpelling(const std::string& ip)
{
    std::istringstream fields(ip);
    std::string spelled;
    for (std::string field; std::getline(fields, field, '.');)
        spelled += (spelled.empty() ? "" : ".") + std::string(3 - field.size(), '0') + field;
    return spelled;
}

/// Every way of opening the camera; the first is by its address.
std::vector<Way> WaysOf(const sim::KnownCamera& camera)
{
    const std::string serial = camera.serial;
    return {{"by IP " + serial, &IQVFactory::OpenDeviceByIP, camera.ip},
            {"by another spelling of the IP " + serial, &IQVFactory::OpenDeviceByIP, OtherSpelling(camera.ip)},
            {"by MAC " + serial, &IQVFactory::OpenDeviceByMAC, camera.mac},
            {"by serial number " + serial, &IQVFactory::OpenDeviceBySN, camera.serial},
            {"by user name " + serial, &IQVFactory::OpenDeviceByUserID, camera.userId}};
}

/// Counts the GigE producer's calls by function and by the module that each concerns, and fails one of them.
class COneFault
{
public:
    using Key = std::tuple<sim::Function, std::string, std::string>;

    explicit COneFault(sim::CSimulator& simulator) : m_simulator(simulator)
    {
        simulator.Intercept([this](const sim::Call& call) { return OnCall(call); });
    }
    ~COneFault() { m_simulator.ClearFaults(); }
    COneFault(const COneFault&) = delete;
    COneFault& operator=(const COneFault&) = delete;

    /// Counts from now on, and fails the k-th call of the key, counted from 1; none when k is 0.
    void Arm(const Key& key = {}, size_t k = 0)
    {
        const std::lock_guard lock(m_mutex);
        m_counts.clear();
        m_owners.clear();
        m_target = key;
        m_k = k;
        m_fired = false;
    }

    std::map<Key, size_t> Counts() const
    {
        const std::lock_guard lock(m_mutex);
        return m_counts;
    }

    bool Fired() const
    {
        const std::lock_guard lock(m_mutex);
        return m_fired;
    }

private:
    GenTL::GC_ERROR OnCall(const sim::Call& call)
    {
        if (call.transport != sim::Transport::Gev)
            return GenTL::GC_ERR_SUCCESS;
        const std::lock_guard lock(m_mutex);
        const Key key{call.function, OwnerOf(call.handle), call.id};
        if (++m_counts[key] != m_k || key != m_target)
            return GenTL::GC_ERR_SUCCESS;
        m_fired = true;
        return GenTL::GC_ERR_IO;
    }

    /// The interface or camera that a handle belongs to. The handles stay the same for the length of a search.
    const std::string& OwnerOf(void* handle)
    {
        if (!m_owners.contains(handle))
        {
            for (const sim::OpenItem& item : m_simulator.OpenItems())
                m_owners[item.handle] = sim::NameOf(item.kind) + std::string(" ") + item.name;
        }
        return m_owners[handle];
    }

    sim::CSimulator& m_simulator;
    mutable std::mutex m_mutex; // guards the members below
    std::map<Key, size_t> m_counts;
    std::map<void*, std::string> m_owners;
    Key m_target;
    size_t m_k = 0;
    bool m_fired = false;
};

std::ostream& operator<<(std::ostream& out, const COneFault::Key& key)
{
    return out << std::get<0>(key) << " of " << std::get<1>(key) << " " << std::get<2>(key);
}

bool Mentions(const Orvesta::qvstring& text, const char* part)
{
    return std::string(text.c_str()).find(part) != std::string::npos;
}

/// Wherever the list mentions the camera, it shows it as a GigE camera with all its addresses and those of an adapter
/// that reaches it. A whole reading also has its names.
void ExpectShownAsItIs(const Orvesta::TList_vector& list, const sim::KnownCamera& camera, bool whole)
{
    for (const CQVDeviceInfo& info : list)
    {
        const bool mentions = info.GetSN() == camera.serial || info.GetMAC() == camera.mac ||
                              info.GetIP() == camera.ip || Mentions(info.GetDeviceID(), camera.serial) ||
                              Mentions(info.GetDisplayName(), camera.serial);
        if (!mentions)
            continue;
        EXPECT_EQ(info.GetDeviceClass(), QV_DEVICE_CLASS_GEV);
        EXPECT_EQ(info.GetSN(), camera.serial);
        EXPECT_EQ(info.GetDeviceID(), (std::string(camera.model) + "-" + camera.serial).c_str());
        EXPECT_EQ(info.GetMAC(), camera.mac);
        EXPECT_EQ(info.GetIP(), camera.ip);
        EXPECT_EQ(info.GetSubnetMask(), sim::kSubnetMask);
        EXPECT_EQ(info.GetGateway(), sim::kGateway);
        const sim::KnownInterface& adapter =
            info.GetNICIP() == sim::kGevInterface0.ip ? sim::kGevInterface0 : sim::kGevInterface1;
        EXPECT_EQ(info.GetNICIP(), adapter.ip);
        EXPECT_EQ(info.GetNICMAC(), adapter.mac);
        EXPECT_EQ(info.GetNICSubnetMask(), sim::kSubnetMask);
        EXPECT_EQ(info.GetNICGateway(), sim::kGateway);
        if (whole)
        {
            EXPECT_EQ(info.GetNICDescription(), (std::string("Simulated adapter ") + adapter.id).c_str());
            EXPECT_EQ(info.GetVendorName(), sim::kVendor);
            EXPECT_EQ(info.GetModelName(), camera.model);
            EXPECT_EQ(info.GetUserID(), camera.userId);
            // It is open for control.
            EXPECT_EQ(info.GetAccessStatus(), QV_ACCESS_STATUS_READONLY);
        }
    }
}

class SearchFault : public Api
{
protected:
    void SetUp() override
    {
        simulator.Edit(sim::Transport::Gev, [](sim::Scene& scene) {
            sim::Camera spare = *scene.FindCamera(kCamera.serial);
            spare.serial = kSpare.serial;
            spare.userId = kSpare.userId;
            spare.mac = 0x02515600'0C09;
            spare.address.ip = sim::Ip(192, 168, 10, 19);
            scene.cameras.push_back(spare);
        });
    }

    void PlugSpare(bool plugged)
    {
        simulator.EditCamera(kSpare.serial, [&](sim::Camera& camera) { camera.plugged = plugged; });
    }

    /// No way opens either camera again while it is open.
    static void ExpectNoSecondOpen(const std::string& fault)
    {
        for (const sim::KnownCamera* camera : {&kCamera, &kOther})
        {
            for (const Way& way : WaysOf(*camera))
            {
                QVSmartPtr<IQVDevice> second;
                EXPECT_EQ(StatusOf([&] { second = way(QV_ACCESS_READONLY); }), QV_STATUS_INVALID_ACCESS)
                    << way.name << " after " << fault;
                if (!second.IsNull())
                    second->Close();
            }
        }
    }

    /// Makes `operation` after `prepare` once with each of the GigE producer's calls failing that it makes, and checks
    /// each time what it leaves. The run that counts the calls must make the call `needed`. `clean` follows each run.
    void FailEachCall(sim::Function needed, const Step& prepare, const Step& operation,
                      const std::function<void(const std::string& fault)>& check, const Step& clean)
    {
        COneFault fault(simulator);
        prepare();
        fault.Arm();
        operation();
        const std::map<COneFault::Key, size_t> counts = fault.Counts();
        ASSERT_THAT(counts, Contains(Pair(FieldsAre(needed, _, _), _)));
        clean();

        // Another thread's call may come between two calls of a count, so that a few faults miss.
        size_t runs = 0;
        size_t fired = 0;
        for (const auto& [key, count] : counts)
        {
            for (size_t k = 1; k <= count; ++k, ++runs)
            {
                std::ostringstream name;
                name << "call " << k << " of " << key;
                SCOPED_TRACE(name.str());
                prepare();
                fault.Arm(key, k);
                operation();
                fired += fault.Fired() ? 1 : 0;
                fault.Arm();
                check(name.str());
                clean();
                if (HasFailure())
                    return;
            }
        }
        EXPECT_GE(fired, runs - runs / 10);
    }

    /// The open camera is neither misnamed nor opened again by a search in which a call fails.
    void FailEachCallOfASearch(const Step& prepare, const Step& clean)
    {
        Orvesta::TList_vector list;
        FailEachCall(
            sim::Function::IFGetDeviceInfo, prepare, [&] { list = Discover(); },
            [&](const std::string& fault) {
                ExpectShownAsItIs(list, kCamera, false);
                ExpectShownAsItIs(list, kOther, false);
                ExpectNoSecondOpen(fault);
            },
            [&] {
                list = {};
                clean();
            });
    }

    void CloseAndUninit(QVSmartPtr<IQVDevice> (&devices)[2])
    {
        for (QVSmartPtr<IQVDevice>& device : devices)
        {
            if (!device.IsNull())
                device->Close();
            device = {};
        }
        factory.Uninit();
    }

    /// The device of the camera tells what it is.
    static void ExpectDescribedAsItIs(IQVDevice& device)
    {
        Orvesta::TList_vector info;
        info.push_back(device.GetDeviceInfo());
        ExpectShownAsItIs(info, kCamera, false);
    }

    /// A search after a failure finds the camera whole, however it failed.
    void ExpectListedWhole()
    {
        const Orvesta::TList_vector list = Discover();
        EXPECT_THAT(SerialsOf(list), Contains(kCamera.serial).Times(1));
        ExpectShownAsItIs(list, kCamera, true);
    }
};

TEST_F(SearchFault, CamerasOpenedByTheirAddressesBeforeAnySearchAreNeitherMisnamedNorOpenedAgain)
{
    QVSmartPtr<IQVDevice> devices[2];
    FailEachCallOfASearch(
        [&] {
            factory.Init();
            devices[0] = WaysOf(kCamera)[0](QV_ACCESS_CONTROL);
            devices[1] = WaysOf(kOther)[0](QV_ACCESS_CONTROL);
        },
        [&] {
            ExpectListedWhole();
            for (QVSmartPtr<IQVDevice>& device : devices)
                device->Close();
            factory.Uninit();
        });
}

/// Opened first after a search in the way of this index, by its address, MAC, serial number or user name; each way is
/// a test of its own, since a sweep starts thousands of threads.
class SearchFaultAfterASearch : public SearchFault, public WithParamInterface<size_t>
{
};

TEST_P(SearchFaultAfterASearch, CamerasOpenedAfterItAreNeitherMisnamedNorOpenedAgain)
{
    factory.Init();
    Discover();
    QVSmartPtr<IQVDevice> devices[] = {WaysOf(kCamera)[GetParam()](QV_ACCESS_CONTROL),
                                       WaysOf(kOther)[3](QV_ACCESS_CONTROL)};
    PlugSpare(false);
    Discover();
    FailEachCallOfASearch([&] { PlugSpare(true); },
                          [&] {
                              PlugSpare(false);
                              ExpectListedWhole();
                          });
    for (QVSmartPtr<IQVDevice>& device : devices)
        device->Close();
}

std::string NameOfWay(const TestParamInfo<size_t>& way)
{
    constexpr const char* kNames[] = {"ByIP", "ByAnotherSpellingOfTheIP", "ByMAC", "BySerialNumber", "ByUserName"};
    return kNames[way.param];
}

INSTANTIATE_TEST_SUITE_P(FirstOpened, SearchFaultAfterASearch, Values(size_t{0}, size_t{2}, size_t{3}, size_t{4}),
                         NameOfWay);

TEST_F(SearchFault, CameraThatMovedIsNotOpenedByItsFormerAddress)
{
    // The other camera and the spare swap their addresses before each search.
    const auto swap = [&] {
        simulator.Edit(sim::Transport::Gev, [](sim::Scene& scene) {
            std::swap(scene.FindCamera(kOther.serial)->address, scene.FindCamera(kSpare.serial)->address);
        });
    };
    factory.Init();
    Discover();
    FailEachCall(
        sim::Function::IFGetDeviceInfo, swap, [] { Discover(); },
        [&](const std::string& fault) {
            for (const auto& [ip, serial] : {std::pair{kOther.ip, kSpare.serial}, {kSpare.ip, kOther.serial}})
            {
                QVSmartPtr<IQVDevice> device;
                if (StatusOf([&, ip = ip] { device = factory.OpenDeviceByIP(ip, QV_ACCESS_READONLY); }) == 0)
                {
                    EXPECT_EQ(device->GetDeviceInfo().GetSN(), serial) << ip << " after " << fault;
                    device->Close();
                }
            }
        },
        [&] {
            swap();
            Discover();
        });
}

TEST_F(SearchFault, OpenByAddressInWhichACallFailsOpensTheCameraOnceOrNotAtAll)
{
    const Way byAddress = WaysOf(kCamera)[0];
    QVSmartPtr<IQVDevice> devices[2];
    int32_t status = 0;
    FailEachCall(
        sim::Function::IFOpenDevice,
        [&] {
            factory.Init();
            devices[1] = WaysOf(kOther)[0](QV_ACCESS_CONTROL);
        },
        [&] { status = StatusOf([&] { devices[0] = byAddress(QV_ACCESS_CONTROL); }); },
        [&](const std::string& fault) {
            if (status != QV_STATUS_SUCCESS)
            {
                EXPECT_THAT(simulator.OpenItems(sim::Kind::Device), SizeIs(1));
                devices[0] = byAddress(QV_ACCESS_CONTROL);
            }
            ExpectDescribedAsItIs(*devices[0]);
            ExpectListedWhole();
            ExpectNoSecondOpen(fault);
        },
        [&] { CloseAndUninit(devices); });
}

TEST_F(SearchFault, InitInWhichACallFailsLeavesTheCamerasListedAsWhatTheyAre)
{
    QVSmartPtr<IQVDevice> devices[2];
    FailEachCall(
        sim::Function::GCGetInfo, [] {}, [&] { StatusOf([&] { factory.Init(); }); },
        [&](const std::string& fault) {
            factory.Init();
            devices[0] = WaysOf(kCamera)[0](QV_ACCESS_CONTROL);
            ExpectDescribedAsItIs(*devices[0]);
            ExpectListedWhole();
            devices[1] = WaysOf(kOther)[3](QV_ACCESS_CONTROL);
            ExpectNoSecondOpen(fault);
        },
        [&] { CloseAndUninit(devices); });
}

} // namespace
