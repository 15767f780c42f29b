// The factory's operations on a GigE Vision camera that need neither a discovery nor an address that can be reached.
#include "src/QVFactory.h"

#include "TLClass/TLClassMain/UpdateAgency.h"
#include "src/Boundary.h"
#include "src/LifecycleLock.h"

using Orvesta::qvstring;

namespace
{

constexpr uint32_t kScanTimeoutMs = 200;

/// The modes mean something only to the producer.
void CheckMode(uint32_t mode, uint32_t first, uint32_t last, const char* refusal, const SourcePlace& place)
{
    if (mode < first || mode > last)
        throw CInvalidParameterError(refusal, place);
}

} // namespace

void CQVFactory::GigEIpConfiguration(const qvstring& strDeviceMacAddress, uint32_t mode, const qvstring& ipAddress,
                                     const qvstring& subnetMask, const qvstring& defaultGateway,
                                     const qvstring& producerText)
{
    Guarded([&] {
        __CheckGigECall(strDeviceMacAddress, QV_HERE);
        CheckMode(mode, 4, 7, "Ip configure mode is undefined", QV_HERE);
        __WithDeviceInWholeNetwork(strDeviceMacAddress, QV_HERE, [&](IDevice& device) {
            __IpConfiguration(device, mode, ipAddress, subnetMask, defaultGateway, producerText);
        });
    });
}

void CQVFactory::GigEForceIp(const qvstring& strDeviceMacAddress, const qvstring& ipAddress, const qvstring& subnetMask,
                             const qvstring& defaultGateway)
{
    Guarded([&] {
        __CheckGigECall(strDeviceMacAddress, QV_HERE);
        __WithDeviceInWholeNetwork(strDeviceMacAddress, QV_HERE,
                                   [&](IDevice& device) { __ForceIp(device, ipAddress, subnetMask, defaultGateway); });
    });
}

void CQVFactory::GigEResetDevice(const qvstring& strDeviceMacAddress, uint32_t mode)
{
    Guarded([&] {
        __CheckGigECall(strDeviceMacAddress, QV_HERE);
        CheckMode(mode, 1, 2, "Invalid Param", QV_HERE);
        __WithDeviceInWholeNetwork(strDeviceMacAddress, QV_HERE, [&](IDevice& device) { device.DoResetDevice(mode); });
    });
}

void CQVFactory::__CheckGigECall(const qvstring& mac, const SourcePlace& place) const
{
    __CheckNotEnding(place);
    if (mac.empty())
        throw CInvalidParameterError("strDeviceMacAddress is empty", place);
}

void CQVFactory::__WithDeviceInWholeNetwork(const qvstring& mac, const SourcePlace& place,
                                            const std::function<void(IDevice&)>& operation)
{
    const CHandlerPause pause;
    const os::CScopedLock gigeLock(m_gigeLock);
    CheckInit(place);
    // Held to the end: a directed discovery in between would take a camera of a foreign subnet off the lists again.
    const os::CScopedLock discoveryLock(CGevUpdateAgency::GetLock());

    const std::vector<Record> wholeNetwork = __UpdateDeviceInWholeNetwork();
    const Record* record = __FindRecord(wholeNetwork, &IQVDeviceInfoImpl::GetMAC, mac);
    if (record == nullptr)
        throw CNotFoundDeviceError("Not found device", place);
    operation(*__GetInternalDevice(*record, place));
}

std::vector<CQVFactory::Record> CQVFactory::__UpdateDeviceInWholeNetwork()
{
    __UpdateGevLists(UpdateMode::LimitedBroadcast, kScanTimeoutMs);

    std::vector<Record> records;
    __RewrapErrors(QV_HERE, [&] {
        for (const auto& tl : __GetGevTLList())
        {
            InfoList seen;
            __AppendWholeNetworkDevices(*tl, seen, records);
        }
    });
    return records;
}

void CQVFactory::__IpConfiguration(IDevice& device, uint32_t mode, const qvstring& ipAddress,
                                   const qvstring& subnetMask, const qvstring& defaultGateway,
                                   const qvstring& producerText)
{
    device.DoIpConfiguration(mode, ipAddress.c_str(), subnetMask.c_str(), defaultGateway.c_str(), producerText.c_str());
}

void CQVFactory::__ForceIp(IDevice& device, const qvstring& ipAddress, const qvstring& subnetMask,
                           const qvstring& defaultGateway)
{
    device.DoForceIp(ipAddress.c_str(), subnetMask.c_str(), defaultGateway.c_str());
}
