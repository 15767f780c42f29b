/*
 * Adds to an interface the addresses of the adapter and its cameras, and an open that needs only a
 * camera's address. Such an open first deals with the known devices at that address, then makes a
 * device and publishes it in m_openingByIP, where FindDevice can reach it while the open runs.
 * Once the open ends, the device is parked if it holds the camera.
 */
#include "TLClass/TLClassMain/GevInterface.h"

#include "TLClass/TLClassMain/Device.h"
#include "common/Address.h"
#include "common/QvException.h"

#include <boost/make_shared.hpp>

namespace
{

const GEV_IF_INFO* AddressesIn(const INTERFACE_INFORMATION& info)
{
    return dynamic_cast<const GEV_IF_INFO*>(info.special);
}

} // namespace

CGevInterface::CGevInterface(CGenTLLib* lib, const boost::shared_ptr<ITL>& parent, GenTL::TL_HANDLE tl,
                             const INTERFACE_INFORMATION& info)
    : CInterface(lib, parent, tl, info)
{
    // What the transport layer's table says stands in for what the interface's own node map cannot tell at the open.
    if (const GEV_IF_INFO* addresses = AddressesIn(info))
        m_addresses.Set(*addresses);
}

void CGevInterface::UpdateInterfaceInfo(const INTERFACE_INFORMATION& info)
{
    CInterface::UpdateInterfaceInfo(info);
    if (const GEV_IF_INFO* addresses = AddressesIn(info))
        __RefreshAddresses(*addresses);
}

void CGevInterface::UpdateSpecialInfo(IFeatureControl* features)
{
    // The open calls this before it sets m_features, so the features have to come in as an
    // argument.
    __RefreshAddresses(GEV_IF_INFO(features));
}

void CGevInterface::__RefreshAddresses(const GEV_IF_INFO& reading)
{
    m_addresses.Update([&](const GEV_IF_INFO& known) { return Refreshed(known, reading); });
}

bool CGevInterface::_HasWhatADeviceNeeds(const DEVICE_INFORMATION& record)
{
    const auto* addresses = dynamic_cast<const GEV_DEV_INFO*>(record.special);
    // A GigE Vision record without linked addresses passes too. If a device is to be made from it,
    // CDeviceFactory::CreateDevice throws.
    return record.tlType.value != kTLTypeGev || addresses == nullptr ||
           addresses->HasEveryOfferedAddress(GetFeatureControl());
}

void CGevInterface::UpdateSpecialDeviceInfoList(IFeatureControl* features)
{
    // The links from GetSpecialDeviceInfoList lead into this vector, so they must be taken after
    // this step, as __ReadDeviceRecords does.
    m_deviceAddresses = GetGevDevInfoList(features);
}

/// Keeps the device where the open finds it, and then parks it if the open has left it holding the camera.
class CGevInterface::COpeningByIP : ::CUnCopyable
{
public:
    COpeningByIP(CGevInterface& owner, boost::shared_ptr<IDevice> device) : m_owner(owner), m_device(device)
    {
        owner.m_openingByIP.Set(std::move(device));
    }
    ~COpeningByIP()
    {
        const os::CScopedLock listLock(m_owner.GetDeviceListLock());
        // Parking comes before m_openingByIP is emptied. FindDevice looks there first and among
        // the known devices second, so it meets no gap between the two.
        if (m_device->HoldsCamera())
            m_owner._ParkDevice(m_device);
        m_owner.m_openingByIP.Set({});
    }

private:
    CGevInterface& m_owner;
    const boost::shared_ptr<IDevice> m_device;
};

boost::shared_ptr<IDevice> CGevInterface::OpenDeviceByIP(uint32_t ip, uint32_t accessMode)
{
    const os::CScopedLock lock(m_openByIpLock);
    __SearchDeviceByIP(ip);

    DEVICE_INFORMATION info;
    info.id.value = "IP::" + IpToString(ip);
    info.tlType.value = kTLTypeGev;
    GEV_DEV_INFO addresses;
    // With the address in its record, a parked device is found by __SearchDeviceByIP when the same
    // address is opened again.
    addresses.ip.value = ip;
    auto device = boost::make_shared<CGevDevice>(m_lib, _GetSelf(), m_handle, info, COMMON_DEVICE_INFO(), addresses);

    // Declared after the lock and so destroyed before it is released: the next open by IP starts
    // once this device is parked or dropped, also when the open throws.
    const COpeningByIP opening(*this, device);
    try
    {
        device->DoOpenDevice(accessMode);
    }
    catch (const CInvalidAccessError&)
    {
        throw;
    }
    catch (...)
    {
        LogFromFile("The device could not be opened by its address", QV_HERE);
    }
    return device;
}

boost::shared_ptr<IDevice> CGevInterface::FindDevice(const IDevice* device) const
{
    if (auto opening = m_openingByIP.Get(); opening && opening.get() == device)
        return opening;
    return CInterface::FindDevice(device);
}

void CGevInterface::__SearchDeviceByIP(uint32_t ip)
{
    bool inUse = false;
    // The loop walks a snapshot, so unparking a device inside it does not disturb it.
    for (const auto& device : _GetKnownDevices())
    {
        const auto* camera = dynamic_cast<const CGevDevice*>(device.get());
        if (camera == nullptr || camera->GetGevDevInfo().ip.value != ip)
            continue;
        if (device->IsInUse())
        {
            // The refusal waits until the loop ends, so the other devices at the address still get
            // their turn. With one device open and a second parked with a refused handle, the
            // second offers its handle again and is unparked if the producer takes it, and then
            // the call throws.
            inUse = true;
            continue;
        }
        // A handle that the producer refused to close would hold the camera against the new open.
        device->GiveBackRefusedHandle();
        // Unparking touches the parked list alone, so a listed device stays listed.
        if (!device->HoldsRefusedHandle())
            _UnparkDevice(device);
    }
    if (inUse)
        throw CInvalidAccessError(kDeviceAlreadyOpen, QV_HERE);
}
