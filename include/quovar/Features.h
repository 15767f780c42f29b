/// \file
/// The seven types of feature that IQVFeatureControl hands out.
///
/// Every operation may be called from any thread, handlers included. A read may be answered from the node map's cache,
/// and returns a copy. A write runs the feature handlers that it fires on the calling thread before it returns.
///
/// Every operation throws QV_STATUS_NOT_INIT_API after IQVFactory::Uninit, QV_STATUS_INVALID_HANDLE while the feature's
/// device or stream is closed, QV_STATUS_INVALID_ACCESS when the feature cannot be read or written now, and
/// QV_STATUS_ERROR for other failures. SetValue and SetBuffer also throw QV_STATUS_OUT_OF_RANGE and
/// QV_STATUS_INVALID_PARAMETER for a value that the feature refuses.
///
/// A feature may be held longer than its control, stream and device. That of a stream works again when the stream is
/// opened again; that of a closed device stays closed, also when the camera is opened anew.
#pragma once

#include "Export.h"
#include "QVSmartPtr.h"
#include "qvstring.h"
#include "qvstring_vector.h"

#include <cstdint>

/// A whole number, such as "Width". Its limits can depend on other features.
class QUOVAR_API IIntFeature
{
public:
    QUOVAR_INTERFACE(IIntFeature);

    /// The smallest value that may be set now.
    virtual int64_t GetMin() = 0;
    /// The largest value that may be set now.
    virtual int64_t GetMax() = 0;
    /// The step between valid values, counted from the minimum.
    virtual int64_t GetInc() = 0;
    /// Reads the value.
    virtual int64_t GetValue() = 0;
    /// Writes the value, which must lie within the limits and on a step.
    virtual void SetValue(int64_t value) = 0;
};

/// A real number, such as "ExposureTime". Its limits can depend on other features.
class QUOVAR_API IFloatFeature
{
public:
    QUOVAR_INTERFACE(IFloatFeature);

    /// The smallest value that may be set now.
    virtual double GetMin() = 0;
    /// The largest value that may be set now.
    virtual double GetMax() = 0;
    /// Whether valid values are a constant step apart.
    virtual bool HasInc() = 0;
    /// That step, or 0.0 when there is none. A float that rests on a whole number of the camera's takes that number's
    /// step.
    virtual double GetInc() = 0;
    /// The unit, or the empty text when there is none.
    virtual Orvesta::qvstring GetUnit() = 0;
    /// Reads the value.
    virtual double GetValue() = 0;
    /// Writes the value, which must lie within the limits. A value that the camera cannot hold, to the float's own
    /// precision and step, throws QV_STATUS_OUT_OF_RANGE rather than being stored as another.
    virtual void SetValue(double value) = 0;
};

/// A choice among named entries, such as "PixelFormat".
class QUOVAR_API IEnumFeature
{
public:
    QUOVAR_INTERFACE(IEnumFeature);

    /// The symbolic names of the entries that are available now, in the description's order.
    virtual Orvesta::qvstring_vector GetEnumEntryList() = 0;
    /// The symbolic name of the current entry. Throws QV_STATUS_ERROR when the value belongs to no entry.
    virtual Orvesta::qvstring GetValue() = 0;
    /// Selects the entry of that symbolic name.
    virtual void SetValue(const Orvesta::qvstring& name) = 0;
};

/// A switch, such as "ReverseX".
class QUOVAR_API IBoolFeature
{
public:
    QUOVAR_INTERFACE(IBoolFeature);

    /// Reads the value: true where the camera holds the switch's on-value, false for any other.
    virtual bool GetValue() = 0;
    /// Writes the value.
    virtual void SetValue(bool value) = 0;
};

/// A text, such as "DeviceUserID".
class QUOVAR_API IStringFeature
{
public:
    QUOVAR_INTERFACE(IStringFeature);

    /// Reads the text.
    virtual Orvesta::qvstring GetValue() = 0;
    /// Writes the text up to its first NUL.
    virtual void SetValue(const Orvesta::qvstring& value) = 0;
    /// The length in bytes of the longest text that the feature holds.
    virtual int64_t GetStringMaxLength() = 0;
};

/// An action, such as "AcquisitionStart".
class QUOVAR_API ICommandFeature
{
public:
    QUOVAR_INTERFACE(ICommandFeature);

    /// Sends the command, and does not wait for the camera to complete it.
    virtual void Execute() = 0;
};

/// A block of bytes, such as a look-up table. It is transferred whole: a null buffer, or a length other than
/// GetLength(), throws QV_STATUS_INVALID_PARAMETER.
class QUOVAR_API IRegisterFeature
{
public:
    QUOVAR_INTERFACE(IRegisterFeature);

    /// The register's length in bytes.
    virtual int64_t GetLength() = 0;
    /// Reads the register into the buffer.
    virtual void GetBuffer(uint8_t* buffer, int64_t length) = 0;
    /// Writes the buffer to the register.
    virtual void SetBuffer(const uint8_t* buffer, int64_t length) = 0;
};
