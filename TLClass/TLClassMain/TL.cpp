#include "TLClass/TLClassMain/TL.h"

#include "TLClass/TLClassFeature/FeatureControl.h"
#include "TLClass/TLClassInfo/Enumerators.h"
#include "TLClass/TLClassInfo/QvInformation.h"
#include "TLClass/TLClassMain/GcFactory.h"
#include "TLClass/TLClassMain/HandleAgency.h"
#include "TLClass/TLClassMain/TLManager.h"

#include <algorithm>

using namespace GenTL;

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
    m_interfaces.stale = true;
    m_open = true;
}

void CTL::DoCloseTL()
{
    if (!m_open)
        return;

    for (const auto& each : __GetKnownInterfaces())
        each->DoCloseInterface();
    _ClearGcObjectList();
    m_interfaces.parked.Set({});

    ClearSpecialInfo();
    ClearSpecialInterfaceInfoList();
    _ReleaseDescription();
    m_info.Set({});
    Verifier::LogErrorIfFailed(m_lib->TLClose(std::exchange(m_handle, nullptr)), m_lib, QV_HERE);
    m_open = false;
}

void CTL::DoUpdateInterfaceList(uint64_t timeoutMs, bool* changed)
{
    const os::CScopedLock lock(m_interfaces.updateLock);
    *changed = false;
    if (!m_open)
        return;
    // The factory searches and opens GigE Vision cameras by the kind, which a producer may have failed to tell. The
    // producer is asked outside the record's lock, which readers of the record take.
    if (const TL_INFORMATION known = GetTLInfo(); !known.tlType.valid)
    {
        const TL_INFORMATION asked = WithTLTypeAskedAgain(m_lib, known);
        m_info.Update([&](const TL_INFORMATION& latest) { return Refreshed(latest, asked); });
    }

    const ChildListSteps<CInterface, INTERFACE_INFORMATION> steps{
        .refresh = [&](bool8_t* reported) { return m_lib->TLUpdateInterfaceList(m_handle, reported, timeoutMs); },
        .readRecords = [&] { return __ReadInterfaceRecords(); },
        .forgetTable = [&] { ClearSpecialInterfaceInfoList(); },
        .idOf = [](const CInterface& each) { return each.GetInterfaceInfo().id.value; },
        .canList = [](const INTERFACE_INFORMATION& record) { return record.id.valid && record.tlType.valid; },
        .isWhole = [](const INTERFACE_INFORMATION& record) { return IsWhole(record); },
        // The manager holds this object, and hands the interfaces their parent.
        .create =
            [&](const INTERFACE_INFORMATION& record) {
                return CInterfaceFactory::CreateInterface(m_lib, CTLManager::GetInstance()->__FindTL(this), m_handle,
                                                          record);
            },
        .update = [](CInterface& each, const INTERFACE_INFORMATION& record) { each.UpdateInterfaceInfo(record); },
        // An interface is opened as soon as it is listed, and one that fails to open is left out until the next try.
        .admit = [](CInterface& each) { return LogFailure([&] { each.DoOpenInterface(); }); },
        // Every listed interface is open, so one whose ID has gone stays parked until it returns or the layer closes.
        .inUse = [](const CInterface& each) { return each.IsOpen(); },
    };
    _UpdateChildList(m_interfaces, steps, changed);
}

std::vector<INTERFACE_INFORMATION> CTL::__ReadInterfaceRecords()
{
    std::vector<INTERFACE_INFORMATION> records = GetInterfaceInformationList(m_lib, m_handle);
    UpdateSpecialInterfaceInfoList(GetFeatureControl());
    const std::vector<SPECIAL_INFO*> specials = GetSpecialInterfaceInfoList(records.size());
    if (specials.size() != records.size())
        throw CUnexpectedError("The two interface information vectors have different size", QV_HERE);
    const Reported<std::string> ownType = GetTLInfo().tlType;
    for (size_t i = 0; i < records.size(); ++i)
    {
        records[i].special = specials[i];
        InheritTLType(records[i].tlType, ownType);
    }
    return records;
}

ModuleList<CInterface> CTL::__GetKnownInterfaces() const
{
    return _GetKnownChildren(m_interfaces);
}

ModuleList<IInterface> CTL::GetUnlistedInterfaceList() const
{
    const ModuleList<CInterface> unlisted = m_interfaces.Parked();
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
