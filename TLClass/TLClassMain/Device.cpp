#include "TLClass/TLClassMain/Device.h"

#include "TLClass/TLClassFeature/FeatureControl.h"
#include "TLClass/TLClassInfo/ModuleID.h"
#include "TLClass/TLClassMain/DataStream.h"
#include "TLClass/TLClassMain/HandleAgency.h"

#include <boost/make_shared.hpp>

using namespace GenTL;

namespace
{

DEVICE_INFORMATION WithoutLinks(DEVICE_INFORMATION info)
{
    info.common = nullptr;
    info.special = nullptr;
    return info;
}

} // namespace

/// A producer may report a failure and hand out a handle all the same.
class CDevice::CCloseDeviceHandleAfterOpenFailure : public CClosingHandleAgency
{
public:
    CCloseDeviceHandleAfterOpenFailure(const CGenTLLib* lib, DEV_HANDLE handle, CUnclosedHandle& unclosed)
        : CClosingHandleAgency(lib, unclosed, handle)
    {
    }
};

class CDevice::CIFOpenDeviceAgency : public CClosingHandleAgency
{
public:
    CIFOpenDeviceAgency(const CGenTLLib* lib, IF_HANDLE iface, const std::string& id, uint32_t accessMode,
                        CUnclosedHandle& unclosed)
        : CClosingHandleAgency(lib, unclosed)
    {
        const GC_ERROR status = lib->IFOpenDevice(iface, id.c_str(), accessMode, &m_handle);
        CCloseDeviceHandleAfterOpenFailure strayHandle(lib, m_handle, unclosed);
        // The camera has left the producer's list since the search, which is what a camera that is not there means.
        if (status == GC_ERR_INVALID_ID)
            throw CNotFoundDeviceError("Not found device", QV_HERE);
        _Check(status, QV_HERE);
        strayHandle.Commit();
    }
};

/// A close that comes meanwhile waits for the open, and then closes what it opened.
class CDevice::COpeningAgency : public CAgency
{
public:
    explicit COpeningAgency(std::atomic<State>& state) : m_state(state) { state = State::Opening; }
    ~COpeningAgency()
    {
        if (_MustUndo())
            m_state = State::Closed;
    }

private:
    std::atomic<State>& m_state;
};

CDevice::CDevice(CGenTLLib* lib, const boost::shared_ptr<IInterface>& parent, IF_HANDLE iface,
                 const DEVICE_INFORMATION& info, const COMMON_DEVICE_INFO& common)
    : IDevice(lib), m_parent(parent), m_interface(iface), m_info(WithoutLinks(info)), m_common(common),
      m_remoteXml(lib), m_offlineEvent(lib), m_remoteEvent(lib)
{
    if (!parent)
        throw CInvalidParameterError("Failed to create device object.This is an unknown exception.", QV_HERE);
}

bool CDevice::IsOpen() const
{
    const State state = m_state;
    return state == State::Open || state == State::Closing;
}

void CDevice::DoOpenDevice(uint32_t accessMode)
{
    const os::CScopedLock lock(m_openLock);
    // Waiting for a close could hang: the caller may be a handler that the close is waiting for.
    if (m_state == State::Closing)
        throw CInvalidAccessError(kDeviceAlreadyOpen, QV_HERE);
    if (m_state == State::Open)
    {
        if (accessMode != m_accessMode)
            throw CInvalidAccessError(kDeviceAlreadyOpen, QV_HERE);
        return;
    }

    m_unclosed.CloseAgain(QV_HERE);
    COpeningAgency marking(m_state);
    CIFOpenDeviceAgency opening(m_lib, m_interface, __GetID(), accessMode, m_unclosed);
    DEV_HANDLE handle = opening.GetHandle();
    CLoadXMLAgency localDescription(m_xml, handle);
    auto localFeatures = std::make_unique<CFeatureControl>(m_xml.GetNodeMap());

    PORT_HANDLE remotePort = nullptr;
    Verifier::ThrowExceptionIfFailed(m_lib->DevGetPort(handle, &remotePort), m_lib, QV_HERE);
    CLoadXMLAgency remoteDescription(m_remoteXml, remotePort);
    auto remoteFeatures = std::make_unique<CFeatureControl>(m_remoteXml.GetNodeMap());

    const os::CScopedLock listLock(m_parent->GetDeviceListLock());
    __UpdateDSList(handle);

    CAgency::CommitAll(opening, localDescription, remoteDescription, marking);
    m_remoteFeatures = std::move(remoteFeatures);
    m_features = std::move(localFeatures);
    m_handle = handle;
    m_remotePort = remotePort;
    m_accessMode = accessMode;
    m_eventGate.Open();
    m_state = State::Open;
}

void CDevice::DoCloseDevice()
{
    // The end of an interface asks every closed device too, inside the factory's locks. What the producer refused to
    // close before is then offered once more, or else left to the interface's close, which takes it along.
    if (m_state == State::Closed)
    {
        const os::CScopedLock lock(m_openLock);
        m_unclosed.CloseBeforeParent(QV_HERE);
        return;
    }
    const os::CScopedLock lock(m_closeLock);
    if (!__TakeOverForClose())
        return;

    m_eventGate.Close();
    m_eventGate.WaitUntilEmpty();
    m_remoteFeatures->UnregisterAllFeatureCallback();
    m_features->UnregisterAllFeatureCallback();
    m_offlineEvent.ClearCallbacks();

    __StopAllDataStreams();
    __CloseAllDataStreams();
    _ClearGcObjectList();

    m_remoteEvent.StopGetRemoteDeviceEventThread();
    m_offlineEvent.StopWatching();

    m_remoteFeatures.reset();
    m_remoteXml.Reset();
    _ReleaseDescription();

    m_unclosed.Close(m_handle.exchange(nullptr), QV_HERE);
    m_remotePort = nullptr;
    m_state = State::Closed;
}

