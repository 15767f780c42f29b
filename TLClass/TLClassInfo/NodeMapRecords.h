// What is known about interfaces and devices only through the features of a node map. A feature that cannot be read
// costs only its field, and a list ends before the first index that cannot be selected; nothing is logged or thrown.
#pragma once

#include "TLClass/TLClassInfo/Reported.h"

#include <cstdint>
#include <string>
#include <vector>

class IFeatureControl;

/// Base of the records that every kind of transport layer offers.
struct COMMON_INFO
{
    virtual ~COMMON_INFO() = default;
};

struct COMMON_DEVICE_INFO : COMMON_INFO
{
    Reported<std::string> serialNumber;
    Reported<std::string> version;
    Reported<std::string> userID;

    static constexpr auto Fields()
    {
        return std::tuple{&COMMON_DEVICE_INFO::serialNumber, &COMMON_DEVICE_INFO::version, &COMMON_DEVICE_INFO::userID};
    }
};

struct COMMON_INTERFACE_INFO : COMMON_INFO
{
    COMMON_INTERFACE_INFO() = default;
    /// From the interface's own node map.
    explicit COMMON_INTERFACE_INFO(IFeatureControl* features) { __ReadCommonInterfaceInfo(features); }

    Reported<std::string> description;

    static constexpr auto Fields() { return std::tuple{&COMMON_INTERFACE_INFO::description}; }

private:
    void __ReadCommonInterfaceInfo(IFeatureControl* features);
};

/// Base of the records that only one kind of transport layer offers.
struct SPECIAL_INFO
{
    virtual ~SPECIAL_INFO() = default;
};

struct GEV_TL_INFO : SPECIAL_INFO
{
    GEV_TL_INFO() = default;
    /// From the transport layer's node map.
    explicit GEV_TL_INFO(IFeatureControl* features) { __ReadGevTLInfo(features); }

    Reported<int64_t> versionMajor;
    Reported<int64_t> versionMinor;

private:
    void __ReadGevTLInfo(IFeatureControl* features);
};

/// The addresses of a network adapter.
struct GEV_IF_INFO : SPECIAL_INFO
{
    GEV_IF_INFO() = default;
    /// From the interface's own node map.
    explicit GEV_IF_INFO(IFeatureControl* features) { __ReadGevIFInfo(features); }

    Reported<int64_t> mac;
    Reported<int64_t> ip;
    Reported<int64_t> subnetMask;
    Reported<int64_t> gateway;

    static constexpr auto Fields()
    {
        return std::tuple{&GEV_IF_INFO::mac, &GEV_IF_INFO::ip, &GEV_IF_INFO::subnetMask, &GEV_IF_INFO::gateway};
    }

private:
    void __ReadGevIFInfo(IFeatureControl* features);
};

/// The addresses of a camera.
struct GEV_DEV_INFO : SPECIAL_INFO
{
    Reported<int64_t> ip;
    Reported<int64_t> subnetMask;
    Reported<int64_t> mac;
    Reported<int64_t> gateway;

    static constexpr auto Fields()
    {
        return std::tuple{&GEV_DEV_INFO::ip, &GEV_DEV_INFO::subnetMask, &GEV_DEV_INFO::mac, &GEV_DEV_INFO::gateway};
    }

    /// Whether every address was read that the interface's node map offers: one whose feature it lacks, or cannot
    /// read at present, a camera of that producer has not.
    bool HasEveryOfferedAddress(IFeatureControl* features) const;
};

/// One record for each value of an interface's DeviceSelector.
std::vector<COMMON_DEVICE_INFO> GetCommonDeviceInfoList(IFeatureControl* features);
std::vector<GEV_DEV_INFO> GetGevDevInfoList(IFeatureControl* features);

/// One record for each value of a transport layer's InterfaceSelector.
std::vector<GEV_IF_INFO> GetGevIFInfoList(IFeatureControl* features);

/// The addresses of a table's records, by which module records link to them during an update.
template <class Record>
std::vector<SPECIAL_INFO*> LinksTo(std::vector<Record>& table)
{
    std::vector<SPECIAL_INFO*> links;
    links.reserve(table.size());
    for (Record& record : table)
        links.push_back(&record);
    return links;
}
