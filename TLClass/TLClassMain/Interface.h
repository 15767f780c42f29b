#pragma once

#include "TLClass/TLClassMain/ChildList.h"
#include "TLClass/TLClassMain/Modules.h"

class CInterface : public IInterface
{
public:
    CInterface(CGenTLLib* lib, const boost::shared_ptr<ITL>& parent, GenTL::TL_HANDLE tl,
               const INTERFACE_INFORMATION& info);

    void DoUpdateDeviceList(uint64_t timeoutMs, bool* changed) override;
    INTERFACE_INFORMATION GetInterfaceInfo() const override { return m_info.Get(); }
    COMMON_INTERFACE_INFO GetCommonInterfaceInfo() const override { return m_common.Get(); }
    ModuleList<IDevice> GetDeviceList() const override { return _GetGcObjectList<IDevice>(); }
    ModuleList<IDevice> GetUnlistedOpenDeviceList() const override { return m_devices.Parked(); }
    bool IsDeviceListCurrent() const override { return m_devices.current; }
    boost::shared_ptr<IDevice> FindDevice(const IDevice* device) const override;
    void GiveBackRefusedHandles() override;
    boost::shared_ptr<ITL> GetParentTL() const override { return m_parent; }

    void DoOpenInterface() override;
    void DoCloseInterface() override;
    bool IsOpen() const override { return m_open; }
    void UpdateInterfaceInfo(const INTERFACE_INFORMATION& info) override;

    void UpdateSpecialInfo(IFeatureControl*) override {}
    void ClearSpecialInfo() override {}
    void UpdateSpecialDeviceInfoList(IFeatureControl*) override {}
    void ClearSpecialDeviceInfoList() override {}
    std::vector<SPECIAL_INFO*> GetSpecialDeviceInfoList(size_t count) override;

    os::CCriticalSection& GetDeviceListLock() override { return m_devices.listLock; }

protected:
    /// Whether a new device of the record would have all that its kind is found by.
    virtual bool _HasWhatADeviceNeeds(const DEVICE_INFORMATION&) { return true; }
    /// Empty while the parent does not list this interface.
    boost::shared_ptr<IInterface> _GetSelf() const;

    /// Parks a device that no list of the producer's names, such as one opened by its address.
    void _ParkDevice(const boost::shared_ptr<IDevice>& device);
    void _UnparkDevice(const boost::shared_ptr<IDevice>& device);
    ModuleList<IDevice> _GetKnownDevices() const;

    GenTL::IF_HANDLE m_handle = nullptr;
    CChildList<IDevice> m_devices; // the parked ones hold their cameras: in use, or by a refused handle

private:
    class CTLOpenInterfaceAgency;

    std::vector<DEVICE_INFORMATION> __ReadDeviceRecords(std::vector<COMMON_DEVICE_INFO>& commons);

    const boost::shared_ptr<ITL> m_parent;
    const GenTL::TL_HANDLE m_tl;
    CSynchronized<INTERFACE_INFORMATION> m_info;
    CSynchronized<COMMON_INTERFACE_INFO> m_common;
    std::atomic<bool> m_open{false};
};
