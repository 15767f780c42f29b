#pragma once

#include "TLClass/TLClassMain/ChildList.h"
#include "TLClass/TLClassMain/Interface.h"

class CTL : public ITL
{
public:
    CTL(CGenTLLib* lib, const TL_INFORMATION& info) : ITL(lib), m_info(info) {}

    void DoUpdateInterfaceList(uint64_t timeoutMs, bool* changed) override;
    TL_INFORMATION GetTLInfo() const override { return m_info.Get(); }
    ModuleList<IInterface> GetInterfaceList() const override { return _GetGcObjectList<IInterface>(); }
    ModuleList<IInterface> GetUnlistedInterfaceList() const override;

    void DoOpenTL() override;
    void DoCloseTL() override;
    bool IsOpen() const override { return m_open; }

    void UpdateSpecialInfo(IFeatureControl*) override {}
    std::vector<SPECIAL_INFO*> GetSpecialInterfaceInfoList(size_t count) override;
    void ClearSpecialInfo() override {}
    void UpdateSpecialInterfaceInfoList(IFeatureControl*) override {}
    void ClearSpecialInterfaceInfoList() override {}

private:
    class CTLOpenAgency;

    std::vector<INTERFACE_INFORMATION> __ReadInterfaceRecords();
    ModuleList<CInterface> __GetKnownInterfaces() const;

    CSynchronized<TL_INFORMATION> m_info;
    GenTL::TL_HANDLE m_handle = nullptr;
    std::atomic<bool> m_open{false};
    CChildList<CInterface> m_interfaces; // the parked ones are open, until their IDs return
};

/// A GigE Vision transport layer, which also reads the addresses of its network adapters.
class CGevTL final : public CTL
{
public:
    using CTL::CTL;

    void UpdateSpecialInfo(IFeatureControl* features) override { m_version = GEV_TL_INFO(features); }
    std::vector<SPECIAL_INFO*> GetSpecialInterfaceInfoList(size_t) override { return LinksTo(m_interfaceAddresses); }
    void ClearSpecialInfo() override { m_version = {}; }
    void UpdateSpecialInterfaceInfoList(IFeatureControl* features) override;
    void ClearSpecialInterfaceInfoList() override { m_interfaceAddresses.clear(); }

private:
    std::vector<GEV_IF_INFO> m_interfaceAddresses; // used only by updates and the close
    GEV_TL_INFO m_version;
};
