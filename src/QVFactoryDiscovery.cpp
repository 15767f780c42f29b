// The factory's search for cameras, and the records that it makes of them.
#include "src/QVFactory.h"

#include "TLClass/TLClassMain/Device.h"
#include "TLClass/TLClassMain/GevInterface.h"
#include "TLClass/TLClassMain/TLManager.h"
#include "TLClass/TLClassMain/UpdateAgency.h"
#include "common/Address.h"
#include "src/Boundary.h"
#include "src/LifecycleLock.h"

#include <algorithm>

namespace
{

bool CompareDeviceInfoByMAC(const CQVDeviceInfo& a, const CQVDeviceInfo& b)
{
    return a.GetMAC() < b.GetMAC();
}

std::string IpText(const Reported<int64_t>& address)
{
    return IpToString(static_cast<uint32_t>(address.value));
}

} // namespace

void CQVFactory::UpdateDeviceList(uint32_t timeout, Orvesta::TList_vector& list)
{
    Guarded([&] { __UpdateKnownDeviceList(UpdateMode::DirectedSubnetBroadcast, timeout, list, QV_HERE); });
}

void CQVFactory::UpdateAllDeviceList(uint32_t timeout, Orvesta::TList_vector& list)
{
    Guarded([&] { __UpdateKnownDeviceList(UpdateMode::LimitedBroadcast, timeout, list, QV_HERE); });
}

void CQVFactory::__UpdateKnownDeviceList(UpdateMode mode, uint32_t timeout, Orvesta::TList_vector& list,
                                         const SourcePlace& place)
{
    const CHandlerPause pause;
    __CheckNotEnding(place);
    const os::CScopedLock apiLock(m_apiLock);
    CheckInit(place);
    if (!list.empty())
        throw CInvalidParameterError("vectorDeviceInfo must be empty", place);

    const std::lock_guard knownListLock(m_knownListLock);
    m_knownDevices.clear();
    for (const CQVDeviceInfo& info : __CreateKnownDeviceList(mode, timeout))
        list.push_back(info);
}

CQVFactory::InfoList CQVFactory::__CreateKnownDeviceList(UpdateMode mode, uint32_t timeout)
{
    __UpdateGevLists(mode, timeout);
    bool changed = false;
    CGenericUpdateAgency(std::make_unique<CGenericParallelUpdater>(__GetGenericTLList()))
        .DoUpdate(timeout, 0, &changed);

    InfoList all;
    __RewrapErrors(QV_HERE, [&] {
        for (const auto& tl : CTLManager::GetInstance()->GetTLList())
        {
            InfoList ofLayer;
            if (__IsGevTL(tl))
                __AppendGevTLDevices(*tl, ofLayer);
            else
                __AppendGenericTLDevices(*tl, ofLayer);
            all.insert(all.end(), ofLayer.begin(), ofLayer.end());
        }
    });
    return all;
}

void CQVFactory::__UpdateGevLists(UpdateMode mode, uint32_t timeout)
{
    CGevUpdateAgency agency(std::make_unique<CGevParallelUpdater>(__GetGevTLList()));
    bool changed = false;
    if (mode == UpdateMode::DirectedSubnetBroadcast)
        agency.DoUpdateByDirectedSubnetBroadcast(timeout, 0, &changed);
    else
        agency.DoUpdateByLimitedBroadcast(timeout, 1, &changed);
}

void CQVFactory::__RewrapErrors(const SourcePlace& place, const std::function<void()>& walk)
{
    try
    {
        walk();
    }
    catch (const CUnexpectedError& error)
    {
        throw CUnexpectedError(error.what(), place);
    }
    catch (const GenICam::GenericException& error)
    {
        throw CUnexpectedError(error.what(), place);
    }
}

bool CQVFactory::__IsGevTL(const boost::shared_ptr<ITL>& tl)
{
    return tl->GetTLInfo().tlType.value == kTLTypeGev;
}

ModuleList<ITL> CQVFactory::__GetGevTLList()
{
    ModuleList<ITL> tls = CTLManager::GetInstance()->GetTLList();
    std::erase_if(tls, std::not_fn(__IsGevTL));
    return tls;
}

