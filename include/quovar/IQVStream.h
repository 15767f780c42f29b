#pragma once

#include "Export.h"
#include "IImageData.h"
#include "IQVFeatureControl.h"
#include "QVSmartPtr.h"

#include <cstdint>

/// Implemented by the application to receive frames without a copy. The library never deletes a handler, which must
/// live until it is unregistered or replaced, or the Close of its stream or device has returned.
class QUOVAR_API ICaptureCallbackHandler
{
public:
    QUOVAR_INTERFACE(ICaptureCallbackHandler);

    /// Runs on the stream's capture thread, for one frame at a time. StopGrab and the Close of the stream and of its
    /// device throw QV_STATUS_INVALID_CALL there. An exception that leaves the handler is logged and dropped.
    ///
    /// The image is the same object for every frame and points into the acquisition buffer, so its pixels and
    /// conversion results are valid only during the call. If it is kept until that buffer is freed, its GetBuffer is
    /// null and its conversions throw QV_STATUS_ERROR.
    virtual void OnCaptureCallback(QVSmartPtr<IImageData>& image, void* userParam) = 0;
};

/// One data stream of an opened camera. Frames come either to a capture handler or from GetImage.
///
/// Every operation may be called from any thread. It throws QV_STATUS_NOT_INIT_API after IQVFactory::Uninit and, Close
/// apart, QV_STATUS_INVALID_HANDLE while the stream is closed. IFeatureCallbackHandler says which operations a feature
/// handler may call. Releasing the stream does not close it.
class QUOVAR_API IQVStream
{
public:
    QUOVAR_INTERFACE(IQVStream);

    /// Locks the camera's transport parameters, allocates buffers of its "PayloadSize" and starts receiving; does
    /// nothing while grabbing. The camera sends no frame until the application executes its "AcquisitionStart". Throws
    /// QV_STATUS_INVALID_ACCESS when the device was opened read-only.
    virtual void StartGrab() = 0;
    /// Unlocks the camera's transport parameters, waits for a running capture handler, wakes the threads that wait in
    /// GetImage and takes the buffers back; does nothing unless grabbing. It does not send "AcquisitionStop".
    /// Throws QV_STATUS_INVALID_CALL in the capture handler and QV_STATUS_OFFLINE on a lost camera, and is still
    /// grabbing after either. IQVDevice::Close is the way to let go of a lost camera. When the producer refuses to
    /// stop, the stop still succeeds, and the next StartGrab or Close asks the producer again first.
    virtual void StopGrab() = 0;

    /// Has frames delivered to the handler from the next StartGrab on, in place of any earlier handler.
    /// Throws QV_STATUS_INVALID_PARAMETER for a null handler and QV_STATUS_INVALID_CALL while grabbing.
    virtual void RegisterCaptureCallback(ICaptureCallbackHandler* handler, void* userParam) = 0;
    /// Removes the handler, if there is one. Throws QV_STATUS_INVALID_CALL while grabbing.
    virtual void UnregisterCaptureCallback() = 0;

    /// Waits for the next frame and returns a copy of it, which is valid for as long as it is held.
    /// Throws QV_STATUS_TIMEOUT when none came in time, QV_STATUS_INVALID_CALL while a capture handler is registered,
    /// and the GenTL abort status -1012 when StopGrab or a Close on another thread ends the wait.
    virtual QVSmartPtr<IImageData> GetImage(uint32_t timeoutMs) = 0;

    /// The stream's own features, the same object at every call.
    virtual QVSmartPtr<IQVFeatureControl> GetFeatureControl() = 0;
    /// Drops the frames that were received and not yet delivered, and gives their buffers back to the producer.
    /// That includes the buffer of a frame that is being delivered just then, which the next frame may overwrite.
    /// Throws QV_STATUS_INVALID_HANDLE also when a Close on another thread overtakes it.
    virtual void FlushQueue() = 0;

    /// Sends "AcquisitionStop" to the camera, stops as StopGrab does, unregisters the capture handler and the stream's
    /// feature handlers, and closes the stream; does nothing when it is closed. IQVDevice::OpenStream opens it again.
    /// Throws QV_STATUS_INVALID_CALL in the capture handler, and QV_STATUS_OFFLINE while grabbing on a lost camera; the
    /// stream is still open after either. When the producer refuses to close its stream, the close still succeeds, and
    /// the next OpenStream of it asks the producer again first.
    virtual void Close() = 0;

    /// Sets the number of buffers for the following starts, which the library chooses otherwise.
    /// Throws QV_STATUS_INVALID_PARAMETER for 0 and QV_STATUS_INVALID_CALL while grabbing.
    virtual void SetAcqusitionBufferNumber(uint64_t bufferCount) = 0;
};
