// The factory's four ways of opening a camera.
#include "src/QVFactory.h"

#include "TLClass/TLClassMain/Device.h"
#include "TLClass/TLClassMain/GevInterface.h"
#include "TLClass/TLClassMain/TLManager.h"
#include "common/Address.h"
#include "common/Text.h"
#include "src/LifecycleLock.h"
#include "src/QVDevice.h"

#include <shared_mutex>

using Orvesta::qvstring;

namespace
{

constexpr uint32_t kInterfaceUpdateTimeoutMs = 200;

/// Closes an internal device again when the rest of its opening fails, so that the camera can be opened later.
class COpenedDeviceAgency : public CAgency
{
public:
    explicit COpenedDeviceAgency(IDevice& device) : m_device(device) {}
    ~COpenedDeviceAgency()
    {
        if (_MustUndo())
            m_device.DoCloseDevice();
    }

private:
    IDevice& m_device;
};

void CheckNotEmpty(const char* argumentName, const qvstring& argument, const SourcePlace& place)
{
    if (argument.empty())
        throw CInvalidParameterError(std::string(argumentName) + " is empty", place);
}

void CheckAccessMode(uint32_t accessMode, const SourcePlace& place)
{
    if (accessMode < QV_ACCESS_READONLY || accessMode > QV_ACCESS_EXCLUSIVE)
        throw CInvalidParameterError("AccessMode is undefined", place);
}

} // namespace

QVSmartPtr<IQVDevice> CQVFactory::OpenDeviceByIP(const qvstring& strIP, uint32_t accessMode)
{
    return Guarded([&] {
        const Cipcalc address;
        __CheckNotEnding(QV_HERE);
        CheckNotEmpty("strIP", strIP, QV_HERE);
        if (!address.IsValid(strIP))
            throw CInvalidParameterError("strIP is wrong", QV_HERE);
        CheckAccessMode(accessMode, QV_HERE);

        // The check takes the node maps of all cameras, whose own feature handlers may be doing the same.
        const CHandlerPause pause;
        __CheckIPNotOpened(strIP, QV_HERE);

        const std::shared_lock lock(m_knownListLock);
        CheckInit(QV_HERE);
        if (const Record* record = __FindRecord(m_knownDevices, &IQVDeviceInfoImpl::GetIP, strIP))
            return __OpenRecord(*record, accessMode, QV_HERE);

        QVSmartPtr<IQVDevice> device = __OpenBySearch(address.ToUInt32(strIP), accessMode, QV_HERE);
        if (device.IsNull())
            throw CNotFoundDeviceError(FormatString("Can't open device by IP: %s", strIP.c_str()), QV_HERE);
        return device;
    });
}

QVSmartPtr<IQVDevice> CQVFactory::OpenDeviceByMAC(const qvstring& strMAC, uint32_t accessMode)
{
    return Guarded(
        [&] { return __OpenKnownDevice(&IQVDeviceInfoImpl::GetMAC, "strMAC", strMAC, accessMode, QV_HERE); });
}

QVSmartPtr<IQVDevice> CQVFactory::OpenDeviceBySN(const qvstring& strSN, uint32_t accessMode)
{
    return Guarded([&] { return __OpenKnownDevice(&IQVDeviceInfoImpl::GetSN, "strSN", strSN, accessMode, QV_HERE); });
}

QVSmartPtr<IQVDevice> CQVFactory::OpenDeviceByUserID(const qvstring& strUserID, uint32_t accessMode)
{
    return Guarded(
        [&] { return __OpenKnownDevice(&IQVDeviceInfoImpl::GetUserID, "strUserID", strUserID, accessMode, QV_HERE); });
}

QVSmartPtr<IQVDevice> CQVFactory::__OpenKnownDevice(RecordText text, const char* argumentName, const qvstring& argument,
                                                    uint32_t accessMode, const SourcePlace& place)
{
    __CheckNotEnding(place);
    CheckNotEmpty(argumentName, argument, place);
    CheckAccessMode(accessMode, place);

    const CHandlerPause pause;
    const std::shared_lock lock(m_knownListLock);
    CheckInit(place);

    const Record* record = __FindRecord(m_knownDevices, text, argument);
    if (record == nullptr)
    {
        __CheckTextNotOpened(text, argument, place);
        throw CNotFoundDeviceError("Not found device", place);
    }
    return __OpenRecord(*record, accessMode, place);
}

