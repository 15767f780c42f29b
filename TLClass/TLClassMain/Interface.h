#pragma once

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
    ModuleList<IDevice> GetUnlistedOpenDeviceList() const override { return m_unlisted.Get(); }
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

    os::CCriticalSection& GetDeviceListLock() override { return m_deviceListLock; }

protected:
    /// Empty while the parent does not list this interface.
    boost::shared_ptr<IInterface> _GetSelf() const;

    GenTL::IF_HANDLE m_handle = nullptr;
    /// The device list does not mirror the producer's, so the next update rebuilds it whatever the producer reports.
    std::atomic<bool> m_stale{true};

private:
    class CTLOpenInterfaceAgency;
    class CSpecialDeviceInfoListAgency;

    /// False when a device's ID could not be read, so that the list needs another try.
    bool __RebuildDeviceList(const SourcePlace& place);
    ModuleList<IDevice> __ReconcileDeviceList(const std::vector<DEVICE_INFORMATION>& records,
                                              ModuleList<IDevice> known) const;
    ModuleList<IDevice> __GetKnownDevices() const;

    const boost::shared_ptr<ITL> m_parent;
    const GenTL::TL_HANDLE m_tl;
    CSynchronized<INTERFACE_INFORMATION> m_info;
    CSynchronized<COMMON_INTERFACE_INFO> m_common;
    std::atomic<bool> m_open{false};

    os::CCriticalSection m_updateLock; // orders updates; taken before m_deviceListLock
    os::CCriticalSection m_deviceListLock;
    CSynchronized<ModuleList<IDevice>> m_unlisted;
};
