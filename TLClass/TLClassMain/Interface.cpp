#include "TLClass/TLClassMain/Interface.h"

#include "TLClass/TLClassFeature/FeatureControl.h"
#include "TLClass/TLClassInfo/Enumerators.h"
#include "TLClass/TLClassInfo/QvInformation.h"
#include "TLClass/TLClassMain/Device.h"
#include "TLClass/TLClassMain/GcFactory.h"
#include "TLClass/TLClassMain/HandleAgency.h"

#include <algorithm>

using namespace GenTL;

namespace
{

INTERFACE_INFORMATION WithoutLink(INTERFACE_INFORMATION info)
{
    info.special = nullptr;
    return info;
}

auto FindDeviceByID(ModuleList<IDevice>& devices, const DEVICE_INFORMATION& key)
{
    return std::find_if(devices.begin(), devices.end(),
                        [&](const auto& device) { return device->GetDeviceInfo().id.value == key.id.value; });
}

ModuleList<IDevice> SubtractObjectList(ModuleList<IDevice> devices, const ModuleList<IDevice>& others)
{
    for (const auto& other : others)
        std::erase(devices, other);
    return devices;
}

ModuleList<IDevice> FilterOpenDevices(ModuleList<IDevice> devices)
{
    std::erase_if(devices, [](const auto& device) { return !device->IsOpen(); });
    return devices;
}

} // namespace

class CInterface::CTLOpenInterfaceAgency : public CHandleAgency
{
public:
    CTLOpenInterfaceAgency(const CGenTLLib* lib, TL_HANDLE tl, const std::string& id) : CHandleAgency(lib)
    {
        _Check(lib->TLOpenInterface(tl, id.c_str(), &m_handle), QV_HERE);
    }
    ~CTLOpenInterfaceAgency()
    {
        if (_MustUndo())
            _Log(m_lib->IFClose(m_handle), QV_HERE);
    }
};

class CInterface::CSpecialDeviceInfoListAgency : public CAgency
{
public:
    explicit CSpecialDeviceInfoListAgency(CInterface& owner) : m_owner(owner)
    {
        owner.UpdateSpecialDeviceInfoList(owner.GetFeatureControl());
    }
    ~CSpecialDeviceInfoListAgency()
    {
        if (_MustUndo())
            m_owner.ClearSpecialDeviceInfoList();
    }

private:
    CInterface& m_owner;
};

CInterface::CInterface(CGenTLLib* lib, const boost::shared_ptr<ITL>& parent, TL_HANDLE tl,
                       const INTERFACE_INFORMATION& info)
    : IInterface(lib), m_parent(parent), m_tl(tl), m_info(WithoutLink(info))
{
}

void CInterface::DoOpenInterface()
{
    if (m_open)
        return;

    CTLOpenInterfaceAgency opening(m_lib, m_tl, GetInterfaceInfo().id.value);
    CLoadXMLAgency description(m_xml, opening.GetHandle());
    auto features = std::make_unique<CFeatureControl>(m_xml.GetNodeMap());
    COMMON_INTERFACE_INFO common(features.get());
    UpdateSpecialInfo(features.get());

    CAgency::CommitAll(opening, description);
    m_features = std::move(features);
    m_handle = opening.GetHandle();
    m_common.Set(std::move(common));
    m_stale = true;
    m_open = true;
}

void CInterface::DoCloseInterface()
{
    if (!m_open)
        return;

    // The parked devices go too: their threads would outlive the producer, and they would keep this object alive.
    for (const auto& device : __GetKnownDevices())
        device->DoCloseDevice();
    _ClearGcObjectList();
    m_unlisted.Set({});

    ClearSpecialInfo();
    ClearSpecialDeviceInfoList();
    _ReleaseDescription();
    m_common.Set({});
    Verifier::LogErrorIfFailed(m_lib->IFClose(std::exchange(m_handle, nullptr)), m_lib, QV_HERE);
    m_open = false;
}

void CInterface::DoUpdateDeviceList(uint64_t timeoutMs, bool* changed)
{
    const os::CScopedLock lock(m_updateLock);
    *changed = false;
    if (!m_open)
        return;

    bool8_t reported = 0;
    const GC_ERROR status = m_lib->IFUpdateDeviceList(m_handle, &reported, timeoutMs);
    if (reported != 0)
        m_stale = true;
    if (!Verifier::LogErrorIfFailed(status, m_lib, QV_HERE))
        return;

    // Cleared first, since an open by IP may set it again while the list is being rebuilt.
    if (!m_stale.exchange(false))
    {
        m_unlisted.Set(FilterOpenDevices(m_unlisted.Get()));
        return;
    }
    try
    {
        if (!__RebuildDeviceList(QV_HERE))
            m_stale = true;
    }
    catch (...)
    {
        m_stale = true;
        throw;
    }
    *changed = true;
}

bool CInterface::__RebuildDeviceList(const SourcePlace& place)
{
    std::vector<DEVICE_INFORMATION> records = GetDeviceInformationList(m_lib, m_handle);
    std::vector<COMMON_DEVICE_INFO> commons = GetCommonDeviceInfoList(GetFeatureControl());
    CSpecialDeviceInfoListAgency specialTable(*this);
    const std::vector<SPECIAL_INFO*> specials = GetSpecialDeviceInfoList(records.size());
    if (commons.size() != records.size() || specials.size() != records.size())
        throw CUnexpectedError("The two device information vectors have different size", place);

    for (size_t i = 0; i < records.size(); ++i)
    {
        CompleteCommonDeviceInfo(m_lib, m_handle, records[i].id.value, commons[i]);
        records[i].common = &commons[i];
        records[i].special = specials[i];
    }
    const ModuleList<IDevice> listed = __ReconcileDeviceList(records, __GetKnownDevices());
    {
        const os::CScopedLock listLock(m_deviceListLock);
        // Taken anew, so that a device opened by IP in the meantime is parked and not lost.
        const ModuleList<IDevice> known = __GetKnownDevices();
        _SetGcObjectList({listed.begin(), listed.end()});
        m_unlisted.Set(FilterOpenDevices(SubtractObjectList(known, listed)));
    }
    specialTable.Commit();
    return std::all_of(records.begin(), records.end(), [](const auto& record) { return record.id.valid; });
}

ModuleList<IDevice> CInterface::__ReconcileDeviceList(const std::vector<DEVICE_INFORMATION>& records,
                                                      ModuleList<IDevice> known) const
{
    const auto self = _GetSelf();
    ModuleList<IDevice> listed;
    for (const DEVICE_INFORMATION& record : records)
    {
        const auto found = FindDeviceByID(known, record);
        if (found == known.end())
        {
            listed.emplace_back(CDeviceFactory::CreateDevice(m_lib, self, m_handle, record));
            continue;
        }
        (*found)->UpdateDeviceInfo(record);
        listed.push_back(*found);
        known.erase(found);
    }
    return listed;
}

ModuleList<IDevice> CInterface::__GetKnownDevices() const
{
    return Concatenate(GetDeviceList(), m_unlisted.Get());
}

void CInterface::UpdateInterfaceInfo(const INTERFACE_INFORMATION& info)
{
    m_info.Set(WithoutLink(info));
}

std::vector<SPECIAL_INFO*> CInterface::GetSpecialDeviceInfoList(size_t count)
{
    return std::vector<SPECIAL_INFO*>(count);
}

boost::shared_ptr<IInterface> CInterface::_GetSelf() const
{
    return boost::dynamic_pointer_cast<IInterface>(m_parent->_FindGcObject(this));
}
