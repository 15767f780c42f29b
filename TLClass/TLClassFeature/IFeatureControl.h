#pragma once

#include "platform/genapi/GenApi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct INT_FEATURE_RANGE
{
    int64_t minimum = 0;
    int64_t maximum = 0;
    int64_t increment = 0;
};

struct FLOAT_FEATURE_RANGE
{
    double minimum = 0;
    double maximum = 0;
    double increment = 0; ///< 0 when the feature has none.
    std::string unit;
    bool hasIncrement = false;
};

struct ENUM_ENTRY_DESCRIPTION
{
    int64_t value = 0;
    std::string symbolic;
};

class IFeatureCallback
{
public:
    virtual ~IFeatureCallback() = default;
    /// Runs on the thread that changed the node, inside the node map's lock.
    virtual void DoOnFeatureCallback(GenApi::INode* node) = 0;
    virtual std::unique_ptr<IFeatureCallback> Clone() const = 0;
};

/// The features of one node map by name. A name without a node gives CNotImplementedError, except from HasFeature and
/// IsImplemented, and the typed operations turn GenICam exceptions into internal errors.
class IFeatureControl
{
public:
    class IFeatureCallbackHandle
    {
    public:
        virtual ~IFeatureCallbackHandle() = default;
    };

    virtual ~IFeatureControl() = default;

    virtual std::string GetDisplayName(const std::string& name) = 0;
    virtual bool HasFeature(const std::string& name) = 0;
    virtual bool IsImplemented(const std::string& name) = 0;
    virtual bool IsReadable(const std::string& name) = 0;
    virtual bool IsWritable(const std::string& name) = 0;

    virtual INT_FEATURE_RANGE DoGetIntRange(const std::string& name) = 0;
    virtual int64_t DoGetInt(const std::string& name) = 0;
    virtual void DoSetInt(const std::string& name, int64_t value) = 0;

    virtual FLOAT_FEATURE_RANGE DoGetFloatRange(const std::string& name) = 0;
    virtual double DoGetFloat(const std::string& name) = 0;
    virtual void DoSetFloat(const std::string& name, double value) = 0;

    /// These two leave out the entries that are not available; the second appends to the vector.
    virtual uint32_t DoGetEnumEntryNums(const std::string& name) = 0;
    virtual void DoGetEnumDescription(const std::string& name, std::vector<ENUM_ENTRY_DESCRIPTION>& entries) = 0;
    virtual int64_t DoGetEnum(const std::string& name) = 0;
    virtual void DoSetEnum(const std::string& name, int64_t value) = 0;
    virtual int64_t DoGetEnumEntryValue(const std::string& name, const std::string& symbolic) = 0;

    virtual bool DoGetBool(const std::string& name) = 0;
    virtual void DoSetBool(const std::string& name, bool value) = 0;

    virtual int64_t DoGetMaxStringLength(const std::string& name) = 0;
    virtual std::string DoGetString(const std::string& name) = 0;
    virtual void DoSetString(const std::string& name, const std::string& value) = 0;

    virtual int64_t DoGetBufferLength(const std::string& name) = 0;
    /// Reads the whole register into a buffer of at least its length.
    virtual void DoGetBuffer(const std::string& name, int64_t size, uint8_t* buffer) = 0;
    virtual void DoSetBuffer(const std::string& name, int64_t size, const uint8_t* buffer) = 0;

    virtual void DoSendCommand(const std::string& name) = 0;

    /// Registers a clone of the callback. A callback may unregister itself or another one while it runs.
    virtual IFeatureCallbackHandle* RegisterFeatureCallback(const std::string& name,
                                                            const IFeatureCallback* callback) = 0;
    /// Ignores a handle that is not registered here.
    virtual void UnregisterFeatureCallback(IFeatureCallbackHandle* handle) = 0;
    /// Only logs a failure.
    virtual void UnregisterAllFeatureCallback() = 0;
};
