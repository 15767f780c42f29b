#include "TLClass/TLClassMain/TL.h"

#include "TLClass/TLClassFeature/FeatureControl.h"
#include "TLClass/TLClassInfo/Enumerators.h"
#include "TLClass/TLClassMain/GcFactory.h"
#include "TLClass/TLClassMain/HandleAgency.h"
#include "TLClass/TLClassMain/TLManager.h"

#include <algorithm>

using namespace GenTL;

namespace
{

bool IsSameInterfaceID(const INTERFACE_INFORMATION& a, const INTERFACE_INFORMATION& b)
{
    return a.id.value == b.id.value;
}

boost::shared_ptr<CInterface> FindInterfaceByID(const ModuleList<CInterface>& interfaces,
                                                const INTERFACE_INFORMATION& key)
{
    const auto found = std::find_if(interfaces.begin(), interfaces.end(),
                                    [&](const auto& each) { return IsSameInterfaceID(each->GetInterfaceInfo(), key); });
    return found != interfaces.end() ? *found : nullptr;
}

ModuleList<CInterface> SubtractInterfaceListByID(ModuleList<CInterface> interfaces,
                                                 const ModuleList<CInterface>& others)
{
    std::erase_if(interfaces, [&](const auto& each) { return !!FindInterfaceByID(others, each->GetInterfaceInfo()); });
    return interfaces;
}

} // namespace

class CTL::CTLOpenAgency : public CHandleAgency
{
public:
    explicit CTLOpenAgency(const CGenTLLib* lib) : CHandleAgency(lib) { _Check(lib->TLOpen(&m_handle), QV_HERE); }
    ~CTLOpenAgency()
    {
        if (_MustUndo())
            _Log(m_lib->TLClose(m_handle), QV_HERE);
    }
};

class CTL::CSpecialInterfaceInfoListAgency : public CAgency
{
public:
    explicit CSpecialInterfaceInfoListAgency(CTL& owner) : m_owner(owner)
    {
        owner.UpdateSpecialInterfaceInfoList(owner.GetFeatureControl());
    }
    ~CSpecialInterfaceInfoListAgency()
    {
        if (_MustUndo())
            m_owner.ClearSpecialInterfaceInfoList();
    }

private:
    CTL& m_owner;
};

void CTL::DoOpenTL()
{
    if (m_open)
        return;

    CTLOpenAgency opening(m_lib);
    CLoadXMLAgency description(m_xml, opening.GetHandle());
    auto features = std::make_unique<CFeatureControl>(m_xml.GetNodeMap());
    UpdateSpecialInfo(features.get());

    CAgency::CommitAll(opening, description);
    m_features = std::move(features);
    m_handle = opening.GetHandle();
    m_stale = true;
    m_open = true;
}

void CTL::DoCloseTL()
{
    if (!m_open)
        return;

    for (const auto& each : __GetKnownInterfaces())
        each->DoCloseInterface();
    _ClearGcObjectList();
    m_unlisted.Set({});

    ClearSpecialInfo();
    ClearSpecialInterfaceInfoList();
    _ReleaseDescription();
    m_info.Set({});
    Verifier::LogErrorIfFailed(m_lib->TLClose(std::exchange(m_handle, nullptr)), m_lib, QV_HERE);
    m_open = false;
}

void CTL::DoUpdateInterfaceList(uint64_t timeoutMs, bool* changed)
{
    const os::CScopedLock lock(m_updateLock);
    *changed = false;
    if (!m_open)
        return;

    bool8_t reported = 0;
    const GC_ERROR status = m_lib->TLUpdateInterfaceList(m_handle, &reported, timeoutMs);
    *changed = reported != 0;
    m_stale = m_stale || *changed;
    if (!Verifier::LogErrorIfFailed(status, m_lib, QV_HERE) || !m_stale)
        return;

    std::vector<INTERFACE_INFORMATION> records = GetInterfaceInformationList(m_lib, m_handle);
    CSpecialInterfaceInfoListAgency specialTable(*this);
    const std::vector<SPECIAL_INFO*> specials = GetSpecialInterfaceInfoList(records.size());
    if (specials.size() != records.size())
        throw CUnexpectedError("The two interface information vectors have different size", QV_HERE);
    for (size_t i = 0; i < records.size(); ++i)
        records[i].special = specials[i];

    const ModuleList<CInterface> known = __GetKnownInterfaces();
    ModuleList<CInterface> listed = __ReconcileInterfaceList(records, known);
    m_unlisted.Set(SubtractInterfaceListByID(known, listed));
    __OpenInterfaces(listed);
    _SetGcObjectList({listed.begin(), listed.end()});

    specialTable.Commit();
    m_stale = listed.size() != records.size();
    *changed = true;
}

ModuleList<CInterface> CTL::__ReconcileInterfaceList(const std::vector<INTERFACE_INFORMATION>& records,
                                                     const ModuleList<CInterface>& known) const
{
    const boost::shared_ptr<ITL> self = CTLManager::GetInstance()->__FindTL(this);
    ModuleList<CInterface> listed;
    for (const INTERFACE_INFORMATION& record : records)
    {
        boost::shared_ptr<CInterface> each = FindInterfaceByID(known, record);
        if (each)
            each->UpdateInterfaceInfo(record);
        else
            each = CInterfaceFactory::CreateInterface(m_lib, self, m_handle, record);
        listed.push_back(std::move(each));
    }
    return listed;
}

void CTL::__OpenInterfaces(ModuleList<CInterface>& interfaces)
{
    std::erase_if(interfaces, [](const auto& each) { return !LogFailure([&] { each->DoOpenInterface(); }); });
}

ModuleList<CInterface> CTL::__GetKnownInterfaces() const
{
    return Concatenate(_GetGcObjectList<CInterface>(), m_unlisted.Get());
}

ModuleList<IInterface> CTL::GetUnlistedInterfaceList() const
{
    const ModuleList<CInterface> unlisted = m_unlisted.Get();
    return {unlisted.begin(), unlisted.end()};
}

std::vector<SPECIAL_INFO*> CTL::GetSpecialInterfaceInfoList(size_t count)
{
    return std::vector<SPECIAL_INFO*>(count);
}

void CGevTL::UpdateSpecialInterfaceInfoList(IFeatureControl* features)
{
    m_interfaceAddresses = GetGevIFInfoList(features);
}
