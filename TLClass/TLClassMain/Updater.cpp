/*
 * Refreshes many modules in parallel. Each non-null module gets an updater, the updaters are
 * started in turn, and the calling thread then polls until they have finished. A run leaves its
 * result in the m_changed flag of its updater, and the flags are combined only after the last run
 * has ended. Interface lists simply wait for every run, while device lists ask the stragglers to
 * stop as soon as one run has finished.
 */
#include "TLClass/TLClassMain/Updater.h"

#include <algorithm>

namespace
{

using UpdaterList = std::vector<std::unique_ptr<IUpdater>>;

constexpr uint32_t kPollIntervalMs = 1;

template <class Updater, class Module>
UpdaterList CreateUpdaters(const ModuleList<Module>& modules)
{
    UpdaterList updaters;
    for (const auto& each : modules)
    {
        if (each)
            updaters.push_back(std::make_unique<Updater>(each));
    }
    return updaters;
}

constexpr auto CreateTLUpdaters = CreateUpdaters<CTLUpdater, ITL>;
constexpr auto CreateIFUpdaters = CreateUpdaters<CIFUpdater, IInterface>;

// The pause falls only between two starts: three updaters with an interval of 10 ms cost the
// caller 20 ms, as nothing follows the last one.
void StartUpdaters(const UpdaterList& updaters, uint64_t timeoutMs, uint32_t intervalMs)
{
    for (const auto& updater : updaters)
    {
        updater->DoUpdate(timeoutMs);
        if (intervalMs != 0 && updater != updaters.back())
            os::SleepMs(intervalMs);
    }
}

bool AreAllUpdatersFinished(const UpdaterList& updaters)
{
    return std::all_of(updaters.begin(), updaters.end(), std::mem_fn(&IUpdater::IsFinished));
}

bool IsAnyUpdaterFinished(const UpdaterList& updaters)
{
    return std::any_of(updaters.begin(), updaters.end(), std::mem_fn(&IUpdater::IsFinished));
}

bool IsAnyUpdaterChanged(const UpdaterList& updaters)
{
    return std::any_of(updaters.begin(), updaters.end(), std::mem_fn(&IUpdater::IsChanged));
}

void WaitAllUpdatersFinished(const UpdaterList& updaters)
{
    while (!AreAllUpdatersFinished(updaters))
        os::SleepMs(kPollIntervalMs);
}

void WaitAnyUpdaterFinished(const UpdaterList& updaters)
{
    // Without the check for an empty list this would never return, as any_of over nothing is
    // false. WaitAllUpdatersFinished needs no such check, as all_of over nothing is true.
    while (!updaters.empty() && !IsAnyUpdaterFinished(updaters))
        os::SleepMs(kPollIntervalMs);
}

void StopUnfinishedUpdaters(const UpdaterList& updaters)
{
    for (const auto& updater : updaters)
    {
        if (!updater->IsFinished())
            updater->DoStopUpdate();
    }
}

} // namespace

void IUpdater::_Start(std::function<bool()> update, const SourcePlace& place)
{
    if (!IsFinished())
        return;
    // Cleared before the thread starts, so that the result of an earlier run cannot pass for this
    // one if the start or the update fails.
    m_changed = false;
    if (!m_thread.Start(os::ThreadPriority::Normal, [this, run = std::move(update)] { m_changed = run(); }))
        LogFromFile("Failed to start thread", place);
}

void CTLUpdater::DoUpdate(uint64_t timeoutMs)
{
    // The lambda holds its own shared_ptr, because m_tl is destroyed before the base class
    // destructor waits for the thread.
    _Start([tl = m_tl, timeoutMs] { return __OnThreadTLUpdate(*tl, timeoutMs); }, QV_HERE);
}

bool CTLUpdater::__OnThreadTLUpdate(ITL& tl, uint64_t timeoutMs)
{
    bool changed = false;
    tl.DoUpdateInterfaceList(timeoutMs, &changed);
    return changed;
}

void CIFUpdater::DoUpdate(uint64_t timeoutMs)
{
    _Start([iface = m_interface, timeoutMs] { return __OnThreadInterfaceUpdate(*iface, timeoutMs); }, QV_HERE);
}

bool CIFUpdater::__OnThreadInterfaceUpdate(IInterface& iface, uint64_t timeoutMs)
{
    bool changed = false;
    iface.DoUpdateDeviceList(timeoutMs, &changed);
    return changed;
}

void CIFUpdater::DoStopUpdate()
{
    IFeatureControl* features = m_interface->GetFeatureControl();
    if (features == nullptr)
    {
        LogFromFile("Null IFeatureControl pointer", QV_HERE);
        return;
    }
    LogFailure([features] {
        // The command is optional: a module without it just runs on to its own end.
        if (features->HasFeature("DeviceStopUpdateList"))
            features->DoSendCommand("DeviceStopUpdateList");
    });
}

void ParallelUpdateInterfaceLists(const ModuleList<ITL>& tls, uint64_t timeoutMs, bool* changed)
{
    *changed = false;
    // The updaters live inside the lambda, so an exception that leaves it still waits for the
    // threads already started, and `*changed` stays false.
    LogFailure([&] {
        const UpdaterList updaters = CreateTLUpdaters(tls);
        StartUpdaters(updaters, timeoutMs, 0);
        WaitAllUpdatersFinished(updaters);
        *changed = IsAnyUpdaterChanged(updaters);
    });
}

void ParallelUpdateDeviceLists(const ModuleList<IInterface>& interfaces, uint64_t timeoutMs, uint32_t intervalMs,
                               bool* changed)
{
    *changed = false;
    LogFailure([&] {
        const UpdaterList updaters = CreateIFUpdaters(interfaces);
        StartUpdaters(updaters, timeoutMs, intervalMs);
        WaitAnyUpdaterFinished(updaters);
        StopUnfinishedUpdaters(updaters);
        // A stop is only a request, so the flags are final only after this second wait.
        WaitAllUpdatersFinished(updaters);
        *changed = IsAnyUpdaterChanged(updaters);
    });
}

ModuleList<IInterface> GetAllInterfaces(const ModuleList<ITL>& tls)
{
    ModuleList<IInterface> interfaces;
    for (const auto& tl : tls)
        interfaces = Concatenate(std::move(interfaces), tl->GetInterfaceList());
    return interfaces;
}