void CQVFactory::__CheckTextNotOpened(RecordText text, const qvstring& argument, const SourcePlace& place)
{
    std::vector<Record> opened;
    for (const QVSmartPtr<IQVDevice>& device : __GetOpenedDevices())
        opened.push_back(static_cast<const CQVDevice&>(*device).GetKnownRecord());
    if (__FindRecord(opened, text, argument) != nullptr)
        throw CInvalidAccessError(kDeviceAlreadyOpen, place);
}

QVSmartPtr<IQVDevice> CQVFactory::__OpenRecord(const Record& record, uint32_t accessMode, const SourcePlace& place)
{
    const boost::shared_ptr<IDevice> internal = __GetInternalDevice(record, place);
    __CheckCameraNotOpened(record, place);
    // A device opened by the camera's address, whose close the producer refused, may still hold the camera.
    internal->GetParentInterface()->GiveBackRefusedHandles();
    __Open(accessMode, *internal);

    COpenedDeviceAgency opening(*internal);
    QVSmartPtr<IQVDevice> device(new CQVDevice(record));
    __AddOpenedDevice(device, place);
    opening.Commit();
    return device;
}

void CQVFactory::__CheckIPNotOpened(const qvstring& strIP, const SourcePlace& place)
{
    for (QVSmartPtr<IQVDevice>& device : __GetOpenedDevices())
    {
        // This refreshes the user-defined name. A camera that is lost cannot answer, but its address is known anyway.
        Succeeds([&] { device->GetDeviceInfo(); });
        if (static_cast<const CQVDevice&>(*device).GetKnownDeviceInfo().GetIP() == strIP)
            throw CInvalidAccessError(kDeviceAlreadyOpen, place);
    }
}

QVSmartPtr<IQVDevice> CQVFactory::__OpenBySearch(uint32_t ip, uint32_t accessMode, const SourcePlace& place)
{
    for (const auto& tl : CTLManager::GetInstance()->GetTLList())
    {
        // The update asks again for a kind that the producer failed to tell.
        if (!__IsGevTL(tl) && tl->GetTLInfo().tlType.valid)
            continue;
        bool changed = false;
        tl->DoUpdateInterfaceList(kInterfaceUpdateTimeoutMs, &changed);
        if (!__IsGevTL(tl))
            continue;
        for (const auto& iface : tl->GetInterfaceList())
        {
            auto* adapter = dynamic_cast<CGevInterface*>(iface.get());
            const auto internal = adapter != nullptr ? adapter->OpenDeviceByIP(ip, accessMode) : nullptr;
            if (!internal || !internal->IsOpen())
                continue;

            COpenedDeviceAgency opening(*internal);
            Record record(new CQVDeviceInfoImpl);
            __FillCommonDeviceInfo(internal, *record);
            __FillGevDeviceInfo(*internal, *iface, *record);
            QVSmartPtr<IQVDevice> device(new CQVDevice(record));
            __FillDeviceInfoFromFeatures(*device, *record);
            __AddOpenedDevice(device, place);
            opening.Commit();
            return device;
        }
    }
    return {};
}

void CQVFactory::__Open(uint32_t accessMode, IDevice& device)
{
    const os::CScopedLock lock(device.GetOpenLock());
    if (device.IsOpen())
        throw CInvalidAccessError(kDeviceAlreadyOpen, QV_HERE);
    device.DoOpenDevice(accessMode);
}

void CQVFactory::__FillDeviceInfoFromFeatures(IQVDevice& device, IQVDeviceInfoImpl& record)
{
    QVSmartPtr<IQVFeatureControl> features = device.GetFeatureControl();
    const auto text = [&](const char* name) { return std::string(features->GetStringFeature(name)->GetValue()); };
    const auto number = [&](const char* name) { return features->GetIntFeature(name)->GetValue(); };
    const auto address = [&](const char* name) { return IpToString(static_cast<uint32_t>(number(name))); };

    record.SetVendorName(text("DeviceVendorName"));
    record.SetModelName(text("DeviceModelName"));
    record.SetSN(text("DeviceSerialNumber"));
    record.SetDisplayName(text("DeviceDisplayName"));
    record.SetDeviceID(text("DeviceID"));
    record.SetUserID(text("DeviceUserID"));
    record.SetMAC(MacToString(number("GevDeviceMACAddress")));
    record.SetIP(address("GevDeviceIPAddress"));
    record.SetSubnetMask(address("GevDeviceSubnetMask"));
    record.SetGateway(address("GevDeviceGateway"));
}
