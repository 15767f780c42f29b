#include "TLClass/TLClassMain/GevInterface.h"

#include "TLClass/TLClassMain/Device.h"
#include "common/Address.h"
#include "common/QvException.h"

#include <boost/make_shared.hpp>

void CGevInterface::UpdateInterfaceInfo(const INTERFACE_INFORMATION& info)
{
    CInterface::UpdateInterfaceInfo(info);
    if (const auto* addresses = dynamic_cast<const GEV_IF_INFO*>(info.special))
        m_addresses.Set(*addresses);
}

void CGevInterface::UpdateSpecialDeviceInfoList(IFeatureControl* features)
{
    m_deviceAddresses = GetGevDevInfoList(features);
}

boost::shared_ptr<IDevice> CGevInterface::OpenDeviceByIP(uint32_t ip, uint32_t accessMode)
{
    const os::CScopedLock lock(m_openByIpLock);
    __SearchDeviceByIP(ip);

    DEVICE_INFORMATION info;
    info.id.value = "IP::" + IpToString(ip);
    info.tlType.value = kTLTypeGev;
    GEV_DEV_INFO addresses;
    addresses.ip.value = ip;
    auto device = boost::make_shared<CGevDevice>(m_lib, _GetSelf(), m_handle, info, COMMON_DEVICE_INFO(), addresses);

    _AddGcObject(device);
    try
    {
        device->DoOpenDevice(accessMode);
        m_stale = true;
    }
    catch (const CInvalidAccessError&)
    {
        _RemoveGcObject(device);
        throw;
    }
    catch (...)
    {
        _RemoveGcObject(device);
    }
    return device;
}

void CGevInterface::__SearchDeviceByIP(uint32_t ip)
{
    // Without the lock, a device whose open ends between the test and the removal would be open and in neither list.
    const os::CScopedLock lock(GetDeviceListLock());
    for (const auto& device : _GetGcObjectList<CGevDevice>())
    {
        if (device->GetGevDevInfo().ip.value != ip)
            continue;
        if (device->IsOpen())
            throw CInvalidAccessError(kDeviceAlreadyOpen, QV_HERE);
        _RemoveGcObject(device);
        m_stale = true;
        return;
    }
}
