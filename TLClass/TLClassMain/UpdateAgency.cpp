#include "TLClass/TLClassMain/UpdateAgency.h"

#include "TLClass/TLClassMain/GevInterface.h"
#include "TLClass/TLClassMain/Updater.h"
#include "common/Immortal.h"

namespace
{

void SetListMode(const IInterface& iface, const char* mode)
{
    const std::string feature = "DeviceUpdateListMode";
    const std::string displayName = iface.GetInterfaceInfo().displayName.value;
    IFeatureControl* features = iface.GetFeatureControl();
    if (features == nullptr)
        LogText("Cannot find the feature control of the interface: " + displayName);
    else if (!features->HasFeature(feature))
        LogText("Cannot find the feature \"" + feature + "\" from the interface \"" + displayName + "\"");
    else
        features->DoSetEnum(feature, features->DoGetEnumEntryValue(feature, mode));
}

} // namespace

void CGenericParallelUpdater::UpdateInterfaceList(uint64_t timeoutMs, bool* changed)
{
    ParallelUpdateInterfaceLists(m_tls, timeoutMs, changed);
}

void CGenericParallelUpdater::UpdateDeviceList(uint64_t timeoutMs, uint32_t intervalMs, bool* changed)
{
    ParallelUpdateDeviceLists(GetInterfaceList(), timeoutMs, intervalMs, changed);
}

ModuleList<IInterface> CGenericParallelUpdater::GetInterfaceList() const
{
    return GetAllInterfaces(m_tls);
}

void CGevParallelUpdater::UpdateDeviceList(uint64_t timeoutMs, uint32_t intervalMs, bool* changed)
{
    ParallelUpdateDeviceLists(__GetUpdatableGevInterfaces(GetInterfaceList()), timeoutMs, intervalMs, changed);
}

ModuleList<IInterface> CGevParallelUpdater::__GetUpdatableGevInterfaces(const ModuleList<IInterface>& interfaces)
{
    ModuleList<IInterface> updatable;
    for (const auto& each : interfaces)
    {
        const auto adapter = boost::dynamic_pointer_cast<CGevInterface>(each);
        if (!adapter)
            continue;

        // An adapter without an address finishes at once, and in the parallel pass it would so stop all the others. Its
        // failure costs this adapter alone, as that of one searched on a thread of its own.
        bool ignored = false;
        if (adapter->GetGevIfInfo().ip.value == 0)
            LogFailure([&] { adapter->DoUpdateDeviceList(0, &ignored); });
        else
            updatable.push_back(each);
    }
    return updatable;
}

void CGenericUpdateAgency::DoUpdate(uint64_t timeoutMs, uint32_t intervalMs, bool* changed)
{
    const os::CScopedLock lock(Immortal<os::CCriticalSection, CGenericUpdateAgency>());
    bool interfacesChanged = false;
    m_updater->UpdateInterfaceList(0, &interfacesChanged);
    m_updater->UpdateDeviceList(timeoutMs, intervalMs, changed);
    *changed = *changed || interfacesChanged;
}

void CGevUpdateAgency::DoUpdate(uint64_t timeoutMs, uint32_t intervalMs, bool* changed)
{
    DoUpdateByDirectedSubnetBroadcast(timeoutMs, intervalMs, changed);
}

void CGevUpdateAgency::DoUpdateByLimitedBroadcast(uint64_t timeoutMs, uint32_t intervalMs, bool* changed)
{
    const os::CScopedLock lock(GetLock());
    __UpdateWithListMode("LimitedBroadcast", timeoutMs, intervalMs, changed);
}

void CGevUpdateAgency::DoUpdateByDirectedSubnetBroadcast(uint64_t timeoutMs, uint32_t intervalMs, bool* changed)
{
    const os::CScopedLock lock(GetLock());
    __UpdateWithListMode("DirectedSubnetBroadcast", timeoutMs, intervalMs, changed);
}

os::CCriticalSection& CGevUpdateAgency::GetLock()
{
    return Immortal<os::CCriticalSection, CGevUpdateAgency>();
}

void CGevUpdateAgency::__UpdateWithListMode(const char* mode, uint64_t timeoutMs, uint32_t intervalMs, bool* changed)
{
    bool interfacesChanged = false;
    m_updater->UpdateInterfaceList(0, &interfacesChanged);
    for (const auto& each : m_updater->GetInterfaceList())
        LogFailure([&] { SetListMode(*each, mode); });
    m_updater->UpdateDeviceList(timeoutMs, intervalMs, changed);
    *changed = *changed || interfacesChanged;
}
