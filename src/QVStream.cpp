/*
 * Runs acquisition on one data stream and delivers frames either to a registered handler or
 * through GetImage, which is refused while a handler is registered. State changes are checked once
 * without a lock for a quick refusal and again under csLifecycle, because another thread may have
 * changed the stream in between. The capture thread is turned away before that lock in the public
 * calls that take it. Stopping and closing first hold back GetImage waiters, then end the capture
 * thread, and release buffers and handles last.
 */
#include "src/QVStream.h"

#include "TLClass/TLClassEvent/NativeNewBufferEvent.h"
#include "TLClass/TLClassFeature/FeatureControl.h"
#include "TLClass/TLClassMain/Buffer.h"
#include "src/Boundary.h"
#include "src/LifecycleLock.h"
#include "src/QVFactory.h"
#include "src/RemoteDeviceTLParamsLockedAgency.h"

using CWaitBarrier = CNativeNewBufferEvent::CWaitBarrier;

namespace
{

/// What the producer did not report reads as all ones.
void Show(const BUFFER_INFORMATION& buffer, CImageData& image)
{
    // An unreported completeness counts as incomplete, so a frame is called a success just when
    // the producer says so. An unreported pixel format is cut from 64 to 32 bits and reads as
    // 0xFFFFFFFF.
    const FRAME_DESCRIPTION frame{.status = buffer.incomplete.ValueOr(true) ? QV_FRAME_STATUS_INCOMPLETE
                                                                            : QV_FRAME_STATUS_SUCCESS,
                                  .frameID = buffer.frameID.ValueOr(UINT64_MAX),
                                  .width = buffer.width.ValueOr(SIZE_MAX),
                                  .height = buffer.height.ValueOr(SIZE_MAX),
                                  .payloadSize = buffer.payloadSize,
                                  .pixelFormat = static_cast<uint32_t>(buffer.pixelFormat.ValueOr(UINT64_MAX)),
                                  .timeStamp = buffer.timestamp.ValueOr(UINT64_MAX)};
    image.Adopt(frame, buffer.base.value);
}

/// Shows each buffer to the application's handler through the stream's one image, without a copy.
class CQVNewBufferCallback final : public INewBufferCallback
{
public:
    CQVNewBufferCallback(void* userParam, ICaptureCallbackHandler* handler, const QVSmartPtr<CImageData>& image)
        : pUserParam(userParam), pCaptureHandler(handler), objImageData(image), objShownImage(image)
    {
    }

    // The clone shares the stream's image but starts with a fresh shown pointer, so what a handler
    // assigned to the old one is not carried over. The caller owns the returned object.
    CQVNewBufferCallback* Clone() const override
    {
        return new CQVNewBufferCallback(pUserParam, pCaptureHandler, objImageData);
    }

    // The same image is refilled for each frame, so a handler that wants to keep a frame has to
    // copy its data before it returns.
    void DoOnNewBufferCallback(const BUFFER_INFORMATION* pBufferInfo) override
    {
        CallHandler("DoOnNewBufferCallback Exception", QV_HERE, [&] {
            // The handler gets the pointer by reference, and may have assigned to it the last time.
            if (objShownImage.getPtr() != objImageData.getPtr())
                objShownImage = QVSmartPtr<IImageData>(objImageData);
            Show(*pBufferInfo, *objImageData);
            pCaptureHandler->OnCaptureCallback(objShownImage, pUserParam);
        });
    }

private:
    void* pUserParam;
    ICaptureCallbackHandler* pCaptureHandler;
    QVSmartPtr<CImageData> objImageData;
    QVSmartPtr<IImageData> objShownImage;
};

} // namespace

// The stream has to be open already, because the feature control attaches to its node map and
// handle while it is being built.
CQVStream::CQVStream(const boost::shared_ptr<IDataStream>& dataStream, uint32_t accessMode,
                     const NodeMapPtr& cameraNodeMap)
    : pDataStream(dataStream), nAccessMode(accessMode),
      pRemoteFeatureControl(std::make_unique<CFeatureControl>(cameraNodeMap)),
      objFeatureControl(new CQVFeatureControl(FEATURE_CONTROL_DATA_STREAM, dataStream)),
      objImageData(new CImageData(IMAGE_BUFFER_REFERENCE))
{
}

