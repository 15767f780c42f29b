#include "src/QVDevice.h"

#include "TLClass/TLClassMain/Device.h"
#include "src/ImageProcessConfig.h"
#include "src/LifecycleLock.h"
#include "src/QVFactory.h"

namespace
{

/// Carries the device-lost notice to the application's handler.
class CQVDeviceOfflineCallback final : public IDeviceOfflineCallback
{
public:
    CQVDeviceOfflineCallback(void* userParam, IDeviceOfflineCallbackHandler* handler)
        : pUserParam(userParam), pOfflineHandler(handler)
    {
    }

    CQVDeviceOfflineCallback* Clone() const override
    {
        return new CQVDeviceOfflineCallback(pUserParam, pOfflineHandler);
    }

    void DoOnDeviceOfflineCallback() override
    {
        CallHandler("DoOnDeviceOfflineCallback Exception", QV_HERE,
                    [this] { pOfflineHandler->OnDeviceOfflineCallback(pUserParam); });
    }

private:
    void* pUserParam;
    IDeviceOfflineCallbackHandler* pOfflineHandler;
};

boost::shared_ptr<IDevice> NotNull(boost::shared_ptr<IDevice> device, const SourcePlace& place)
{
    if (!device)
        throw CUnexpectedError("NULL pointer dereferenced", place);
    return device;
}

/// Whether the camera has the feature. One that it has must be readable.
bool OffersFeature(IQVFeatureControl& camera, const std::string& name, const SourcePlace& place)
{
    if (!camera.IsImplemented(name.c_str()))
        return false;
    if (!camera.IsReadable(name.c_str()))
        throw CUnexpectedError(name + " does not support read", place);
    return true;
}

} // namespace

CQVDevice::CQVDevice(const QVSmartPtr<IQVDeviceInfoImpl>& record)
    : objRecord(record), objDeviceInfo(record), pDevice(NotNull(record->GetCDevicePointer(), QV_HERE)),
      objRemoteFeatureControl(new CQVFeatureControl(FEATURE_CONTROL_REMOTE_DEVICE, pDevice)),
      objLocalFeatureControl(new CQVFeatureControl(FEATURE_CONTROL_LOCAL_DEVICE, pDevice))
{
}

CQVDeviceInfo& CQVDevice::GetDeviceInfo()
{
    __WhileOpen(QV_HERE, [&] {
        const Orvesta::qvstring name = "DeviceUserID";
        if (objRemoteFeatureControl->IsImplemented(name) && objRemoteFeatureControl->IsReadable(name))
            objRecord->SetUserID(objRemoteFeatureControl->GetStringFeature(name)->GetValue().c_str());
    });
    return objDeviceInfo;
}

uint32_t CQVDevice::GetStreamCount()
{
    return __WhileOpen(QV_HERE, [&] { return static_cast<uint32_t>(pDevice->GetDataStreamList().size()); });
}

QVSmartPtr<IQVStream> CQVDevice::OpenStream(uint32_t index)
{
    return __WhileOpen(QV_HERE, [&] {
        const CLifecycleLock lock(csStream, QV_HERE);
        __CheckIsOpen(QV_HERE);

        const ModuleList<IDataStream> dataStreams = pDevice->GetDataStreamList();
        if (dataStreams.empty())
            throw CUnexpectedError("Stream number should not be zero", QV_HERE);
        if (index >= dataStreams.size())
            throw COutOfRangeError("StreamID is out of the range", QV_HERE);
        const boost::shared_ptr<IDataStream>& dataStream = dataStreams[index];
        if (dataStream->IsOpen())
            throw CInvalidAccessError("The DataStream has already been opened", QV_HERE);

        if (const auto known = mapStream.find(index); known != mapStream.end())
        {
            known->second->Reopen();
        }
        else
        {
            dataStream->DoOpenDataStream();
            mapStream.emplace(index, QVSmartPtr<CQVStream>(new CQVStream(dataStream, pDevice->GetAccessMode(),
                                                                         pDevice->GetRemoteNodeMap())));
        }
        return QVSmartPtr<IQVStream>(mapStream.at(index));
    });
}

QVSmartPtr<IQVFeatureControl> CQVDevice::GetFeatureControl()
{
    return __WhileOpen(QV_HERE, [&] { return QVSmartPtr<IQVFeatureControl>(objLocalFeatureControl); });
}

QVSmartPtr<IQVFeatureControl> CQVDevice::GetRemoteFeatureControl()
{
    return __WhileOpen(QV_HERE, [&] { return QVSmartPtr<IQVFeatureControl>(objRemoteFeatureControl); });
}

void CQVDevice::FlushEvent()
{
    __WhileOpen(QV_HERE, [&] { pDevice->FlushRemoteDeviceEvent(); });
}

uint32_t CQVDevice::GetEventNumInQueue()
{
    return __WhileOpen(QV_HERE, [&] { return static_cast<uint32_t>(pDevice->GetEventNumInQueue()); });
}

