#pragma once

#include "TLClass/TLClassMain/Interface.h"

/// A network adapter: it has addresses of its own, reads those of its cameras, and can open a camera by its address.
class CGevInterface final : public CInterface
{
public:
    using CInterface::CInterface;

    void UpdateInterfaceInfo(const INTERFACE_INFORMATION& info) override;
    void UpdateSpecialInfo(IFeatureControl* features) override { m_addresses.Set(GEV_IF_INFO(features)); }
    void ClearSpecialInfo() override { m_addresses.Set({}); }
    void UpdateSpecialDeviceInfoList(IFeatureControl* features) override;
    void ClearSpecialDeviceInfoList() override { m_deviceAddresses.clear(); }
    std::vector<SPECIAL_INFO*> GetSpecialDeviceInfoList(size_t) override { return LinksTo(m_deviceAddresses); }

    /// Needs no discovery. A refused access is thrown; after any other failure the device comes back not open.
    boost::shared_ptr<IDevice> OpenDeviceByIP(uint32_t ip, uint32_t accessMode);

    GEV_IF_INFO GetGevIfInfo() const { return m_addresses.Get(); }

private:
    /// Refuses an address whose device is open, and drops a closed one to make room.
    void __SearchDeviceByIP(uint32_t ip);

    CSynchronized<GEV_IF_INFO> m_addresses;
    std::vector<GEV_DEV_INFO> m_deviceAddresses; // used only by updates and the close
    os::CCriticalSection m_openByIpLock;         // orders the opens by IP
};
