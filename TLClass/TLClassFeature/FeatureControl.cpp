#include "TLClass/TLClassFeature/FeatureControl.h"

#include "common/GenICamErrors.h"
#include "common/LogWriter.h"
#include "common/Text.h"

#include <algorithm>

using namespace GenApi;

namespace
{

[[noreturn]] void ThrowNotImplemented(const std::string& name, const SourcePlace& place)
{
    throw CNotImplementedError(FormatString("The feature \"%s\" is not implemented", name.c_str()), place);
}

void CheckBuffer(const uint8_t* buffer, const SourcePlace& place)
{
    if (buffer == nullptr)
        throw CInvalidParameterError("pBuffer can't be NULL", place);
}

} // namespace

std::vector<IEnumEntry*> GetAvailableEntries(IEnumeration& enumeration)
{
    node_vector nodes;
    enumeration.GetEntries(nodes);

    std::vector<IEnumEntry*> entries;
    for (INode* node : nodes)
    {
        auto* entry = dynamic_cast<IEnumEntry*>(node);
        if (entry != nullptr && IsAvailable(entry->GetAccessMode()))
            entries.push_back(entry);
    }
    return entries;
}

/// One registration, for as long as it lives. The node map owns the clone, and keeps it while it runs.
class CFeatureControl::CFeatureCallbackHandle : public IFeatureCallbackHandle, CUnCopyable
{
public:
    CFeatureCallbackHandle(INode& node, const std::shared_ptr<IFeatureCallback>& clone)
        : m_handle(
              node.RegisterCallback([clone](INode* fired) { clone->DoOnFeatureCallback(fired); }, cbPostInsideLock))
    {
    }

    ~CFeatureCallbackHandle() override
    {
        LogFailure([this] { TakeDown(); });
    }

    /// Throws what the node map throws, and then the callback is still registered.
    void TakeDown()
    {
        if (m_isRegistered)
            Deregister(m_handle);
        m_isRegistered = false;
    }

private:
    CallbackHandleType m_handle;
    bool m_isRegistered = true;
};

CFeatureControl::CFeatureControl(NodeMapPtr nodeMap) : m_nodeMap(std::move(nodeMap)) {}

CFeatureControl::~CFeatureControl()
{
    // Nobody else can reach the list now, and the last owner may be a thread that must not wait for the node map.
    if (!m_callbacks.empty())
        UnregisterAllFeatureCallback();
}

INode* CFeatureControl::__GetGenAPINode(const std::string& name) const
{
    INode* node = m_nodeMap->_GetNode(name);
    if (node == nullptr)
        ThrowNotImplemented(name, QV_HERE);
    return node;
}

template <class T>
T* CFeatureControl::__GetNodeHandle(const std::string& name) const
{
    INode* node = __GetGenAPINode(name);
    if (node->GetAccessMode() == NI)
        ThrowNotImplemented(name, QV_HERE);

    auto* typed = dynamic_cast<T*>(node);
    if (typed == nullptr)
        throw CUnexpectedError("Dynamic_cast failed", QV_HERE);
    return typed;
}

std::string CFeatureControl::GetDisplayName(const std::string& name)
{
    return __GetGenAPINode(name)->GetDisplayName();
}

bool CFeatureControl::HasFeature(const std::string& name)
{
    return m_nodeMap->_GetNode(name) != nullptr;
}

bool CFeatureControl::IsImplemented(const std::string& name)
{
    const INode* node = m_nodeMap->_GetNode(name);
    return node != nullptr && node->GetAccessMode() != NI;
}

bool CFeatureControl::IsReadable(const std::string& name)
{
    return GenApi::IsReadable(__GetGenAPINode(name)->GetAccessMode());
}

bool CFeatureControl::IsWritable(const std::string& name)
{
    return GenApi::IsWritable(__GetGenAPINode(name)->GetAccessMode());
}

INT_FEATURE_RANGE CFeatureControl::DoGetIntRange(const std::string& name)
{
    auto* node = __GetNodeHandle<IInteger>(name);
    return MapReadErrors(QV_HERE, [&] { return INT_FEATURE_RANGE{node->GetMin(), node->GetMax(), node->GetInc()}; });
}

int64_t CFeatureControl::DoGetInt(const std::string& name)
{
    auto* node = __GetNodeHandle<IInteger>(name);
    return MapReadErrors(QV_HERE, [&] { return node->GetValue(); });
}

void CFeatureControl::DoSetInt(const std::string& name, int64_t value)
{
    auto* node = __GetNodeHandle<IInteger>(name);
    MapWriteErrors(QV_HERE, [&] { node->SetValue(value); });
}

FLOAT_FEATURE_RANGE CFeatureControl::DoGetFloatRange(const std::string& name)
{
    auto* node = __GetNodeHandle<IFloat>(name);
    return MapReadErrors(QV_HERE, [&] {
        FLOAT_FEATURE_RANGE range;
        range.minimum = node->GetMin();
        range.maximum = node->GetMax();
        range.hasIncrement = node->HasInc();
        range.increment = range.hasIncrement ? node->GetInc() : 0;
        range.unit = node->GetUnit();
        return range;
    });
}

double CFeatureControl::DoGetFloat(const std::string& name)
{
    auto* node = __GetNodeHandle<IFloat>(name);
    return MapReadErrors(QV_HERE, [&] { return node->GetValue(); });
}

void CFeatureControl::DoSetFloat(const std::string& name, double value)
{
    auto* node = __GetNodeHandle<IFloat>(name);
    MapWriteErrors(QV_HERE, [&] { node->SetValue(value); });
}

