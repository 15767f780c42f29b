// How the event threads reach the layer above. They keep clones of these callbacks.
#pragma once

#include "common/UnCopyable.h"

#include <memory>

struct BUFFER_INFORMATION;

class IEventCallback : CUnCopyable
{
public:
    virtual ~IEventCallback() = default;
    /// A new object of the same class, which the caller owns.
    virtual IEventCallback* Clone() const = 0;
};

class INewBufferCallback : public IEventCallback
{
public:
    INewBufferCallback* Clone() const override = 0;
    /// The buffer belongs to the callback until it returns.
    virtual void DoOnNewBufferCallback(const BUFFER_INFORMATION* pBufferInfo) = 0;
};

class IDeviceOfflineCallback : public IEventCallback
{
public:
    IDeviceOfflineCallback* Clone() const override = 0;
    virtual void DoOnDeviceOfflineCallback() = 0;
};
