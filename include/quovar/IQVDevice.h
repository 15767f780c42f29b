#pragma once

#include "Export.h"
#include "IImageProcessConfig.h"
#include "IQVFeatureControl.h"
#include "IQVStream.h"
#include "QVDeviceInfo.h"
#include "QVSmartPtr.h"
#include "qvstring.h"

#include <cstdint>

/// Implemented by the application to learn that a camera is lost. The library never deletes a handler, which must live
/// until it is unregistered or its device's Close has returned.
class QUOVAR_API IDeviceOfflineCallbackHandler
{
public:
    QUOVAR_INTERFACE(IDeviceOfflineCallbackHandler);

    /// Runs at most once, on the device's offline thread. Closing the device and changing its offline handlers throw
    /// QV_STATUS_INVALID_CALL there: tell another thread to close it. An exception that leaves the handler is logged
    /// and dropped.
    virtual void OnDeviceOfflineCallback(void* userParam) = 0;
};

/// An opened camera. It stays open until Close or IQVFactory::Uninit, also when the application releases it.
///
/// Every operation may be called from any thread. Close apart, it throws QV_STATUS_NOT_INIT_API after
/// IQVFactory::Uninit and QV_STATUS_INVALID_HANDLE after Close, also when a Close on another thread overtakes it while
/// it runs. A closed device stays closed: opening the camera again gives a new object. IFeatureCallbackHandler says
/// which operations a feature handler may call.
class QUOVAR_API IQVDevice
{
public:
    QUOVAR_INTERFACE(IQVDevice);

    /// Refreshes the user-defined name from the camera's "DeviceUserID", where that is readable, and returns the
    /// device's information. The reference is valid as long as this object; a copy of the information is independent of
    /// it.
    virtual CQVDeviceInfo& GetDeviceInfo() = 0;
    /// The number of data streams that the camera has.
    virtual uint32_t GetStreamCount() = 0;
    /// Opens the stream of that index, counted from 0. A stream that was closed comes back as the same object. A stream
    /// whose ID the producer could not tell when the camera was opened is asked for it again here. Throws
    /// QV_STATUS_OUT_OF_RANGE for an index that the camera lacks, QV_STATUS_ERROR when it has no stream at all, and
    /// QV_STATUS_INVALID_ACCESS when the stream is open.
    virtual QVSmartPtr<IQVStream> OpenStream(uint32_t index) = 0;
    /// The features of the producer's device module, the same object at every call.
    virtual QVSmartPtr<IQVFeatureControl> GetFeatureControl() = 0;
    /// The features of the camera itself, the same object at every call.
    virtual QVSmartPtr<IQVFeatureControl> GetRemoteFeatureControl() = 0;

    /// Drops the camera events that wait for delivery.
    virtual void FlushEvent() = 0;
    /// The number of camera events that wait for delivery; 0 until a feature handler has started the delivery.
    virtual uint32_t GetEventNumInQueue() = 0;

    /// Has the handler called when the camera is lost. Returns a handle that is valid until it is unregistered or the
    /// device is closed. Throws QV_STATUS_INVALID_PARAMETER for a null handler and QV_STATUS_INVALID_CALL in an offline
    /// handler and in a feature handler that a start, stop, open or close fired. The notice needs a producer that
    /// signals a lost device with GenTL event 1000, which is not standard GenTL. A producer that does not implement the
    /// event has the handler registered but never called; one that refuses it otherwise makes this throw its status.
    /// Without the notice a lost camera shows up as the producer's own failures rather than QV_STATUS_OFFLINE, and
    /// Close still ends it.
    virtual void* RegisterDeviceOfflineCallback(IDeviceOfflineCallbackHandler* handler, void* userParam) = 0;
    /// Ends a registration; a handle that this device does not know is ignored. Throws QV_STATUS_INVALID_PARAMETER for
    /// a null handle and QV_STATUS_INVALID_CALL where RegisterDeviceOfflineCallback does.
    virtual void UnregisterDeviceOfflineCallback(void* handle) = 0;

    /// Saves the streamable features of the camera, the device module and the first stream to a text file; a camera
    /// whose description marks none gives a section without features, whose import changes nothing. The path is in
    /// the ANSI code page on Windows and in UTF-8 elsewhere. The text goes to a new file beside an existing one, which
    /// it then replaces, so that a failure leaves the existing file as it was. Where the folder allows no new file (or,
    /// outside Windows, lets only a file's owner replace it), an existing file that may be written is written over in
    /// place; a failure may then cut it short.
    /// Throws QV_STATUS_INVALID_PARAMETER for an empty path, QV_STATUS_INVALID_CALL unless every stream of the camera
    /// is open and none is grabbing, and QV_STATUS_ERROR when the file cannot be written.
    virtual void ExportConfigFile(const Orvesta::qvstring& path) = 0;
    /// Applies a file that ExportConfigFile wrote, under the same conditions. Throws QV_STATUS_ERROR when the file
    /// cannot be read, or with the texts of all refusals when features refuse their values; the others then stay
    /// applied.
    virtual void ImportConfigFile(const Orvesta::qvstring& path) = 0;

    /// Unregisters all handlers, closes the streams as IQVStream::Close does and closes the camera; does nothing when
    /// this object is closed. It succeeds on a lost camera too, and is the way to let go of one. Throws
    /// QV_STATUS_INVALID_CALL, with nothing changed, in the device's capture, camera-event and offline handlers. When
    /// the producer refuses to close the camera, the close still succeeds, and the next opening of the camera asks the
    /// producer again first.
    virtual void Close() = 0;

    /// Makes new settings for processing this camera's images, which are valid for as long as they are held.
    virtual QVSmartPtr<IImageProcessConfig> CreateImageProcessConfig() = 0;

    /// ExportConfigFile with a wide path. A null path throws QV_STATUS_INVALID_PARAMETER, an empty one QV_STATUS_ERROR.
    virtual void ExportConfigFileW(const wchar_t* path) = 0;
    /// ImportConfigFile with a wide path. A null path throws QV_STATUS_INVALID_PARAMETER, an empty one QV_STATUS_ERROR.
    virtual void ImportConfigFileW(const wchar_t* path) = 0;
};