// Repeats the open check under the lock, since the stream may have closed after the caller's first
// check. Callers rule out the capture thread before coming here, so a handler does not wait for a
// lock held by a thread that is stopping the capture.
template <class Change>
void CQVStream::__ChangeState(const SourcePlace& place, Change change)
{
    const CLifecycleLock lock(csLifecycle, place);
    __CheckIsOpen(place);
    change();
}

void CQVStream::StartGrab()
{
    Guarded([&] {
        __CheckIsOpen(QV_HERE);
        // From inside a capture callback the start is silently ignored, whereas StopGrab throws
        // there.
        if (!__IsCaptureThread())
            __ChangeState(QV_HERE, [&] { __StartGrab(); });
    });
}

void CQVStream::StopGrab()
{
    Guarded([&] {
        __CheckIsOpen(QV_HERE);
        if (__IsCaptureThread())
            throw CInvalidCallError("Can't stop capture in capture callback", QV_HERE);
        __ChangeState(QV_HERE, [&] { __StopGrab(); });
    });
}

void CQVStream::RegisterCaptureCallback(ICaptureCallbackHandler* pHandler, void* pUserParam)
{
    Guarded([&] {
        __CheckRegisterCaptureCallback(pHandler, QV_HERE);
        __ChangeState(QV_HERE, [&] {
            // A start may have slipped in before the lock was obtained, which would make the first
            // check out of date.
            __CheckRegisterCaptureCallback(pHandler, QV_HERE);
            __RegisterCaptureCallback(pHandler, pUserParam);
        });
    });
}

void CQVStream::UnregisterCaptureCallback()
{
    Guarded([&] {
        const char* const refusal = "Can't unregister capture callback after start capture";
        __CheckIsOpen(QV_HERE);
        __CheckNotStarted(refusal, QV_HERE);
        __ChangeState(QV_HERE, [&] {
            __CheckNotStarted(refusal, QV_HERE);
            __UnregisterCaptureCallback();
        });
    });
}

QVSmartPtr<IImageData> CQVStream::GetImage(uint32_t nTimeout)
{
    return Guarded([&] {
        // The pass is taken before the checks but tested after them, so a closed stream or a
        // registered handler is reported as such and not as an abort. The lifecycle lock is left
        // alone, as waiting under it for nTimeout would hold up StopGrab and Close.
        const CCallGate::CPass pass(pDataStream->GetNativeNewBufferEvent()->GetWaitGate());
        __CheckIsOpen(QV_HERE);
        if (bCaptureCallbackRegistered)
            throw CInvalidCallError("Can't call GetImage after register capture callback", QV_HERE);
        if (!pass)
            throw CUnexpectedError("The stream is being stopped or closed", QV_HERE, GenTL::GC_ERR_ABORT);
        return __GetImage(nTimeout);
    });
}

QVSmartPtr<IQVFeatureControl> CQVStream::GetFeatureControl()
{
    return Guarded([&] {
        __CheckIsOpen(QV_HERE);
        return QVSmartPtr<IQVFeatureControl>(objFeatureControl);
    });
}

void CQVStream::FlushQueue()
{
    Guarded([&] {
        // Without the lifecycle lock a close can overtake the flush, so a null handle is used to
        // report that case as a closed stream.
        __CheckIsOpen(QV_HERE);
        // The handle goes first when the stream closes.
        RefusedIfClosedMeanwhile([&] { pDataStream->DoFlushAllToInput(); },
                                 [&] {
                                     if (pDataStream->GetDataStreamHandle() == nullptr)
                                         throw CInvalidHandleError(kStreamClosed, QV_HERE);
                                 });
    });
}

void CQVStream::Close()
{
    Guarded([&] {
        __CheckCanClose(QV_HERE);
        // The lock is taken directly because __ChangeState would throw on a closed stream, while a
        // repeated Close is meant to return quietly.
        const CLifecycleLock lock(csLifecycle, QV_HERE);
        __CloseStream();
    });
}

