#pragma once

#include "Export.h"
#include "Features.h"
#include "QVSmartPtr.h"
#include "qvstring.h"
#include "qvstring_vector.h"

#include <cstddef>
#include <cstdint>

/// Which of the seven feature interfaces a feature has.
enum QV_FEATURE_TYPE_LIST : uint32_t
{
    QV_FEATURE_TYPE_INTEGER = 0x10000000,
    QV_FEATURE_TYPE_FLOAT = 0x20000000,
    QV_FEATURE_TYPE_ENUMERATION = 0x30000000,
    QV_FEATURE_TYPE_BOOLEAN = 0x40000000,
    QV_FEATURE_TYPE_STRING = 0x50000000,
    QV_FEATURE_TYPE_REGISTER = 0x60000000,
    QV_FEATURE_TYPE_COMMAND = 0x70000000,
};

/// Implemented by the application to learn that a feature may have changed. The library never deletes a handler, which
/// must live until it is unregistered or the Close of its device or stream has returned.
///
/// A handler may read and write features. It holds up other threads' access to the same control while it runs. What
/// else it may do depends on what fired it; a refused call throws QV_STATUS_INVALID_CALL:
/// - A camera event: it runs on the device's event thread, and can neither close the device nor register or unregister
///   on the camera's control.
/// - The application's own write: it runs on the writing thread, and may also call StopGrab and both Close.
/// - A write made by IQVDevice::OpenStream, StartGrab, StopGrab, the registration of a capture handler or either Close:
///   it runs inside that operation, and can call none of these, nor Uninit, nor change the device's offline handlers.
///
/// While a handler is inside one of those operations, one of IQVFactory or the registration of an offline handler, it
/// lets go of its control. Other threads' calls go ahead then, so unregistering it or closing does not wait for it.
class QUOVAR_API IFeatureCallbackHandler
{
public:
    QUOVAR_INTERFACE(IFeatureCallbackHandler);

    /// Receives the name and the parameter given at registration; the name is valid during the call. An exception that
    /// leaves the handler is logged and dropped.
    virtual void OnFeatureCallback(const Orvesta::qvstring& featureName, void* userParam) = 0;
};

/// The features of a camera, of the producer's device module or of a stream, by their case-sensitive names.
///
/// Every operation may be called from any thread. It throws QV_STATUS_NOT_INIT_API after IQVFactory::Uninit and
/// QV_STATUS_INVALID_HANDLE while the control's device or stream is closed. One that takes a name, IsImplemented apart,
/// throws QV_STATUS_NOT_IMPLEMENTED when the description has no such name.
///
/// A stream's control works again when the stream is opened again; the controls of a closed device stay closed.
class QUOVAR_API IQVFeatureControl
{
public:
    QUOVAR_INTERFACE(IQVFeatureControl);

    /// Appends the names of the visible features, depth first from the category "Root"; a feature in two categories
    /// comes twice. Throws QV_STATUS_ERROR when there is no category "Root".
    virtual void GetFeatureNameList(Orvesta::qvstring_vector& names) = 0;
    /// The feature's type. Throws QV_STATUS_ERROR for a name that is no feature, such as a category's.
    virtual QV_FEATURE_TYPE_LIST GetFeatureType(const Orvesta::qvstring& name) = 0;
    /// Whether the feature exists, even if it is not available now.
    virtual bool IsImplemented(const Orvesta::qvstring& name) = 0;
    /// Whether the feature can be read now.
    virtual bool IsReadable(const Orvesta::qvstring& name) = 0;
    /// Whether the feature can be written now.
    virtual bool IsWritable(const Orvesta::qvstring& name) = 0;

    /// Reads from the module's port, past the features. *size is the number of bytes wanted, and on return of those
    /// read. A refusal throws the producer's status.
    virtual void ReadPort(uint64_t address, void* buffer, std::size_t* size) = 0;
    /// Writes to the module's port, as ReadPort reads. Cached feature values do not follow, and no handler is fired.
    virtual void WritePort(uint64_t address, const void* buffer, std::size_t* size) = 0;

    /// \name The feature of that name, the same object at every call.
    /// Each throws QV_STATUS_ERROR_TYPE for a feature of another type, and QV_STATUS_ERROR as GetFeatureType does.
    /// \{
    virtual QVSmartPtr<IIntFeature> GetIntFeature(const Orvesta::qvstring& name) = 0;
    virtual QVSmartPtr<IFloatFeature> GetFloatFeature(const Orvesta::qvstring& name) = 0;
    virtual QVSmartPtr<IEnumFeature> GetEnumFeature(const Orvesta::qvstring& name) = 0;
    virtual QVSmartPtr<IBoolFeature> GetBoolFeature(const Orvesta::qvstring& name) = 0;
    virtual QVSmartPtr<IStringFeature> GetStringFeature(const Orvesta::qvstring& name) = 0;
    virtual QVSmartPtr<ICommandFeature> GetCommandFeature(const Orvesta::qvstring& name) = 0;
    virtual QVSmartPtr<IRegisterFeature> GetRegisterFeature(const Orvesta::qvstring& name) = 0;
    /// \}

    /// Has the handler called whenever the feature may have changed. On a device's controls, a feature under the
    /// category "EventControl" also starts the delivery of camera events, which runs until the device is closed.
    /// Returns a handle that is valid until it is unregistered or the device or stream is closed.
    /// Throws QV_STATUS_INVALID_PARAMETER for a null handler, and QV_STATUS_INVALID_CALL on the camera's control when
    /// called on the device's event thread.
    virtual void* RegisterFeatureCallback(const Orvesta::qvstring& name, IFeatureCallbackHandler* handler,
                                          void* userParam) = 0;
    /// Ends a registration; a handle that this control does not know is ignored. Throws QV_STATUS_INVALID_PARAMETER for
    /// a null handle, and QV_STATUS_INVALID_CALL as RegisterFeatureCallback does.
    virtual void UnregisterFeatureCallback(void* handle) = 0;
};
