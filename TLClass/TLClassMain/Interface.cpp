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
    m_devices.stale = true;
    m_open = true;
}

void CInterface::DoCloseInterface()
{
    if (!m_open)
        return;

    // The parked devices go too: their threads would outlive the producer, and they would keep this object alive.
    for (const auto& device : _GetKnownDevices())
        device->DoCloseDevice();
    _ClearGcObjectList();
    m_devices.parked.Set({});

    ClearSpecialInfo();
    ClearSpecialDeviceInfoList();
    _ReleaseDescription();
    m_common.Set({});
    Verifier::LogErrorIfFailed(m_lib->IFClose(std::exchange(m_handle, nullptr)), m_lib, QV_HERE);
    m_open = false;
}

void CInterface::DoUpdateDeviceList(uint64_t timeoutMs, bool* changed)
{
    const os::CScopedLock lock(m_devices.updateLock);
    *changed = false;
    if (!m_open)
        return;
    // The adapter's description, which the cameras found through it show, may have failed to be read at the open.
    if (!m_common.Get().description.valid)
    {
        const COMMON_INTERFACE_INFO reading(GetFeatureControl());
        m_common.Update([&](const COMMON_INTERFACE_INFO& known) { return Refreshed(known, reading); });
    }

    // A parked device that the producer now lets go of is dropped by this update.
    GiveBackRefusedHandles();

    std::vector<COMMON_DEVICE_INFO> commons; // linked from the records until the update ends
    const ChildListSteps<IDevice, DEVICE_INFORMATION> steps{
        .refresh = [&](bool8_t* reported) { return m_lib->IFUpdateDeviceList(m_handle, reported, timeoutMs); },
        .readRecords = [&] { return __ReadDeviceRecords(commons); },
        .forgetTable = [&] { ClearSpecialDeviceInfoList(); },
        .idOf = [](const IDevice& device) { return device.GetDeviceInfo().id.value; },
        .canList =
            [&](const DEVICE_INFORMATION& record) {
                return record.id.valid && record.tlType.valid && _HasWhatADeviceNeeds(record);
            },
        // The serial number, the version and the user name are the producer's to give or not.
        .isWhole = [](const DEVICE_INFORMATION& record) { return IsWhole(record); },
        // The parent transport layer holds this object; while it has parked it, the new devices fail to be made.
        .create =
            [&, self = _GetSelf()](const DEVICE_INFORMATION& record) {
                return CDeviceFactory::CreateDevice(m_lib, self, m_handle, record);
            },
        .update = [](IDevice& device, const DEVICE_INFORMATION& record) { device.UpdateDeviceInfo(record); },
        // A device is opened only when it is asked for.
        .admit = [](IDevice&) { return true; },
        // One that is being opened counts too, or its open would find it in neither list and fail; and so does a closed
        // one whose handle the producer refused to close, or nothing would offer that handle again.
        .inUse = [](const IDevice& device) { return device.HoldsCamera(); },
    };
    _UpdateChildList(m_devices, steps, changed);
}

std::vector<DEVICE_INFORMATION> CInterface::__ReadDeviceRecords(std::vector<COMMON_DEVICE_INFO>& commons)
{
    std::vector<DEVICE_INFORMATION> records = GetDeviceInformationList(m_lib, m_handle);
    commons = GetCommonDeviceInfoList(GetFeatureControl());
    UpdateSpecialDeviceInfoList(GetFeatureControl());
    const std::vector<SPECIAL_INFO*> specials = GetSpecialDeviceInfoList(records.size());
    if (commons.size() != records.size() || specials.size() != records.size())
        throw CUnexpectedError("The two device information vectors have different size", QV_HERE);
    const Reported<std::string> ownType = GetInterfaceInfo().tlType;
    for (size_t i = 0; i < records.size(); ++i)
    {
        CompleteCommonDeviceInfo(m_lib, m_handle, records[i].id.value, commons[i]);
        records[i].common = &commons[i];
        records[i].special = specials[i];
        InheritTLType(records[i].tlType, ownType);
    }
    return records;
}

boost::shared_ptr<IDevice> CInterface::FindDevice(const IDevice* device) const
{
    for (const auto& known : _GetKnownDevices())
    {
        if (known.get() == device)
            return known;
    }
    return nullptr;
}

void CInterface::GiveBackRefusedHandles()
{
    for (const auto& device : m_devices.Parked())
        device->GiveBackRefusedHandle();
}

void CInterface::_ParkDevice(const boost::shared_ptr<IDevice>& device)
{
    const os::CScopedLock listLock(m_devices.listLock);
    m_devices.parked.Set(Concatenate(m_devices.Parked(), {device}));
}

void CInterface::_UnparkDevice(const boost::shared_ptr<IDevice>& device)
{
    const os::CScopedLock listLock(m_devices.listLock);
    ModuleList<IDevice> parked = m_devices.Parked();
    std::erase(parked, device);
    m_devices.parked.Set(std::move(parked));
}

ModuleList<IDevice> CInterface::_GetKnownDevices() const
{
    return _GetKnownChildren(m_devices);
}

void CInterface::UpdateInterfaceInfo(const INTERFACE_INFORMATION& info)
{
    m_info.Update([&](const INTERFACE_INFORMATION& known) { return Refreshed(known, WithoutLink(info)); });
}

std::vector<SPECIAL_INFO*> CInterface::GetSpecialDeviceInfoList(size_t count)
{
    return std::vector<SPECIAL_INFO*>(count);
}

boost::shared_ptr<IInterface> CInterface::_GetSelf() const
{
    return boost::dynamic_pointer_cast<IInterface>(m_parent->_FindGcObject(this));
}