void CQVStream::SetAcqusitionBufferNumber(uint64_t nBufferNum)
{
    Guarded([&] {
        __CheckIsOpen(QV_HERE);
        if (nBufferNum == 0)
            throw CInvalidParameterError("The input parameter Invalid", QV_HERE);
        // bGrabbing is set at the very end of the start, so a handler running on the first frame
        // may still see it false; the thread test covers that moment.
        if (bGrabbing || __IsCaptureThread())
            throw CInvalidCallError("Can't set acqusition buffer number  when acqusition", QV_HERE);
        pDataStream->SetUserBufferNumber(nBufferNum);
    });
}

// The stream is opened first because Attach reads the handle and node map of the new opening.
// Callbacks dropped by __ReleaseStream are not registered again here.
void CQVStream::Reopen()
{
    const CLifecycleLock lock(csLifecycle, QV_HERE);
    pDataStream->DoOpenDataStream();
    objFeatureControl->Attach();
}

void CQVStream::ShutOutWaiters()
{
    const CLifecycleLock lock(csLifecycle, QV_HERE);
    CNativeNewBufferEvent& event = *pDataStream->GetNativeNewBufferEvent();
    // The barrier stands until the gate has been closed, which leaves no gap between the two for a
    // new waiter.
    const CWaitBarrier barrier(event);
    event.GetWaitGate().Close();
}

// Differs from Close in sending the camera nothing: neither AcquisitionStop nor the reset of its
// parameter lock. It does not test whether the stream is open.
void CQVStream::Release()
{
    const CLifecycleLock lock(csLifecycle, QV_HERE);
    __ReleaseStream(QV_HERE);
}

void CQVStream::__CheckIsOpen(const SourcePlace& place) const
{
    // An uninitialised library is reported before a closed stream.
    CQVFactory::GetInstance()->CheckInit(place);
    if (!pDataStream->IsOpen())
        throw CInvalidHandleError(kStreamClosed, place);
}

void CQVStream::__CheckRegisterCaptureCallback(const ICaptureCallbackHandler* pHandler, const SourcePlace& place) const
{
    __CheckIsOpen(place);
    if (pHandler == nullptr)
        throw CInvalidParameterError("NULL pointer dereferenced", place);
    __CheckNotStarted("Can't register capture callback after start capture", place);
}

void CQVStream::__CheckNotStarted(const char* refusal, const SourcePlace& place) const
{
    // The first frame can reach the handler before the start has returned.
    if (pDataStream->IsStarted() || __IsCaptureThread())
        throw CInvalidCallError(refusal, place);
}

void CQVStream::__CheckCanClose(const SourcePlace& place) const
{
    CQVFactory::GetInstance()->CheckInit(place);
    if (__IsCaptureThread())
        throw CInvalidCallError("Can't close stream in capture callback", place);
}

bool CQVStream::__IsCaptureThread() const
{
    return os::CurrentThreadId() == pDataStream->GetNewBufferThreadID();
}

void CQVStream::__StartGrab()
{
    // A second start succeeds without effect, and this is decided before the access mode is looked
    // at.
    if (bGrabbing)
        return;
    if (nAccessMode == QV_ACCESS_READONLY)
        throw CInvalidAccessError("Can't start acquisition on read-only mode", QV_HERE);

    // Set up before the parameters are read, so they are read under the camera's parameter lock.
    // Commit follows the successful start, and an exception before it leaves the lock uncommitted.
    CRemoteDeviceTLParamsLockedAgency parameterLock(pRemoteFeatureControl.get());
    const TLClass::CBufferInitInfo parameters = __ReadStartParameters();
    // The start may free the buffer that the image still shows.
    objImageData->DropBuffer();
    pDataStream->DoStartDataStreamAcqusition(&parameters);
    parameterLock.Commit();
    // Set last, so a failed start leaves the stream stopped and StartGrab can be tried again.
    bGrabbing = true;
}

