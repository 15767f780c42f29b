/*
 * Implements the fixtures on which the module tests stand, each SetUp building on the one below
 * it: producers loaded, then lists filled, then a camera and its stream opened. The static helpers
 * reach the modules through the manager's single instance, while the simulator member plays the
 * producers, injects failures and records calls. TearDown closes the circle by unloading
 * everything and asking the simulator what was left open or misused.
 */
#include "tests/tlclass/modules/ModuleTree.h"

#include "TLClass/TLClassMain/TLManager.h"
#include "TLClass/TLClassMain/Updater.h"

#include <set>

using namespace testing;

Producers::Producers()
{
    CLogWriter::GetInstance()->SetOutputMode(CLogWriter::kModeOff);
}

void Producers::TearDown()
{
    // Failures still pending must go first, or they would strike the closing calls of Uninit and
    // show up as leaks.
    simulator.ClearFaults();
    Uninit();
    EXPECT_THAT(simulator.Leaks(), IsEmpty());
    EXPECT_THAT(simulator.Misuses(), IsEmpty());
}

void Producers::Init()
{
    std::vector<std::string> names;
    for (const sim::Transport transport : sim::kTransports)
        names.push_back(sim::CSimulator::FileName(transport));
    CTLManager::GetInstance()->DoInit(names);
}

void Producers::Uninit()
{
    CTLManager::GetInstance()->DoUninit();
}

ModuleList<ITL> Producers::TLs()
{
    return CTLManager::GetInstance()->GetTLList();
}

std::vector<std::string> Producers::CallsAmong(const std::vector<sim::Function>& functions) const
{
    std::vector<std::string> names;
    for (const sim::Call& call : simulator.Calls())
    {
        if (std::count(functions.begin(), functions.end(), call.function) != 0)
            names.emplace_back(sim::NameOf(call.function));
    }
    return names;
}

// Run n fails the n-th call, and the loop ends at the first run that meets no failure. An
// operation with four calls takes five runs: the first four each add an entry to Faults(), the
// fifth adds none and returns. This relies on ClearFaults dropping only the pending failure and
// not the list of those that have struck.
std::map<std::string, std::string> Producers::FailEachCall(const std::function<void()>& operation,
                                                           const std::function<void()>& checkFailed,
                                                           const std::function<void()>& revert)
{
    const auto openHandles = [this] {
        // A multiset ignores the order of the handles but still counts a value that occurs twice.
        std::multiset<void*> handles;
        for (const sim::OpenItem& item : simulator.OpenItems())
            handles.insert(item.handle);
        return handles;
    };
    const auto before = openHandles();

    std::map<std::string, std::string> thrown;
    for (size_t n = 1;; ++n)
    {
        const size_t earlierFaults = simulator.Faults().size();
        simulator.FailNthCall(n);
        try
        {
            operation();
            // Cleared before the revert, whose own calls would otherwise run into a failure still
            // pending.
            simulator.ClearFaults();
            revert();
        }
        catch (const CQvException& error)
        {
            simulator.ClearFaults();
            // Nothing was injected in this run, so the error is a real one and has to end the
            // test.
            if (simulator.Faults().size() == earlierFaults)
                throw;
            const sim::Call fault = simulator.Faults().back();
            SCOPED_TRACE(Message() << "call " << n << ", " << fault);
            // A later failure of the same function overwrites the earlier entry.
            thrown[sim::NameOf(fault.function)] = error.GetPlace().Function();
            EXPECT_EQ(openHandles(), before);
            checkFailed();
        }
        if (simulator.Faults().size() == earlierFaults)
            return thrown;
    }
}

void ModuleTree::SetUp()
{
    Init();
    // The producers come first, because their update fills the interface lists that the second
    // loop walks.
    for (const auto& tl : TLs())
        Update(*tl);
    for (const auto& iface : GetAllInterfaces(TLs()))
        Update(*iface);
}

bool ModuleTree::Update(ITL& tl)
{
    bool changed = false;
    tl.DoUpdateInterfaceList(0, &changed);
    return changed;
}

bool ModuleTree::Update(IInterface& iface)
{
    bool changed = false;
    iface.DoUpdateDeviceList(0, &changed);
    return changed;
}

boost::shared_ptr<IInterface> ModuleTree::InterfaceOf(const sim::KnownInterface& known)
{
    for (const auto& iface : GetAllInterfaces(TLs()))
    {
        if (iface->GetInterfaceInfo().id.value == known.id)
            return iface;
    }
    // Throws instead of returning null, so callers can use the result unchecked.
    throw std::invalid_argument(std::string(known.id) + " is not listed");
}

boost::shared_ptr<IDevice> ModuleTree::DeviceOf(const sim::KnownCamera& known)
{
    for (const auto& iface : GetAllInterfaces(TLs()))
    {
        for (const auto& device : iface->GetDeviceList())
        {
            if (device->GetCommonDeviceInfo().serialNumber.value == known.serial)
                return device;
        }
    }
    throw std::invalid_argument(std::string(known.serial) + " is not listed");
}

boost::shared_ptr<IDevice> ModuleTree::Open(const sim::KnownCamera& known)
{
    auto device = DeviceOf(known);
    device->DoOpenDevice(GenTL::DEVICE_ACCESS_EXCLUSIVE);
    return device;
}

void OpenStream::SetUp()
{
    ModuleTree::SetUp();
    // A small frame: 64 x 48 pixels of one byte make a payload of 3072 bytes, on which the tests
    // of the records rely.
    simulator.Poke(kSerial, "Width", 64);
    simulator.Poke(kSerial, "Height", 48);
    device = Open(sim::kUsbMono);
    stream = device->GetDataStreamList().at(0);
    stream->DoOpenDataStream();
    stream->SetUserBufferNumber(3);
}

void OpenStream::Start(std::optional<uint64_t> payloadSize)
{
    // Asks whether a size was given, not whether it is zero, so Start(0) really passes 0 on.
    settings.SetPayloadSize(payloadSize ? *payloadSize : simulator.FormatOf(kSerial).PayloadSize());
    stream->DoStartDataStreamAcqusition(&settings);
}

void OpenStream::Stop()
{
    // Delivery ends first, since the buffers are no longer announced once the stop is complete.
    stream->StopGetNewBuffer();
    stream->DoStopDataStreamAcquisition();
}