uint32_t CFeatureControl::DoGetEnumEntryNums(const std::string& name)
{
    auto* node = __GetNodeHandle<IEnumeration>(name);
    return MapReadErrors(QV_HERE, [&] { return static_cast<uint32_t>(GetAvailableEntries(*node).size()); });
}

void CFeatureControl::DoGetEnumDescription(const std::string& name, std::vector<ENUM_ENTRY_DESCRIPTION>& entries)
{
    auto* node = __GetNodeHandle<IEnumeration>(name);
    MapReadErrors(QV_HERE, [&] {
        for (IEnumEntry* entry : GetAvailableEntries(*node))
            entries.push_back({entry->GetValue(), entry->GetSymbolic()});
    });
}

int64_t CFeatureControl::DoGetEnum(const std::string& name)
{
    auto* node = __GetNodeHandle<IEnumeration>(name);
    return MapReadErrors(QV_HERE, [&] { return node->GetIntValue(); });
}

void CFeatureControl::DoSetEnum(const std::string& name, int64_t value)
{
    auto* node = __GetNodeHandle<IEnumeration>(name);
    MapWriteErrors(QV_HERE, [&] { node->SetIntValue(value); });
}

int64_t CFeatureControl::DoGetEnumEntryValue(const std::string& name, const std::string& symbolic)
{
    auto* node = __GetNodeHandle<IEnumeration>(name);
    IEnumEntry* entry = MapReadErrors(QV_HERE, [&] { return node->GetEntryByName(symbolic); });
    if (entry == nullptr)
    {
        throw CInvalidParameterError(
            "The enumeration feature \"" + name + "\" does not contain the entry \"" + symbolic + "\"", QV_HERE);
    }
    return MapReadErrors(QV_HERE, [&] { return entry->GetValue(); });
}

bool CFeatureControl::DoGetBool(const std::string& name)
{
    auto* node = __GetNodeHandle<IBoolean>(name);
    return MapReadErrors(QV_HERE, [&] { return node->GetValue(); });
}

void CFeatureControl::DoSetBool(const std::string& name, bool value)
{
    auto* node = __GetNodeHandle<IBoolean>(name);
    MapWriteErrors(QV_HERE, [&] { node->SetValue(value); });
}

int64_t CFeatureControl::DoGetMaxStringLength(const std::string& name)
{
    auto* node = __GetNodeHandle<IString>(name);
    return MapReadErrors(QV_HERE, [&] { return node->GetMaxLength(); });
}

std::string CFeatureControl::DoGetString(const std::string& name)
{
    auto* node = __GetNodeHandle<IString>(name);
    const std::string value = MapReadErrors(QV_HERE, [&] { return node->GetValue(); });
    return value.substr(0, value.find('\0'));
}

void CFeatureControl::DoSetString(const std::string& name, const std::string& value)
{
    auto* node = __GetNodeHandle<IString>(name);
    MapWriteErrors(QV_HERE, [&] { node->SetValue(value); });
}

int64_t CFeatureControl::DoGetBufferLength(const std::string& name)
{
    auto* node = __GetNodeHandle<IRegister>(name);
    return MapReadErrors(QV_HERE, [&] { return node->GetLength(); });
}

void CFeatureControl::DoGetBuffer(const std::string& name, int64_t size, uint8_t* buffer)
{
    CheckBuffer(buffer, QV_HERE);
    auto* node = __GetNodeHandle<IRegister>(name);
    const int64_t length = DoGetBufferLength(name);
    if (size < length)
        throw CNeedMoreBufferError("Need more buffer", QV_HERE);
    MapReadErrors(QV_HERE, [&] { node->Get(buffer, length); });
}

void CFeatureControl::DoSetBuffer(const std::string& name, int64_t size, const uint8_t* buffer)
{
    CheckBuffer(buffer, QV_HERE);
    auto* node = __GetNodeHandle<IRegister>(name);
    MapWriteErrors(QV_HERE, [&] { node->Set(buffer, size); });
}

void CFeatureControl::DoSendCommand(const std::string& name)
{
    auto* node = __GetNodeHandle<ICommand>(name);
    MapReadErrors(QV_HERE, [&] { node->Execute(); });
}

IFeatureControl::IFeatureCallbackHandle* CFeatureControl::RegisterFeatureCallback(const std::string& name,
                                                                                  const IFeatureCallback* callback)
{
    INode* node = __GetGenAPINode(name);
    const AutoLock lock(m_nodeMap->_Ptr->GetLock());
    return m_callbacks.emplace_back(std::make_unique<CFeatureCallbackHandle>(*node, callback->Clone())).get();
}

void CFeatureControl::UnregisterFeatureCallback(IFeatureCallbackHandle* handle)
{
    const AutoLock lock(m_nodeMap->_Ptr->GetLock());
    const auto listed = std::find_if(m_callbacks.begin(), m_callbacks.end(),
                                     [handle](const auto& callback) { return callback.get() == handle; });
    if (listed == m_callbacks.end())
        return;
    (*listed)->TakeDown();
    m_callbacks.erase(listed);
}

void CFeatureControl::UnregisterAllFeatureCallback()
{
    const AutoLock lock(m_nodeMap->_Ptr->GetLock());
    while (!m_callbacks.empty())
    {
        // Out of the list first: taking it down may destroy a clone whose destructor calls back into this control.
        std::unique_ptr<CFeatureCallbackHandle> last = std::move(m_callbacks.back());
        m_callbacks.pop_back();
        if (!LogFailure([&] { last->TakeDown(); }))
        {
            // What is still registered stays where a later call can take it down.
            m_callbacks.push_back(std::move(last));
            return;
        }
    }
}