void* CQVDevice::RegisterDeviceOfflineCallback(IDeviceOfflineCallbackHandler* handler, void* userParam)
{
    return Guarded([&] {
        __CheckOfflineCallbackCall(QV_HERE, handler, "Can't register offline callback in callback");
        const CHandlerPause pause;
        return pDevice->RegisterDeviceOfflineCallback(CQVDeviceOfflineCallback(userParam, handler));
    });
}

void CQVDevice::UnregisterDeviceOfflineCallback(void* handle)
{
    Guarded([&] {
        __CheckOfflineCallbackCall(QV_HERE, handle, "Can't unregister offline callback in callback");
        const CHandlerPause pause;
        pDevice->UnregisterDeviceOfflineCallback(handle);
    });
}

void CQVDevice::Close()
{
    Guarded([&] {
        if (nState == State::Closed)
            return;
        __CheckCanClose(QV_HERE);

        // The factory's reference, which the close drops, may be the last one.
        const QVSmartPtr<IQVDevice> self = CQVFactory::GetInstance()->FindOpenedDevice(this);
        const CLifecycleLock lock(csClose, QV_HERE);
        if (nState != State::Closed)
            __CloseDevice();
    });
}

QVSmartPtr<IImageProcessConfig> CQVDevice::CreateImageProcessConfig()
{
    return __WhileOpen(QV_HERE, [&] {
        IQVFeatureControl& camera = *objRemoteFeatureControl;
        const bool isColor = OffersFeature(camera, "PixelColorFilter", QV_HERE) &&
                             camera.GetEnumFeature("PixelColorFilter")->GetValue() != "None";
        const int64_t colorCorrection = OffersFeature(camera, "ColorCorrectionParam", QV_HERE)
                                            ? camera.GetIntFeature("ColorCorrectionParam")->GetValue()
                                            : 0;

        QVSmartPtr<IImageProcessConfig> config(new CImageProcessConfig(isColor, colorCorrection));
        objLastProcessConfig.Set(config);
        return config;
    });
}

void CQVDevice::__CheckIsOpen(const SourcePlace& place) const
{
    CQVFactory::GetInstance()->CheckInit(place);
    if (nState != State::Open)
        throw CInvalidHandleError(kDeviceClosed, place);
}

void CQVDevice::__CheckCanClose(const SourcePlace& place) const
{
    CQVFactory::GetInstance()->CheckInit(place);
    CheckNotOnItsThreads(place);
}

void CQVDevice::CheckNotOnItsThreads(const SourcePlace& place) const
{
    const uint32_t caller = os::CurrentThreadId();
    if (caller == pDevice->GetRemoteDeviceEventThreadID())
        throw CInvalidCallError("Can't close device in event callback", place);
    if (caller == pDevice->GetDeviceOfflineThreadID())
        throw CInvalidCallError("Can't close device in offline callback", place);
    __CheckNotInCaptureCallback(place);
}

void CQVDevice::__CheckNotInCaptureCallback(const SourcePlace& place) const
{
    for (const auto& dataStream : pDevice->GetDataStreamList())
    {
        if (os::CurrentThreadId() == dataStream->GetNewBufferThreadID())
            throw CInvalidCallError("Can't close device in capture callback", place);
    }
}

void CQVDevice::__CheckOfflineCallbackCall(const SourcePlace& place, const void* pointer, const char* refusal) const
{
    __CheckIsOpen(place);
    CheckNullPointer(pointer, place);
    if (os::CurrentThreadId() == pDevice->GetDeviceOfflineThreadID())
        throw CInvalidCallError(refusal, place);
    // Offline handlers run inside the list of them, and one may be waiting to stop the stream that fired the handler.
    CHandlerFrame::RefuseIfFiredByLifecycleChange(
        "Can't change offline callbacks in a feature callback of a start, stop, open or close", place);
}

void CQVDevice::__CloseDevice()
{
    nState = State::Closing;

    // Before the controls: a feature handler may be waiting in GetImage, and holds its node map meanwhile.
    for (auto& [index, stream] : __GetStreams())
        stream->ShutOutWaiters();
    for (CQVFeatureControl* control : {objRemoteFeatureControl.getPtr(), objLocalFeatureControl.getPtr()})
        LogFailureAs("UnregisterAllFeatureCallback failed", QV_HERE, [control] { control->Detach(); });

    CQVFactory::GetInstance()->CloseOpenedDevice(this);
    nState = State::Closed;
}

void CQVDevice::__CloseAllStream()
{
    for (auto& entry : __GetStreams())
    {
        LogFailureAs("CloseStream Exception", QV_HERE, [&] { entry.second->Close(); });
        entry.second->Release();
    }
    const os::CScopedLock lock(csStream);
    mapStream.clear();
}

std::map<uint32_t, QVSmartPtr<CQVStream>> CQVDevice::__GetStreams()
{
    const os::CScopedLock lock(csStream);
    return mapStream;
}