void CDevice::GiveBackRefusedHandle()
{
    if (!m_unclosed.IsHeld())
        return;
    const os::CScopedLock lock(m_openLock);
    if (m_state == State::Closed)
        m_unclosed.CloseAgain(QV_HERE);
}

bool CDevice::__TakeOverForClose()
{
    // Waits for an open under way, and lets go before the close waits for any thread.
    const os::CScopedLock lock(m_openLock);
    if (m_state != State::Open)
        return false;
    m_state = State::Closing;
    return true;
}

void CDevice::__UpdateDSList(DEV_HANDLE handle)
{
    uint32_t count = 0;
    Verifier::ThrowExceptionIfFailed(m_lib->DevGetNumDataStreams(handle, &count), m_lib, QV_HERE);

    // Tested here, and not only by the streams: a device without any would stay open in neither of the parent's lists.
    const auto self = m_parent->FindDevice(this);
    if (!self)
        throw CInvalidParameterError(kDeviceRemovedWhileUpdating, QV_HERE);

    ModuleList<CGcObject> streams;
    for (uint32_t index = 0; index < count; ++index)
    {
        std::string id = CDataStreamID(handle, index, m_lib).GetIDString();
        streams.emplace_back(boost::make_shared<CDataStream>(m_lib, self, handle, index, std::move(id)));
    }
    _SetGcObjectList(std::move(streams));
}

void CDevice::__StopAllDataStreams()
{
    for (const auto& stream : GetDataStreamList())
    {
        stream->StopGetNewBuffer();
        stream->DoStopDataStreamAcquisition();
    }
}

void CDevice::__CloseAllDataStreams()
{
    for (const auto& stream : GetDataStreamList())
        stream->DoCloseDataStream();
}

template <class Use>
auto CDevice::__UseEvents(const SourcePlace& place, Use use)
{
    const CCallGate::CPass pass(m_eventGate);
    if (!pass)
        throw CInvalidHandleError(kDeviceClosed, place);
    return use();
}

void* CDevice::RegisterDeviceOfflineCallback(const IDeviceOfflineCallback& callback)
{
    return __UseEvents(QV_HERE, [&] { return m_offlineEvent.Watch(m_remotePort, callback); });
}

void CDevice::UnregisterDeviceOfflineCallback(const void* handle)
{
    // Needs no pass: the caller must be able to rely on it during a close too, before it destroys its handler.
    m_offlineEvent.RemoveCallback(handle);
}

uint64_t CDevice::GetEventNumInQueue()
{
    // A device that is closing has no event left to count, as one that was never started.
    const CCallGate::CPass pass(m_eventGate);
    return pass ? m_remoteEvent.GetEventNumInQueue() : 0;
}

void CDevice::FlushRemoteDeviceEvent()
{
    const CCallGate::CPass pass(m_eventGate);
    if (pass)
        m_remoteEvent.FlushRemoteDeviceEvent();
}

void CDevice::StartGetRemoteDeviceEventThread()
{
    __UseEvents(QV_HERE, [&] { m_remoteEvent.StartGetRemoteDeviceEventThread(m_handle, GetRemoteNodeMap()); });
}

void CDevice::DoIpConfiguration(uint32_t mode, const std::string& ip, const std::string& subnetMask,
                                const std::string& gateway, const std::string& userID)
{
    const GC_ERROR status = m_lib->IFIpConfiguration(m_interface, __GetID().c_str(), mode, ip.c_str(),
                                                     subnetMask.c_str(), gateway.c_str(), userID.c_str());
    Verifier::ThrowExceptionIfFailed(status, m_lib, QV_HERE);
}

void CDevice::DoForceIp(const std::string& ip, const std::string& subnetMask, const std::string& gateway)
{
    const GC_ERROR status =
        m_lib->IFForceIp(m_interface, __GetID().c_str(), ip.c_str(), subnetMask.c_str(), gateway.c_str());
    Verifier::ThrowExceptionIfFailed(status, m_lib, QV_HERE);
}

void CDevice::DoResetDevice(uint32_t mode)
{
    Verifier::ThrowExceptionIfFailed(m_lib->IFResetDevice(m_interface, __GetID().c_str(), mode), m_lib, QV_HERE);
}

void CDevice::UpdateDeviceInfo(const DEVICE_INFORMATION& info)
{
    m_info.Update([&](const DEVICE_INFORMATION& known) { return Refreshed(known, WithoutLinks(info)); });
    if (info.common != nullptr)
        m_common.Update([&](const COMMON_DEVICE_INFO& known) { return Refreshed(known, *info.common); });
}

CNativeDeviceOfflineEvent* CDevice::GetNativeDeviceOfflineEvent()
{
    return m_offlineEvent.GetNativeDeviceOfflineEvent();
}

CGevDevice::CGevDevice(CGenTLLib* lib, const boost::shared_ptr<IInterface>& parent, IF_HANDLE iface,
                       const DEVICE_INFORMATION& info, const COMMON_DEVICE_INFO& common, const GEV_DEV_INFO& addresses)
    : CDevice(lib, parent, iface, info, common), m_addresses(addresses)
{
}

void CGevDevice::UpdateDeviceInfo(const DEVICE_INFORMATION& info)
{
    CDevice::UpdateDeviceInfo(info);
    if (const auto* addresses = dynamic_cast<const GEV_DEV_INFO*>(info.special))
        m_addresses.Update([&](const GEV_DEV_INFO& known) { return Refreshed(known, *addresses); });
}
