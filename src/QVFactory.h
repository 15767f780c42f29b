#pragma once

#include "TLClass/TLClassMain/Modules.h"
#include "common/QvException.h"
#include "src/QVDeviceInfoImpl.h"

#include <quovar/IQVFactory.h>

#include <boost/thread/shared_mutex.hpp>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <vector>

class CQVDevice;

/// The process-wide factory. QVFactory.cpp holds its life cycle; discovery, opening and the GigE Vision operations
/// have a source file each.
class CQVFactory final : public IQVFactory
{
public:
    static CQVFactory* GetInstance();

    void Init() override;
    void Uninit() override;
    void UpdateDeviceList(uint32_t timeout, Orvesta::TList_vector& list) override;
    void UpdateAllDeviceList(uint32_t timeout, Orvesta::TList_vector& list) override;
    QVSmartPtr<IQVDevice> OpenDeviceByIP(const Orvesta::qvstring& strIP, uint32_t accessMode) override;
    QVSmartPtr<IQVDevice> OpenDeviceByMAC(const Orvesta::qvstring& strMAC, uint32_t accessMode) override;
    QVSmartPtr<IQVDevice> OpenDeviceBySN(const Orvesta::qvstring& strSN, uint32_t accessMode) override;
    QVSmartPtr<IQVDevice> OpenDeviceByUserID(const Orvesta::qvstring& strUserID, uint32_t accessMode) override;
    void GigEIpConfiguration(const Orvesta::qvstring& strDeviceMacAddress, uint32_t mode,
                             const Orvesta::qvstring& ipAddress, const Orvesta::qvstring& subnetMask,
                             const Orvesta::qvstring& defaultGateway, const Orvesta::qvstring& producerText) override;
    void GigEForceIp(const Orvesta::qvstring& strDeviceMacAddress, const Orvesta::qvstring& ipAddress,
                     const Orvesta::qvstring& subnetMask, const Orvesta::qvstring& defaultGateway) override;
    void GigEResetDevice(const Orvesta::qvstring& strDeviceMacAddress, uint32_t mode) override;

    void CheckInit(const SourcePlace& place) const
    {
        if (!m_initialized)
            throw CNotInitApiError(kNotInitialized, place);
    }

    /// Null when the factory has forgotten the device.
    QVSmartPtr<IQVDevice> FindOpenedDevice(const IQVDevice* device);
    /// Closes the device's streams and its internal device, and forgets it.
    void CloseOpenedDevice(CQVDevice* device);

private:
    static constexpr const char* kNotInitialized = "Not init API";
    static constexpr const char* kInitInHandlerDuringUninit =
        "Can't init in callback while Uninit is under way, which may be waiting for that callback";

    using Record = QVSmartPtr<IQVDeviceInfoImpl>;
    using RecordText = std::string (IQVDeviceInfoImpl::*)() const;
    using InfoList = std::vector<CQVDeviceInfo>;

    enum class UpdateMode
    {
        LimitedBroadcast,
        DirectedSubnetBroadcast,
    };

    // Life cycle
    class CUninitCall;

    /// Returns once no Uninit is under way, which would otherwise leave the library uninitialised after an Init. Inside
    /// a handler it refuses instead of waiting.
    void __WaitForUninit(const SourcePlace& place);
    void __DoInit();
    static std::string __CComBSTRConvertTostring(uint32_t resourceID);
    /// CheckInit for an operation that is about to take a lock which Uninit needs. The locks are not fair, so a thread
    /// that searches or opens in a loop would otherwise keep Uninit waiting for ever.
    void __CheckNotEnding(const SourcePlace& place) const;
    bool __TryUninit();
    void __CloseAllDevice();
    /// Refuses a camera that is open through another device object, as when it was opened by its address alone and
    /// then listed under its own ID, or listed on another adapter.
    void __AddOpenedDevice(const QVSmartPtr<IQVDevice>& device, const SourcePlace& place);
    void __CheckCameraNotOpened(const Record& record, const SourcePlace& place);
    void __RemoveOpenedDevice(const IQVDevice* device);
    std::vector<QVSmartPtr<IQVDevice>> __GetOpenedDevices();

