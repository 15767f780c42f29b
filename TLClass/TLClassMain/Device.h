#pragma once

#include "TLClass/TLClassEvent/DeviceOfflineEvent.h"
#include "TLClass/TLClassEvent/RemoteDeviceEvent.h"
#include "TLClass/TLClassMain/HandleAgency.h"
#include "TLClass/TLClassMain/Modules.h"
#include "common/CallGate.h"

/// The text for every use of a device after its close.
constexpr const char* kDeviceClosed = "Device object has been closed";
/// The text for every attempt to open a device twice.
constexpr const char* kDeviceAlreadyOpen = "The device has already been opened";

class CDevice : public IDevice
{
public:
    CDevice(CGenTLLib* lib, const boost::shared_ptr<IInterface>& parent, GenTL::IF_HANDLE iface,
            const DEVICE_INFORMATION& info, const COMMON_DEVICE_INFO& common);

    void DoOpenDevice(uint32_t accessMode) override;
    void DoCloseDevice() override;
    bool IsOpen() const override;
    bool IsInUse() const override { return m_state != State::Closed; }
    bool HoldsRefusedHandle() const override { return m_unclosed.IsHeld(); }
    void GiveBackRefusedHandle() override;

    DEVICE_INFORMATION GetDeviceInfo() const override { return m_info.Get(); }
    COMMON_DEVICE_INFO GetCommonDeviceInfo() const override { return m_common.Get(); }
    ModuleList<IDataStream> GetDataStreamList() const override { return _GetGcObjectList<IDataStream>(); }
    boost::shared_ptr<IInterface> GetParentInterface() const override { return m_parent; }

    IFeatureControl* GetRemoteFeatureControl() const override { return m_remoteFeatures.get(); }
    NodeMapPtr GetRemoteNodeMap() const override { return m_remoteXml.GetNodeMap(); }
    std::string GetRemoteXML() const override { return m_remoteXml.GetXML(); }
    uint32_t GetAccessMode() const override { return m_accessMode; }

    void* RegisterDeviceOfflineCallback(const IDeviceOfflineCallback& callback) override;
    void UnregisterDeviceOfflineCallback(const void* handle) override;
    bool IsOffline() const override { return m_offlineEvent.IsOffline(); }
    uint64_t GetEventNumInQueue() override;
    void FlushRemoteDeviceEvent() override;

    GenTL::DEV_HANDLE GetDeviceHandle() const override { return m_handle; }
    GenTL::PORT_HANDLE GetRemotePortHandle() const override { return m_remotePort; }
    CGenTLLib* GetGenTLLib() const override { return m_lib; }

    uint32_t GetRemoteDeviceEventThreadID() const override { return m_remoteEvent.GetThreadID(); }
    uint32_t GetDeviceOfflineThreadID() const override { return m_offlineEvent.GetThreadID(); }
    void StartGetRemoteDeviceEventThread() override;

    void DoIpConfiguration(uint32_t mode, const std::string& ip, const std::string& subnetMask,
                           const std::string& gateway, const std::string& userID) override;
    void DoForceIp(const std::string& ip, const std::string& subnetMask, const std::string& gateway) override;
    void DoResetDevice(uint32_t mode) override;

    void UpdateDeviceInfo(const DEVICE_INFORMATION& info) override;
    NodeMapPtr GetNodeMap() const override { return GetModuleNodeMap(); }
    CNativeDeviceOfflineEvent* GetNativeDeviceOfflineEvent() override;
    os::CCriticalSection& GetOpenLock() override { return m_openLock; }

private:
    class CIFOpenDeviceAgency;
    class CCloseDeviceHandleAfterOpenFailure;
    class COpeningAgency;

    enum class State : uint8_t
    {
        Closed,
        Opening,
        Open,
        Closing,
    };

    bool __TakeOverForClose();
    void __UpdateDSList(GenTL::DEV_HANDLE handle);
    void __StopAllDataStreams();
    void __CloseAllDataStreams();
    std::string __GetID() const { return GetDeviceInfo().id.value; }
    template <class Use>
    auto __UseEvents(const SourcePlace& place, Use use);

    const boost::shared_ptr<IInterface> m_parent;
    const GenTL::IF_HANDLE m_interface;
    CSynchronized<DEVICE_INFORMATION> m_info;
    CSynchronized<COMMON_DEVICE_INFO> m_common;

    // An open and a close alone write the members below, and m_state hands them from the one to the other. A close
    // holds the open lock only to take the device over from an open: an open would wait for it inside the factory's
    // locks, which a handler that the close waits for may need. An open that finds the device closing is refused.
    os::CCriticalSection m_openLock;  // orders the opens, and each close after them
    os::CCriticalSection m_closeLock; // orders the closes; taken before m_openLock
    std::atomic<State> m_state{State::Closed};
    std::atomic<uint32_t> m_accessMode{GenTL::DEVICE_ACCESS_NONE};
    std::atomic<GenTL::DEV_HANDLE> m_handle{nullptr};
    std::atomic<GenTL::PORT_HANDLE> m_remotePort{nullptr};
    CXMLAnalyzer m_remoteXml;
    std::unique_ptr<IFeatureControl> m_remoteFeatures;

    // A handle that the producer refused to close, given back before the next open. The state keeps the open and the
    // close that use it apart.
    CUnclosedHandle m_unclosed{m_lib, [](const CGenTLLib& lib, void* handle) { return lib.DevClose(handle); }};

    CCallGate m_eventGate; // admits the operations on the two events from the open to the start of the close
    CDeviceOfflineEvent m_offlineEvent;
    CRemoteDeviceEvent m_remoteEvent;
};

class CGevDevice final : public CDevice
{
public:
    CGevDevice(CGenTLLib* lib, const boost::shared_ptr<IInterface>& parent, GenTL::IF_HANDLE iface,
               const DEVICE_INFORMATION& info, const COMMON_DEVICE_INFO& common, const GEV_DEV_INFO& addresses);

    void UpdateDeviceInfo(const DEVICE_INFORMATION& info) override;
    GEV_DEV_INFO GetGevDevInfo() const { return m_addresses.Get(); }

private:
    CSynchronized<GEV_DEV_INFO> m_addresses;
};
