// The four kinds of module, as their parents, their children and the public objects see them. Opening an open module
// and closing a closed one does nothing; a failed open undoes what it had done; a close only logs its failures.
#pragma once

#include "TLClass/TLClassEvent/EventCallbacks.h"
#include "TLClass/TLClassInfo/ModuleRecords.h"
#include "TLClass/TLClassMain/BufferInitInfo.h"
#include "TLClass/TLClassMain/GcObject.h"

class CBuffer;
class CNativeDeviceOfflineEvent;
class CNativeNewBufferEvent;
class IDataStream;
class IDevice;
class IInterface;

class ITL : public CGcObject
{
public:
    /// Rebuilds the list when it no longer mirrors the producer's. An interface keeps its object while its ID is
    /// enumerated; otherwise it is parked, still open, until the ID returns.
    virtual void DoUpdateInterfaceList(uint64_t timeoutMs, bool* changed) = 0;
    virtual TL_INFORMATION GetTLInfo() const = 0;
    virtual ModuleList<IInterface> GetInterfaceList() const = 0;
    virtual ModuleList<IInterface> GetUnlistedInterfaceList() const = 0;

    // Neither may overlap an update.
    virtual void DoOpenTL() = 0;
    virtual void DoCloseTL() = 0;
    virtual bool IsOpen() const = 0;

    // What a variant for one kind of transport layer adds.
    virtual void UpdateSpecialInfo(IFeatureControl* features) = 0;
    virtual std::vector<SPECIAL_INFO*> GetSpecialInterfaceInfoList(size_t count) = 0;
    virtual void ClearSpecialInfo() = 0;
    virtual void UpdateSpecialInterfaceInfoList(IFeatureControl* features) = 0;
    virtual void ClearSpecialInterfaceInfoList() = 0;

protected:
    using CGcObject::CGcObject;
};

class IInterface : public CGcObject
{
public:
    /// Rebuilds the list when it no longer mirrors the producer's. A device keeps its object while its ID is
    /// enumerated; otherwise it is parked for as long as it holds the camera, and so is a device opened by its
    /// address. A parked device's refused handle is offered again first.
    virtual void DoUpdateDeviceList(uint64_t timeoutMs, bool* changed) = 0;
    virtual INTERFACE_INFORMATION GetInterfaceInfo() const = 0;
    virtual COMMON_INTERFACE_INFO GetCommonInterfaceInfo() const = 0;
    virtual ModuleList<IDevice> GetDeviceList() const = 0;
    /// The parked devices: in use, and not or no longer in the producer's list.
    virtual ModuleList<IDevice> GetUnlistedOpenDeviceList() const = 0;
    /// Whether the last update of the device list read the producer's list. After one that failed, the listed devices
    /// are those of an earlier update, whose cameras may have moved since.
    virtual bool IsDeviceListCurrent() const = 0;
    /// Among the listed and the parked devices; empty when the interface holds neither.
    virtual boost::shared_ptr<IDevice> FindDevice(const IDevice* device) const = 0;
    /// Offers again the handles that the producer refused to close of the parked devices, which would hold their
    /// cameras against the open of another device. The caller holds no device's open lock.
    virtual void GiveBackRefusedHandles() = 0;
    virtual boost::shared_ptr<ITL> GetParentTL() const = 0;

    virtual void DoOpenInterface() = 0;
    virtual void DoCloseInterface() = 0;
    virtual bool IsOpen() const = 0;
    /// Takes the fields that the new record gives, and keeps the former value of each that it lacks.
    virtual void UpdateInterfaceInfo(const INTERFACE_INFORMATION& info) = 0;

    // What a variant for one kind of transport layer adds.
    virtual void UpdateSpecialInfo(IFeatureControl* features) = 0;
    virtual void ClearSpecialInfo() = 0;
    virtual void UpdateSpecialDeviceInfoList(IFeatureControl* features) = 0;
    virtual void ClearSpecialDeviceInfoList() = 0;
    virtual std::vector<SPECIAL_INFO*> GetSpecialDeviceInfoList(size_t count) = 0;

    /// Held while the device lists are replaced. A device holds it for the last step of its open, so that an update
    /// sees it either closed or open with its streams.
    virtual os::CCriticalSection& GetDeviceListLock() = 0;

protected:
    using CGcObject::CGcObject;
};

class IDevice : public CGcObject
{
public:
    /// An open device refuses another access mode, and a closing one any mode.
    virtual void DoOpenDevice(uint32_t accessMode) = 0;
    /// Waits for an open under way, and then for the device's and its streams' threads, so it must not run on one of
    /// them.
    virtual void DoCloseDevice() = 0;
    virtual bool IsOpen() const = 0;
    /// Open, or being opened or closed.
    virtual bool IsInUse() const = 0;
    /// Keeps a handle that the producer refused to close, and by which it still holds the camera.
    virtual bool HoldsRefusedHandle() const = 0;
    /// Offers such a handle once more; the device keeps it while the producer refuses.
    virtual void GiveBackRefusedHandle() = 0;
    /// Whether a list that no longer names the device keeps it, parked.
    bool HoldsCamera() const { return IsInUse() || HoldsRefusedHandle(); }