TLClass::CBufferInitInfo CQVStream::__ReadStartParameters() const
{
    IFeatureControl& camera = *pRemoteFeatureControl;
    TLClass::CBufferInitInfo parameters;
    LogFailure([&] {
        // The test comes first, so a camera without the feature is not asked for its value and
        // counts as having chunk mode off.
        parameters.SetChunkModeActive(camera.HasFeature("ChunkModeActive") && camera.DoGetBool("ChunkModeActive"));
    });
    // Geometry and pixel format are passed on in chunk mode alone. PayloadSize is needed in both
    // modes, and a failure to read it ends the start.
    if (parameters.IsChunkModeActive())
    {
        parameters.SetWidth(camera.DoGetInt("Width"));
        parameters.SetHeight(camera.DoGetInt("Height"));
        parameters.SetPixelFormat(camera.DoGetEnum("PixelFormat"));
        parameters.SetOffsetX(camera.DoGetInt("OffsetX"));
        parameters.SetOffsetY(camera.DoGetInt("OffsetY"));
    }
    parameters.SetPayloadSize(camera.DoGetInt("PayloadSize"));
    return parameters;
}

// Does nothing when no grab is running. An exception from a step leaves bGrabbing true, so a
// further call goes through the steps again.
void CQVStream::__StopGrab()
{
    if (!bGrabbing)
        return;

    // Comes first so that GetImage callers are kept out before the capture thread and the
    // acquisition end.
    const CWaitBarrier barrier(*pDataStream->GetNativeNewBufferEvent());
    SetRemoteTLParamsLocked(*pRemoteFeatureControl, 0, QV_HERE);
    pDataStream->StopGetNewBuffer();
    pDataStream->DoStopDataStreamAcquisition();
    bGrabbing = false;
}

void CQVStream::__RegisterCaptureCallback(ICaptureCallbackHandler* pHandler, void* pUserParam)
{
    pDataStream->RegisterNewBufferCallback(CQVNewBufferCallback(pUserParam, pHandler, objImageData));
    // Set after the registration succeeded; if that throws, GetImage remains usable.
    bCaptureCallbackRegistered = true;
}

void CQVStream::__UnregisterCaptureCallback()
{
    pDataStream->UnregisterNewBufferCallback();
    bCaptureCallbackRegistered = false;
}

// Makes a new image for each call and copies the frame into it, so the result does not depend on
// the stream's buffer after the return.
QVSmartPtr<IImageData> CQVStream::__GetImage(uint32_t nTimeout)
{
    auto* image = new CImageData(IMAGE_BUFFER_COPY);
    const QVSmartPtr<IImageData> result(image);

    BUFFER_INFORMATION info;
    CBuffer* buffer = pDataStream->GetBuffer(&info, nTimeout);
    try
    {
        Show(info, *image);
    }
    catch (...)
    {
        // The buffer is on loan and must go back on failure too. With five buffers, five failed
        // frames would otherwise leave the stream none to fill.
        buffer->QueueBuffer();
        throw;
    }
    // The copy is finished by now; once queued, the buffer may be filled with another frame.
    buffer->QueueBuffer();
    return result;
}

void CQVStream::__CloseStream()
{
    if (!pDataStream->IsOpen())
        return;

    // __StopGrab raises its own barrier inside this one, so barriers have to nest. This outer one
    // lasts until the stream is released.
    const CWaitBarrier barrier(*pDataStream->GetNativeNewBufferEvent());
    // Sent even when this object is not grabbing. A camera that no longer answers should not keep
    // the stream from being closed, so the failure is logged.
    LogFailureAs("To AcquisitionStop command failed", QV_HERE,
                 [this] { pRemoteFeatureControl->DoSendCommand("AcquisitionStop"); });
    __StopGrab();
    __ReleaseStream(QV_HERE);
}

void CQVStream::__ReleaseStream(const SourcePlace& place)
{
    // Ends the capture thread before the callback and the image it uses are taken away.
    pDataStream->StopGetNewBuffer();
    LogFailureAs("__UnregisterCaptureCallback failed", place, [this] { __UnregisterCaptureCallback(); });
    // The feature control works on the handle and node map of this opening, so it is detached
    // before they go.
    LogFailureAs("UnregisterAllFeatureCallback failed", place, [this] { objFeatureControl->Detach(); });
    // The image may still show a stream buffer, which must not be referred to once the stream has
    // closed.
    objImageData->DropBuffer();
    pDataStream->DoCloseDataStream();
    // Release comes here without __StopGrab, so the flag has to be cleared for the next opening.
    bGrabbing = false;
}