ModuleList<ITL> CQVFactory::__GetGenericTLList()
{
    ModuleList<ITL> tls = CTLManager::GetInstance()->GetTLList();
    std::erase_if(tls, __IsGevTL);
    return tls;
}

void CQVFactory::__AppendGevTLDevices(const ITL& tl, InfoList& out)
{
    __AppendWholeNetworkDevices(tl, out, m_knownDevices);
    std::stable_sort(out.begin(), out.end(), CompareDeviceInfoByMAC);
}

void CQVFactory::__AppendGenericTLDevices(const ITL& tl, InfoList& out)
{
    for (const auto& iface : __GetCurrentInterfaces(tl))
    {
        for (const auto& device : iface->GetDeviceList())
        {
            Record record(new CQVDeviceInfoImpl);
            __FillCommonDeviceInfo(device, *record);
            out.emplace_back(record);
            m_knownDevices.push_back(record);
        }
    }
}

void CQVFactory::__AppendWholeNetworkDevices(const ITL& tl, InfoList& seen, std::vector<Record>& records)
{
    for (const auto& iface : __GetCurrentInterfaces(tl))
    {
        for (const auto& device : iface->GetDeviceList())
        {
            Record record(new CQVDeviceInfoImpl);
            __FillCommonDeviceInfo(device, *record);
            __FillGevDeviceInfo(*device, *iface, *record);
            const CQVDeviceInfo info(record);
            if (__IsMACInList(seen, info))
                continue;
            seen.push_back(info);
            records.push_back(record);
        }
    }
}

ModuleList<IInterface> CQVFactory::__GetCurrentInterfaces(const ITL& tl)
{
    ModuleList<IInterface> interfaces = tl.GetInterfaceList();
    std::erase_if(interfaces, [](const auto& iface) { return !iface->IsDeviceListCurrent(); });
    return interfaces;
}

void CQVFactory::__FillCommonDeviceInfo(const boost::shared_ptr<IDevice>& device, IQVDeviceInfoImpl& record)
{
    record.SetCDevicePointer(device);
    const DEVICE_INFORMATION info = device->GetDeviceInfo();
    const COMMON_DEVICE_INFO common = device->GetCommonDeviceInfo();
    const auto accessStatus = static_cast<uint32_t>(info.accessStatus.value);

    record.SetVendorName(info.vendor.value);
    record.SetModelName(info.model.value);
    record.SetSN(common.serialNumber.value);
    record.SetDisplayName(info.displayName.value);
    record.SetDeviceID(info.id.value);
    record.SetUserID(common.userID.value);
    record.SetAccessStatus(accessStatus <= QV_ACCESS_STATUS_NOACCESS ? accessStatus : QV_ACCESS_STATUS_UNKNOWN);
    record.SetDeviceClass(info.tlType.value);
}

void CQVFactory::__FillGevDeviceInfo(const IDevice& device, const IInterface& iface, IQVDeviceInfoImpl& record)
{
    // A GigE Vision producer may offer modules of another kind too. They have no addresses.
    const auto* gevDevice = dynamic_cast<const CGevDevice*>(&device);
    const auto* gevInterface = dynamic_cast<const CGevInterface*>(&iface);
    if (gevDevice == nullptr || gevInterface == nullptr)
        return;

    const GEV_DEV_INFO camera = gevDevice->GetGevDevInfo();
    record.SetMAC(MacToString(camera.mac.value));
    record.SetIP(IpText(camera.ip));
    record.SetSubnetMask(IpText(camera.subnetMask));
    record.SetGateway(IpText(camera.gateway));

    const GEV_IF_INFO adapter = gevInterface->GetGevIfInfo();
    record.SetNICMAC(MacToString(adapter.mac.value));
    record.SetNICIP(IpText(adapter.ip));
    record.SetNICSubnetMask(IpText(adapter.subnetMask));
    record.SetNICGateway(IpText(adapter.gateway));
    record.SetNICDescription(iface.GetCommonInterfaceInfo().description.value);
}

bool CQVFactory::__IsMACInList(const InfoList& list, const CQVDeviceInfo& info)
{
    const Orvesta::qvstring mac = info.GetMAC();
    return !mac.empty() &&
           std::any_of(list.begin(), list.end(), [&](const CQVDeviceInfo& listed) { return listed.GetMAC() == mac; });
}
