/*
 * Fills records about devices, interfaces and transport layers from the features of a node map. A
 * list is built by reading the selector's maximum, then setting the selector to each index and
 * reading the features that follow it. A single feature that fails only marks its field as not
 * valid, while a selector that cannot be set ends the list.
 */
#include "TLClass/TLClassInfo/NodeMapRecords.h"

#include "TLClass/TLClassFeature/IFeatureControl.h"
#include "common/LogWriter.h"

#include <algorithm>
#include <iterator>

namespace
{

constexpr const char* kDeviceSelector = "DeviceSelector";
constexpr const char* kInterfaceSelector = "InterfaceSelector";

void ReadField(IFeatureControl* features, const char* name, Reported<std::string>& field)
{
    // The assignment runs only after a successful read, so a failure leaves the old value in place
    // and valid false.
    field.valid = Succeeds([&] { field.value = features->DoGetString(name); });
}

void ReadField(IFeatureControl* features, const char* name, Reported<int64_t>& field)
{
    field.valid = Succeeds([&] { field.value = features->DoGetInt(name); });
}

uint32_t SelectorCount(IFeatureControl* features, const char* selector)
{
    // The maximum is the highest index, counted from 0: a maximum of 3 gives 4 records, and a
    // maximum of -1 wraps round to 0, an empty list.
    return static_cast<uint32_t>(features->DoGetIntRange(selector).maximum) + 1;
}

template <class Record>
std::vector<Record> ReadList(IFeatureControl* features, uint32_t (*getCount)(IFeatureControl*),
                             Record (*getRecord)(IFeatureControl*, uint32_t))
{
    std::vector<Record> list;
    // The whole loop is one attempt. If the record for index 2 of 4 throws, the records 0 and 1
    // are kept and index 3 is not tried, so positions still match indices.
    Succeeds([&] {
        const uint32_t count = getCount(features);
        for (uint32_t index = 0; index < count; ++index)
            list.push_back(getRecord(features, index));
    });
    return list;
}

uint32_t __GetDeviceCount(IFeatureControl* features)
{
    return SelectorCount(features, kDeviceSelector);
}

uint32_t __GetGevDeviceCount(IFeatureControl* features)
{
    return __GetDeviceCount(features);
}

uint32_t __GetInterfaceCount(IFeatureControl* features)
{
    return SelectorCount(features, kInterfaceSelector);
}

COMMON_DEVICE_INFO __GetCommonDeviceInfo(IFeatureControl* features, uint32_t index)
{
    // Must come before the reads, which refer to the selected device. It is not caught here, so a
    // failure reaches ReadList instead of giving a record of the wrong device. The selector is not
    // set back afterwards.
    features->DoSetInt(kDeviceSelector, index);
    COMMON_DEVICE_INFO info;
    ReadField(features, "DeviceVersion", info.version);
    ReadField(features, "DeviceSerialNumber", info.serialNumber);
    ReadField(features, "DeviceUserID", info.userID);
    return info;
}

/// The features of a camera's addresses, for the camera that DeviceSelector selects.
constexpr struct
{
    // Pairs a feature with the field it fills. Reading and HasEveryOfferedAddress both walk this
    // table, so a new entry is covered by both.
    const char* name;
    Reported<int64_t> GEV_DEV_INFO::*field;
} kCameraAddresses[] = {{"GevDeviceGateway", &GEV_DEV_INFO::gateway},
                        {"GevDeviceIPAddress", &GEV_DEV_INFO::ip},
                        {"GevDeviceMACAddress", &GEV_DEV_INFO::mac},
                        {"GevDeviceSubnetMask", &GEV_DEV_INFO::subnetMask}};

GEV_DEV_INFO __GetGevDevInfo(IFeatureControl* features, uint32_t index)
{
    features->DoSetInt(kDeviceSelector, index);
    GEV_DEV_INFO info;
    for (const auto& address : kCameraAddresses)
        ReadField(features, address.name, info.*address.field);
    return info;
}

GEV_IF_INFO __GetGevIFInfo(IFeatureControl* features, uint32_t index)
{
    features->DoSetInt(kInterfaceSelector, index);
    GEV_IF_INFO info;
    ReadField(features, "GevInterfaceDefaultGateway", info.gateway);
    ReadField(features, "GevInterfaceDefaultIPAddress", info.ip);
    ReadField(features, "GevInterfaceDefaultSubnetMask", info.subnetMask);
    ReadField(features, "GevInterfaceMACAddress", info.mac);
    return info;
}

} // namespace

// Sets no selector, so the caller must have the record's own camera selected. An address that was
// not read counts against the record only if the camera offers it now.
bool GEV_DEV_INFO::HasEveryOfferedAddress(IFeatureControl* features) const
{
    return std::all_of(std::begin(kCameraAddresses), std::end(kCameraAddresses), [&](const auto& address) {
        if ((this->*address.field).valid)
            return true;
        // An access mode that cannot be read counts as offered, so that the camera waits for a whole reading.
        bool offered = true;
        // IsImplemented has to come first: IsReadable throws for a name without a node, which
        // would leave offered true and make an absent feature count as missing.
        Succeeds([&] { offered = features->IsImplemented(address.name) && features->IsReadable(address.name); });
        return !offered;
    });
}

void COMMON_INTERFACE_INFO::__ReadCommonInterfaceInfo(IFeatureControl* features)
{
    ReadField(features, "InterfaceDescription", description);
}

void GEV_TL_INFO::__ReadGevTLInfo(IFeatureControl* features)
{
    ReadField(features, "GevVersionMajor", versionMajor);
    ReadField(features, "GevVersionMinor", versionMinor);
}

// Fills the same fields as __GetGevIFInfo, but without setting a selector and, except for the MAC
// address, from features with other names.
void GEV_IF_INFO::__ReadGevIFInfo(IFeatureControl* features)
{
    ReadField(features, "GevInterfaceGateway", gateway);
    ReadField(features, "GevInterfaceSubnetIPAddress", ip);
    ReadField(features, "GevInterfaceMACAddress", mac);
    ReadField(features, "GevInterfaceSubnetMask", subnetMask);
}

std::vector<COMMON_DEVICE_INFO> GetCommonDeviceInfoList(IFeatureControl* features)
{
    return ReadList(features, __GetDeviceCount, __GetCommonDeviceInfo);
}

std::vector<GEV_DEV_INFO> GetGevDevInfoList(IFeatureControl* features)
{
    // Uses the same count and selector as GetCommonDeviceInfoList, so equal positions in the two
    // lists mean the same selector index; a device without these features gets a record with no
    // valid field.
    return ReadList(features, __GetGevDeviceCount, __GetGevDevInfo);
}

std::vector<GEV_IF_INFO> GetGevIFInfoList(IFeatureControl* features)
{
    return ReadList(features, __GetInterfaceCount, __GetGevIFInfo);
}
