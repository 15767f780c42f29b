#pragma once

#include "TLClass/TLClassMain/Modules.h"
#include "src/ImageData.h"
#include "src/QVFeatureControl.h"

#include <quovar/IQVStream.h>

class CQVStream final : public IQVStream
{
public:
    /// Around a data stream that is open already.
    CQVStream(const boost::shared_ptr<IDataStream>& dataStream, uint32_t accessMode, const NodeMapPtr& cameraNodeMap);

    void StartGrab() override;
    void StopGrab() override;
    void RegisterCaptureCallback(ICaptureCallbackHandler* pHandler, void* pUserParam) override;
    void UnregisterCaptureCallback() override;
    QVSmartPtr<IImageData> GetImage(uint32_t nTimeout) override;
    QVSmartPtr<IQVFeatureControl> GetFeatureControl() override;
    void FlushQueue() override;
    void Close() override;
    void SetAcqusitionBufferNumber(uint64_t nBufferNum) override;

    /// Opens the closed data stream again, and moves the feature control to its new node map.
    void Reopen();
    /// The first step of the device's close: wakes the threads in GetImage and lets no new one wait.
    void ShutOutWaiters();
    /// The last step of the device's close: closes what Close has left open because the camera did not answer.
    void Release();

private:
    template <class Change>
    void __ChangeState(const SourcePlace& place, Change change);

    void __CheckIsOpen(const SourcePlace& place) const;
    void __CheckRegisterCaptureCallback(const ICaptureCallbackHandler* pHandler, const SourcePlace& place) const;
    void __CheckNotStarted(const char* refusal, const SourcePlace& place) const;
    void __CheckCanClose(const SourcePlace& place) const;
    bool __IsCaptureThread() const;

    void __StartGrab();
    TLClass::CBufferInitInfo __ReadStartParameters() const;
    void __StopGrab();
    void __RegisterCaptureCallback(ICaptureCallbackHandler* pHandler, void* pUserParam);
    void __UnregisterCaptureCallback();
    QVSmartPtr<IImageData> __GetImage(uint32_t nTimeout);
    void __CloseStream();
    void __ReleaseStream(const SourcePlace& place);

    const boost::shared_ptr<IDataStream> pDataStream;
    const uint32_t nAccessMode;
    const std::unique_ptr<IFeatureControl> pRemoteFeatureControl;
    QVSmartPtr<CQVFeatureControl> objFeatureControl;
    QVSmartPtr<CImageData> objImageData; // shows every buffer to the capture handler

    // Orders the changes of state, which alone write the two flags. A stop holds it while it waits for the capture
    // handler, so each operation answers that handler before it takes the lock.
    os::CCriticalSection csLifecycle;
    std::atomic<bool> bGrabbing{false};
    std::atomic<bool> bCaptureCallbackRegistered{false};
};