    virtual DEVICE_INFORMATION GetDeviceInfo() const = 0;
    virtual COMMON_DEVICE_INFO GetCommonDeviceInfo() const = 0;
    virtual ModuleList<IDataStream> GetDataStreamList() const = 0;
    virtual boost::shared_ptr<IInterface> GetParentInterface() const = 0;

    // The camera's own description; null or empty while the device is closed.
    virtual IFeatureControl* GetRemoteFeatureControl() const = 0;
    virtual NodeMapPtr GetRemoteNodeMap() const = 0;
    virtual std::string GetRemoteXML() const = 0;

    /// That of the last successful open.
    virtual uint32_t GetAccessMode() const = 0;

    // The operations on events may overlap a close. Registering and starting then throw CInvalidHandleError; the
    // queue reads as empty and a flush does nothing, as when no event was started.
    virtual void* RegisterDeviceOfflineCallback(const IDeviceOfflineCallback& callback) = 0;
    virtual void UnregisterDeviceOfflineCallback(const void* handle) = 0;
    virtual bool IsOffline() const = 0;
    virtual uint64_t GetEventNumInQueue() = 0;
    virtual void FlushRemoteDeviceEvent() = 0;

    virtual GenTL::DEV_HANDLE GetDeviceHandle() const = 0;
    virtual GenTL::PORT_HANDLE GetRemotePortHandle() const = 0;
    virtual CGenTLLib* GetGenTLLib() const = 0;

    // 0 while there is no such thread.
    virtual uint32_t GetRemoteDeviceEventThreadID() const = 0;
    virtual uint32_t GetDeviceOfflineThreadID() const = 0;
    virtual void StartGetRemoteDeviceEventThread() = 0;

    // The producer's GigE Vision extensions, for which the device need not be open.
    virtual void DoIpConfiguration(uint32_t mode, const std::string& ip, const std::string& subnetMask,
                                   const std::string& gateway, const std::string& userID) = 0;
    virtual void DoForceIp(const std::string& ip, const std::string& subnetMask, const std::string& gateway) = 0;
    virtual void DoResetDevice(uint32_t mode) = 0;

    /// Takes the fields that the new record and its links give, and keeps the former value of each that they lack.
    virtual void UpdateDeviceInfo(const DEVICE_INFORMATION& info) = 0;
    /// The node map of the producer's device module.
    virtual NodeMapPtr GetNodeMap() const = 0;
    virtual CNativeDeviceOfflineEvent* GetNativeDeviceOfflineEvent() = 0;

    /// Held by the open, and by a close only while it takes over from an open. A caller holds it to make its test of
    /// IsOpen and the open one step. IsOpen stays true until a close has ended.
    virtual os::CCriticalSection& GetOpenLock() = 0;

protected:
    using CGcObject::CGcObject;
};

class IDataStream : public CGcObject
{
public:
    virtual void DoOpenDataStream() = 0;
    /// Stops a running acquisition and frees the buffers.
    virtual void DoCloseDataStream() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool IsStarted() const = 0;

    /// The callback held at a start gets a thread.
    virtual void RegisterNewBufferCallback(const INewBufferCallback& callback) = 0;
    virtual void UnregisterNewBufferCallback() = 0;
    virtual bool IsNewBufferCallbackRegistered() = 0;

    virtual void DoFlushAllToInput() = 0;
    /// Waits on the caller's thread; the caller queues the buffer again. Where another thread may stop or close the
    /// stream meanwhile, the caller holds a pass of the new-buffer event's wait gate.
    virtual CBuffer* GetBuffer(BUFFER_INFORMATION* info, uint32_t timeoutMs) = 0;

    virtual void DoStartDataStreamAcqusition(const TLClass::IBufferInitInfo* settings) = 0;
    /// The first half of a stop. It waits for the new-buffer thread, so it must not run on it.
    virtual void StopGetNewBuffer() = 0;
    /// The second half. The buffers keep their memory for the next start.
    virtual void DoStopDataStreamAcquisition() = 0;

    virtual boost::shared_ptr<IDevice> GetParentDevice() const = 0;
    /// 0 while there is no such thread.
    virtual uint32_t GetNewBufferThreadID() const = 0;
    virtual CNativeNewBufferEvent* GetNativeNewBufferEvent() = 0;
    virtual GenTL::DS_HANDLE GetDataStreamHandle() const = 0;
    virtual CGenTLLib* GetGenTLLib() const = 0;

    /// The number of buffers of the next start; 0 lets the payload size decide.
    virtual void SetUserBufferNumber(uint64_t count) = 0;
    virtual uint64_t GetUserBufferNumber() const = 0;

protected:
    using CGcObject::CGcObject;
};