    // Discovery
    void __UpdateKnownDeviceList(UpdateMode mode, uint32_t timeout, Orvesta::TList_vector& list,
                                 const SourcePlace& place);
    InfoList __CreateKnownDeviceList(UpdateMode mode, uint32_t timeout);
    static void __UpdateGevLists(UpdateMode mode, uint32_t timeout);
    static void __RewrapErrors(const SourcePlace& place, const std::function<void()>& walk);
    static bool __IsGevTL(const boost::shared_ptr<ITL>& tl);
    static ModuleList<ITL> __GetGevTLList();
    static ModuleList<ITL> __GetGenericTLList();
    void __AppendGevTLDevices(const ITL& tl, InfoList& out);
    void __AppendGenericTLDevices(const ITL& tl, InfoList& out);
    /// One record for each camera of a GigE Vision transport layer, from the first adapter that reaches it.
    static void __AppendWholeNetworkDevices(const ITL& tl, InfoList& seen, std::vector<Record>& records);
    /// The interfaces whose devices the last update read; those of the others may be described as they were.
    static ModuleList<IInterface> __GetCurrentInterfaces(const ITL& tl);
    static void __FillCommonDeviceInfo(const boost::shared_ptr<IDevice>& device, IQVDeviceInfoImpl& record);
    static void __FillGevDeviceInfo(const IDevice& device, const IInterface& iface, IQVDeviceInfoImpl& record);
    static bool __IsMACInList(const InfoList& list, const CQVDeviceInfo& info);

    // Opening
    QVSmartPtr<IQVDevice> __OpenKnownDevice(RecordText text, const char* argumentName,
                                            const Orvesta::qvstring& argument, uint32_t accessMode,
                                            const SourcePlace& place);
    QVSmartPtr<IQVDevice> __OpenRecord(const Record& record, uint32_t accessMode, const SourcePlace& place);
    void __CheckIPNotOpened(const Orvesta::qvstring& strIP, const SourcePlace& place);
    /// For a text that no known camera has: a camera that is open with it, and that the last search could not read, is
    /// open all the same.
    void __CheckTextNotOpened(RecordText text, const Orvesta::qvstring& argument, const SourcePlace& place);
    /// Null when no adapter reaches a camera at the address.
    QVSmartPtr<IQVDevice> __OpenBySearch(uint32_t ip, uint32_t accessMode, const SourcePlace& place);
    static void __Open(uint32_t accessMode, IDevice& device);
    static void __FillDeviceInfoFromFeatures(IQVDevice& device, IQVDeviceInfoImpl& record);

    // GigE Vision operations
    void __CheckGigECall(const Orvesta::qvstring& mac, const SourcePlace& place) const;
    void __WithDeviceInWholeNetwork(const Orvesta::qvstring& mac, const SourcePlace& place,
                                    const std::function<void(IDevice&)>& operation);
    static std::vector<Record> __UpdateDeviceInWholeNetwork();
    static void __IpConfiguration(IDevice& device, uint32_t mode, const Orvesta::qvstring& ipAddress,
                                  const Orvesta::qvstring& subnetMask, const Orvesta::qvstring& defaultGateway,
                                  const Orvesta::qvstring& producerText);
    static void __ForceIp(IDevice& device, const Orvesta::qvstring& ipAddress, const Orvesta::qvstring& subnetMask,
                          const Orvesta::qvstring& defaultGateway);

    /// The first record with exactly that text; null when there is none.
    static const Record* __FindRecord(const std::vector<Record>& records, RecordText text,
                                      const Orvesta::qvstring& wanted);
    static boost::shared_ptr<IDevice> __GetInternalDevice(const Record& record, const SourcePlace& place);

    // The locks, in the order in which they are taken. None is held while a device closes, because a close waits for
    // handlers, and handlers may call the factory. Uninit holds the first three to clear the flag, so an operation that
    // has checked the flag under one of them keeps the producers loaded. An open takes node maps inside them, so a
    // feature handler lets go of its own first.
    os::CCriticalSection m_apiLock;      // orders Init, Uninit and discovery
    os::CCriticalSection m_gigeLock;     // orders the GigE Vision operations
    boost::shared_mutex m_knownListLock; // guards m_knownDevices; every open holds it shared
    std::mutex m_openedLock;             // guards m_openedDevices
    std::mutex m_uninitLock;             // guards m_uninitCalls; nothing is taken while it is held
    std::condition_variable m_uninitEnded;

    std::atomic<bool> m_initialized{false};
    std::atomic<uint32_t> m_endingCalls{0}; // the calls of Uninit under way that no device has refused
    uint32_t m_uninitCalls = 0;             // the calls of Uninit under way, from their start
    std::vector<Record> m_knownDevices;
    std::vector<QVSmartPtr<IQVDevice>> m_openedDevices;
};
