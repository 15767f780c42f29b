// The interfaces of nodes. A node is reached as one of them by dynamic_cast from INode*, and lives as long as its map.
//
// Every operation may be called on any thread; it takes the map's lock. Failures are GenICam exceptions, except that
// whatever the device's port throws passes through unchanged. Reading needs a readable node and writing a writable
// one (AccessException). `Verify` adds the checks of range and of an integer's increment (OutOfRangeException) and of
// the error that the device reports for the node (RuntimeException); `IgnoreCache` reads every register from the
// device.
//
// A verified write is checked by every node on the value's way: each has to be writable, and the value that reaches it
// has to lie in its range and on its increment, the copies of a pValueCopy too, before any of them is written; then
// each asks for the error that the device reports. What reaches a converter's target is what its formula makes of the
// value. What a register then reads back is the device's business, as its description states it, so a write never
// fails because it would read back as another value. A float that reaches an integer takes the nearest whole number,
// which the integer then checks like any other; no value is moved onto the integer's steps. A float over an integer
// reports the integer's increment as its own; an Integer, an Enumeration or a Boolean over a float reads the nearest
// whole number. An integer that a converter or a formula calculates from a fraction drops the fraction. The range of an
// integer holds only whole numbers that can be written, so its ends move inwards to whole numbers and its maximum down
// to the last step.
#pragma once

#include "platform/genapi/Exceptions.h"
#include "platform/genapi/Lock.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace GenApi
{
enum EAccessMode
{
    NI, ///< Not implemented.
    NA, ///< Not available at present.
    WO,
    RO,
    RW
};

enum EVisibility
{
    Beginner,
    Expert,
    Guru,
    Invisible
};

enum EInterfaceType
{
    intfIValue,
    intfIBase,
    intfIInteger,
    intfIBoolean,
    intfICommand,
    intfIFloat,
    intfIString,
    intfIRegister,
    intfICategory,
    intfIEnumeration,
    intfIEnumEntry,
    intfIPort
};

enum ECallbackType
{
    cbPostInsideLock = 1 ///< After the change is complete, while the map's lock is still held.
};

constexpr bool IsReadable(EAccessMode mode)
{
    return mode == RO || mode == RW;
}

constexpr bool IsWritable(EAccessMode mode)
{
    return mode == WO || mode == RW;
}

constexpr bool IsAvailable(EAccessMode mode)
{
    return mode != NI && mode != NA;
}

struct INode;
struct IValue;
using node_vector = std::vector<INode*>;
using NodeList_t = node_vector;
using FeatureList_t = std::vector<IValue*>;

/// Names one registered callback; never 0.
using CallbackHandleType = std::intptr_t;

struct IBase
{
    virtual ~IBase() = default;
    virtual EAccessMode GetAccessMode() const = 0;
};

/// The registers of a device.
struct IPort : virtual IBase
{
    virtual void Read(void* pBuffer, int64_t Address, int64_t Length) = 0;
    virtual void Write(const void* pBuffer, int64_t Address, int64_t Length) = 0;
};

struct INode : virtual IBase
{
    virtual GenICam::gcstring GetName() const = 0;
    /// The name where the description gives no other.
    virtual GenICam::gcstring GetDisplayName() const = 0;
    virtual EVisibility GetVisibility() const = 0;
    virtual EInterfaceType GetPrincipalInterfaceType() const = 0;

    /// Replaces the list by the categories that hold this node and the nodes that are computed from it, in the map's
    /// order. Parents never form a cycle, but very many paths may lead to one ancestor: a walk notes where it has been.
    virtual void GetParents(NodeList_t& Parents) const = 0;

    /// Has `callback` called once for each write or event that may have changed this node, on the thread that caused
    /// it. A callback may use the map freely, suspend its lock, and deregister itself or any other callback.
    virtual CallbackHandleType RegisterCallback(std::function<void(INode*)> callback,
                                                ECallbackType type = cbPostInsideLock) = 0;
};

/// Ends a registration: once, and while its map lives. The callback is not called again; if it is running, it is
/// destroyed when it returns.
void Deregister(CallbackHandleType handle);

struct IValue : virtual IBase
{
    virtual INode* GetNode() = 0;
    /// A text that FromString() turns back into exactly this value, whatever the locale.
    virtual GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) = 0;
};

struct IInteger : virtual IValue
{
    virtual int64_t GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual void SetValue(int64_t Value, bool Verify = true) = 0;
    virtual int64_t GetMin() = 0;
    virtual int64_t GetMax() = 0;
    virtual int64_t GetInc() = 0;
};

struct IFloat : virtual IValue
{
    virtual double GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual void SetValue(double Value, bool Verify = true) = 0;
    virtual double GetMin() = 0;
    virtual double GetMax() = 0;
    virtual bool HasInc() = 0;
    /// Throws RuntimeException unless HasInc().
    virtual double GetInc() = 0;
    virtual GenICam::gcstring GetUnit() const = 0;
};

struct IEnumEntry : virtual IValue
{
    virtual int64_t GetValue() = 0;
    virtual GenICam::gcstring GetSymbolic() const = 0;
};

struct IEnumeration : virtual IValue
{
    virtual int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) = 0;
    /// Throws InvalidArgumentException for a value of no entry, and AccessException for an unavailable entry.
    virtual void SetIntValue(int64_t Value, bool Verify = true) = 0;
    /// Replaces the list by all entries, available or not, in the description's order.
    virtual void GetEntries(NodeList_t& Entries) = 0;
    /// Null for an unknown name.
    virtual IEnumEntry* GetEntryByName(const GenICam::gcstring& Symbolic) = 0;
    /// Null when the device holds a value of no entry.
    virtual IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) = 0;
};

struct IBoolean : virtual IValue
{
    /// True for the OnValue only. With `Verify`, a value that is neither OnValue nor OffValue throws
    /// OutOfRangeException.
    virtual bool GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual void SetValue(bool Value, bool Verify = true) = 0;
};

struct IString : virtual IValue
{
    virtual GenICam::gcstring GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual void SetValue(const GenICam::gcstring& Value, bool Verify = true) = 0;
    virtual int64_t GetMaxLength() = 0;
};

/// Get() and Set() throw OutOfRangeException unless `Length` is the register's length.
struct IRegister : virtual IValue
{
    virtual int64_t GetLength() = 0;
    virtual void Get(uint8_t* pBuffer, int64_t Length, bool Verify = false, bool IgnoreCache = false) = 0;
    virtual void Set(const uint8_t* pBuffer, int64_t Length, bool Verify = true) = 0;
};

struct ICommand : virtual IValue
{
    virtual void Execute(bool Verify = true) = 0;
};

struct ICategory : virtual IValue
{
    /// Replaces the list by the category's members, in the description's order.
    virtual void GetFeatures(FeatureList_t& Features) const = 0;
};

struct INodeMap
{
    virtual ~INodeMap() = default;
    /// Null for an unknown name.
    virtual INode* GetNode(const GenICam::gcstring& Name) const = 0;
    /// Replaces the list by all nodes, in the description's order.
    virtual void GetNodes(NodeList_t& Nodes) const = 0;
    virtual CLock& GetLock() const = 0;
};
} // namespace GenApi
