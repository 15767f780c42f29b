#pragma once

#include "TLClass/TLClassMain/Interface.h"

/// A network adapter: it has addresses of its own, reads those of its cameras, and can open a camera by its address.
class CGevInterface final : public CInterface
{
public:
    /// Starts from the addresses that the record links, if any.
    CGevInterface(CGenTLLib* lib, const boost::shared_ptr<ITL>& parent, GenTL::TL_HANDLE tl,
                  const INTERFACE_INFORMATION& info);

    /// An address that a reading lacks keeps its former value: the record, the open and the transport layer's table
    /// each stand in for the others.
    void UpdateInterfaceInfo(const INTERFACE_INFORMATION& info) override;
    void UpdateSpecialInfo(IFeatureControl* features) override;
    void ClearSpecialInfo() override { m_addresses.Set({}); }
    void UpdateSpecialDeviceInfoList(IFeatureControl* features) override;
    void ClearSpecialDeviceInfoList() override { m_deviceAddresses.clear(); }
    std::vector<SPECIAL_INFO*> GetSpecialDeviceInfoList(size_t) override { return LinksTo(m_deviceAddresses); }

    /// Needs no discovery. A refused access is thrown; after any other failure the device comes back not open. The
    /// device is parked, never listed: the camera that it reaches may be listed under its own ID.
    boost::shared_ptr<IDevice> OpenDeviceByIP(uint32_t ip, uint32_t accessMode);
    boost::shared_ptr<IDevice> FindDevice(const IDevice* device) const override;

    GEV_IF_INFO GetGevIfInfo() const { return m_addresses.Get(); }

protected:
    /// A GigE Vision camera is told apart and reached by its addresses.
    bool _HasWhatADeviceNeeds(const DEVICE_INFORMATION& record) override;

private:
    class COpeningByIP;

    /// Refuses an address that a listed or parked device in use has. The others at the address give back the handles
    /// that the producer refused to close, and the parked ones that no longer hold their cameras are forgotten.
    void __SearchDeviceByIP(uint32_t ip);
    void __RefreshAddresses(const GEV_IF_INFO& reading);

    CSynchronized<GEV_IF_INFO> m_addresses;
    std::vector<GEV_DEV_INFO> m_deviceAddresses; // used only by updates and the close
    os::CCriticalSection m_openByIpLock;         // orders the opens by IP
    /// The device that an open by IP makes, until it is in use and parked: a closed one would not stay parked.
    CSynchronized<boost::shared_ptr<IDevice>> m_openingByIP;
};
