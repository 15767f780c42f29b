/*
 * Looks up features by name in the GenApi node map of a device, its remote camera or a data
 * stream, and hands out typed objects, names, port access and callbacks for them. Apart from
 * callback registration, the public calls run inside __WhileOpen, whose use of the shared source
 * keeps the module open until the work is done. Attach points that source at the module's present
 * node map and Detach closes it, while the control and its cached feature objects live on across
 * both. The cache is shared between threads under its own lock, taken after the use.
 */
#include "src/QVFeatureControl.h"

#include "TLClass/TLClassMain/GenTLErrrorCodeVerifier.h"
#include "common/Text.h"
#include "src/Features.h"
#include "src/LifecycleLock.h"

#include <algorithm>
#include <unordered_set>

using namespace GenApi;
using Orvesta::qvstring;
using CUse = CFeatureSource::CUse;

namespace
{

// Ties a node's interface type to the public feature type and to the word used in type errors. A
// node type without a row, such as a category, counts as no feature, so a new kind has to be
// entered here before any lookup can report it.
constexpr struct FeatureKind
{
    EInterfaceType nodeType;
    QV_FEATURE_TYPE_LIST featureType;
    const char* name;
} kFeatureKinds[] = {
    {intfIInteger, QV_FEATURE_TYPE_INTEGER, "integer"},
    {intfIFloat, QV_FEATURE_TYPE_FLOAT, "float"},
    {intfIEnumeration, QV_FEATURE_TYPE_ENUMERATION, "enumeration"},
    {intfIBoolean, QV_FEATURE_TYPE_BOOLEAN, "boolean"},
    {intfIString, QV_FEATURE_TYPE_STRING, "string"},
    {intfIRegister, QV_FEATURE_TYPE_REGISTER, "register"},
    {intfICommand, QV_FEATURE_TYPE_COMMAND, "command"},
};

/// Null for a node that is no feature.
const FeatureKind* FindFeatureKind(EInterfaceType nodeType)
{
    const auto* found = std::find_if(std::begin(kFeatureKinds), std::end(kFeatureKinds),
                                     [nodeType](const FeatureKind& kind) { return kind.nodeType == nodeType; });
    return found != std::end(kFeatureKinds) ? found : nullptr;
}

// Climbs depth first from a node through its parents and looks for an ancestor named EventControl;
// the starting node's own name is not tested. Say a feature has the parent EventA, whose parent is
// EventControl: the first call recurses into EventA, which finds the name and returns true through
// both levels. A true result ends the whole search, so a node met again can be answered with
// false, which also stops cycles.
bool LeadsToEventControl(const INode& node, std::unordered_set<const INode*>& visited)
{
    // A description may reach one ancestor by very many paths, and the first visit has settled its answer.
    if (!visited.insert(&node).second)
        return false;

    NodeList_t parents;
    node.GetParents(parents);
    for (const INode* parent : parents)
    {
        const std::string name = parent->GetName();
        if (name == "Root")
            return false;
        if (name == "EventControl" || LeadsToEventControl(*parent, visited))
            return true;
    }
    return false;
}

/// Carries a node's callback to the application's handler.
class CQVFeatureCallback final : public IFeatureCallback
{
public:
    // The name is copied because the caller's string may be gone when the node fires. The handler
    // and the lock are merely referred to and must outlive this object and its clones.
    CQVFeatureCallback(void* userParam, IFeatureCallbackHandler* handler, const qvstring& name, CLock& nodeMapLock)
        : m_userParam(userParam), m_handler(handler), m_name(name), m_nodeMapLock(nodeMapLock)
    {
    }

    void DoOnFeatureCallback(INode*) override
    {
        const CHandlerFrame frame(m_nodeMapLock);
        CallHandler("DoOnFeatureCallback Exception", QV_HERE,
                    [this] { m_handler->OnFeatureCallback(m_name, m_userParam); });
    }

    // RegisterFeatureCallback passes an adapter from its own stack, so a copy is what can be kept
    // after it returns. The copy shares the handler and user pointer.
    std::unique_ptr<IFeatureCallback> Clone() const override { return std::make_unique<CQVFeatureCallback>(*this); }

private:
    void* m_userParam;
    IFeatureCallbackHandler* m_handler;
    qvstring m_name;
    CLock& m_nodeMapLock;
};

} // namespace

// Not make_shared: here it would make MinGW export a type of the standard library from the DLL.
CQVFeatureControl::CQVFeatureControl(FEATURE_CONTROL_TYPE kind, const boost::shared_ptr<CGcObject>& module)
    : m_device(boost::dynamic_pointer_cast<IDevice>(module)),
      m_stream(boost::dynamic_pointer_cast<IDataStream>(module)), m_source(new CFeatureSource(kind))
{
    Attach();
}

// The kind must match the module given to the constructor, since the pointer for the other module
// type is empty. Handle and node map are read at this moment, so after a reopening this has to run
// again, as CQVStream::Reopen does. The remote device has its own node map and port but shares the
// library of the local one.
void CQVFeatureControl::Attach()
{
    switch (m_source->GetKind())
    {
    case FEATURE_CONTROL_LOCAL_DEVICE:
        return m_source->Open(m_device->GetNodeMap(), m_device->GetDeviceHandle(), m_device->GetGenTLLib());
    case FEATURE_CONTROL_REMOTE_DEVICE:
        return m_source->Open(m_device->GetRemoteNodeMap(), m_device->GetRemotePortHandle(), m_device->GetGenTLLib());
    case FEATURE_CONTROL_DATA_STREAM:
        return m_source->Open(m_stream->GetModuleNodeMap(), m_stream->GetDataStreamHandle(), m_stream->GetGenTLLib());
    }
    // Each known kind has returned above, so this is reached just for a value outside the three.
    throw CUnexpectedError("This should not happen", QV_HERE);
}

template <class Body>
auto CQVFeatureControl::__WhileOpen(const SourcePlace& place, Body body) const
{
    // The use is a temporary that lives until the full expression ends, so the module stays open
    // until the body has returned and its result is made. A body must not hand out anything that
    // needs the use afterwards.
    return Guarded([&] { return body(CheckIsOpen(place)); });
}

// Names are appended, so whatever the vector already holds stays in front of them.
void CQVFeatureControl::GetFeatureNameList(Orvesta::qvstring_vector& names)
{
    __WhileOpen(QV_HERE, [&](const CUse& use) {
        // A cast of a null pointer gives null, so a missing Root and a Root that is no category
        // end in the same error.
        const auto* root = dynamic_cast<const ICategory*>(use->nodeMap->_GetNode("Root"));
        if (root == nullptr)
            throw CUnexpectedError("Root Node can't be found", QV_HERE);
        __GetFeatureNameList(*root, names);
    });
}

QV_FEATURE_TYPE_LIST CQVFeatureControl::GetFeatureType(const qvstring& name)
{
    return __WhileOpen(QV_HERE, [&](const CUse& use) { return __GetFeatureType(use, name); });
}

bool CQVFeatureControl::IsImplemented(const qvstring& name)
{
    return __WhileOpen(QV_HERE, [&](const CUse& use) { return use->features->IsImplemented(name.c_str()); });
}

// Unlike IsImplemented, this throws CNotImplementedError for a name the node map lacks instead of
// answering false. The GenApi prefix is needed because the member's own name hides the library
// function.
bool CQVFeatureControl::IsReadable(const qvstring& name)
{
    return __WhileOpen(
        QV_HERE, [&](const CUse& use) { return GenApi::IsReadable(__GetGenAPINode(use, name)->GetAccessMode()); });
}

bool CQVFeatureControl::IsWritable(const qvstring& name)
{
    return __WhileOpen(
        QV_HERE, [&](const CUse& use) { return GenApi::IsWritable(__GetGenAPINode(use, name)->GetAccessMode()); });
}

void CQVFeatureControl::ReadPort(uint64_t address, void* buffer, size_t* size)
{
    // In GenTL the size is read and written: it goes in as the number of bytes wanted and comes
    // back as the number transferred.
    __WhileOpen(QV_HERE, [&](const CUse& use) {
        Verifier::ThrowExceptionIfFailed(use->lib->GCReadPort(use->port, address, buffer, size), use->lib, QV_HERE);
    });
}

void CQVFeatureControl::WritePort(uint64_t address, const void* buffer, size_t* size)
{
    __WhileOpen(QV_HERE, [&](const CUse& use) {
        Verifier::ThrowExceptionIfFailed(use->lib->GCWritePort(use->port, address, buffer, size), use->lib, QV_HERE);
    });
}

// Checks the kind first, then returns the one cached object for the name, making it on the first
// request. The place is that of the public getter, so a type error points there.
template <class Feature>
QVSmartPtr<typename Feature::Interface> CQVFeatureControl::__GetFeature(const qvstring& name, const SourcePlace& place)
{
    using Pointer = QVSmartPtr<typename Feature::Interface>;
    return __WhileOpen(place, [&](const CUse& use) {
        // The dereference relies on kFeatureKinds having a row for the kNodeType of each feature
        // class used here.
        const FeatureKind& kind = *FindFeatureKind(Feature::kNodeType);
        // GetFloatFeature on an integer node, for instance, compares QV_FEATURE_TYPE_INTEGER with
        // QV_FEATURE_TYPE_FLOAT and throws with the word float.
        if (__GetFeatureType(use, name) != kind.featureType)
        {
            throw CErrorTypeError(
                std::string("Type Error: you should put in an correct type feature that belonging to ") + kind.name,
                place);
        }

        // Held from the search to the return, so two threads asking for one name cannot both build
        // a feature for it.
        const std::lock_guard lock(m_cacheLock);
        auto* node = __GetNodeHandle<typename Feature::Node>(use, name);
        auto cached = m_cache.find(name);
        if (cached == m_cache.end())
            cached = m_cache.emplace(name, Pointer(new Feature(node, this))).first;

        // The cache stores IBaseFeature pointers, so the wanted interface has to be recovered here
        // and the result tested for null.
        Pointer feature(cached->second);
        if (feature.IsNull())
            throw CUnexpectedError("NULL pointer dereferenced", place);
        return feature;
    });
}

QVSmartPtr<IIntFeature> CQVFeatureControl::GetIntFeature(const qvstring& name)
{
    return __GetFeature<CIntFeature>(name, QV_HERE);
}

QVSmartPtr<IFloatFeature> CQVFeatureControl::GetFloatFeature(const qvstring& name)
{
    return __GetFeature<CFloatFeature>(name, QV_HERE);
}

QVSmartPtr<IEnumFeature> CQVFeatureControl::GetEnumFeature(const qvstring& name)
{
    return __GetFeature<CEnumFeature>(name, QV_HERE);
}

QVSmartPtr<IBoolFeature> CQVFeatureControl::GetBoolFeature(const qvstring& name)
{
    return __GetFeature<CBoolFeature>(name, QV_HERE);
}

QVSmartPtr<IStringFeature> CQVFeatureControl::GetStringFeature(const qvstring& name)
{
    return __GetFeature<CStringFeature>(name, QV_HERE);
}

QVSmartPtr<ICommandFeature> CQVFeatureControl::GetCommandFeature(const qvstring& name)
{
    return __GetFeature<CCommandFeature>(name, QV_HERE);
}

QVSmartPtr<IRegisterFeature> CQVFeatureControl::GetRegisterFeature(const qvstring& name)
{
    return __GetFeature<CRegisterFeature>(name, QV_HERE);
}

void* CQVFeatureControl::RegisterFeatureCallback(const qvstring& name, IFeatureCallbackHandler* handler,
                                                 void* userParam)
{
    // __WhileOpen does not fit here, as it would hold its use across the start of the event
    // thread. The use taken for the ancestry test ends with its own statement.
    return Guarded([&] {
        __CheckCallbackRegistration(QV_HERE, handler, "Can't register feature event callback in callback");

        // The start takes the lock of the camera's node map, so this control's is released before it.
        const bool isEvent = __IsEventControlFeature(CheckIsOpen(QV_HERE)->nodeMap->_GetNode(name.c_str()));
        // A stream's control has no device, so it starts no thread even for a feature below
        // EventControl.
        if (isEvent && m_device)
            m_device->StartGetRemoteDeviceEventThread();

        // Nothing kept the module open during the start, so it is checked again and the node map
        // read anew.
        const CUse use = CheckIsOpen(QV_HERE);
        const CQVFeatureCallback adapter(userParam, handler, name, use->nodeMap->_Ptr->GetLock());
        return use->features->RegisterFeatureCallback(name.c_str(), &adapter);
    });
}

void CQVFeatureControl::UnregisterFeatureCallback(void* handle)
{
    // The check inside takes a second use on the same thread, so uses have to nest. The handle
    // must be one that RegisterFeatureCallback returned, because the cast from void* cannot verify
    // its type.
    __WhileOpen(QV_HERE, [&](const CUse& use) {
        __CheckCallbackRegistration(QV_HERE, handle, "Can't Unregister feature event callback in callback");
        use->features->UnregisterFeatureCallback(static_cast<IFeatureControl::IFeatureCallbackHandle*>(handle));
    });
}

INode* CQVFeatureControl::__GetGenAPINode(const CUse& use, const char* name)
{
    INode* node = use->nodeMap->_GetNode(name);
    if (node == nullptr)
        throw CNotImplementedError(FormatString("The feature %s is not implemented", name), QV_HERE);
    return node;
}

QV_FEATURE_TYPE_LIST CQVFeatureControl::__GetFeatureType(const CUse& use, const char* name)
{
    const FeatureKind* kind = FindFeatureKind(__GetGenAPINode(use, name)->GetPrincipalInterfaceType());
    if (kind == nullptr)
        throw CUnexpectedError("Type is undefined", QV_HERE);
    return kind->featureType;
}

// Opens categories where they occur, so names come in depth-first order and categories themselves
// are not listed. A feature that belongs to two categories appears twice.
void CQVFeatureControl::__GetFeatureNameList(const ICategory& category, Orvesta::qvstring_vector& names)
{
    FeatureList_t members;
    category.GetFeatures(members);
    for (IValue* member : members)
    {
        const INode* node = member != nullptr ? member->GetNode() : nullptr;
        if (node == nullptr)
            throw CUnexpectedError("NULL pointer dereferenced", QV_HERE);
        // Beginner, Expert and Guru nodes pass, Invisible ones do not. Skipping an invisible
        // category also skips what is reached through it.
        if (node->GetVisibility() > Guru)
            continue;

        if (FindFeatureKind(node->GetPrincipalInterfaceType()) != nullptr)
            names.push_back(node->GetName().c_str());
        else if (const auto* inner = dynamic_cast<const ICategory*>(node))
            __GetFeatureNameList(*inner, names);
    }
}

bool CQVFeatureControl::__IsEventControlFeature(const INode* node)
{
    std::unordered_set<const INode*> visited;
    try
    {
        // An unknown name arrives as null and counts as no event feature, leaving the registration
        // call itself to deal with it.
        return node != nullptr && LeadsToEventControl(*node, visited);
    }
    catch (const GenICam::GenericException&)
    {
        // A node map that cannot tell a feature's ancestry must not cost the application its registration.
        return false;
    }
}

void CQVFeatureControl::__CheckCallbackRegistration(const SourcePlace& place, const void* pointer,
                                                    const char* refusal) const
{
    CheckIsOpen(place);
    CheckNullPointer(pointer, place);
    // The kind is tested first because a stream's control has no m_device to ask. Other kinds are
    // not bound to the remote event thread and pass.
    if (m_source->GetKind() == FEATURE_CONTROL_REMOTE_DEVICE &&
        os::CurrentThreadId() == m_device->GetRemoteDeviceEventThreadID())
    {
        throw CInvalidCallError(refusal, place);
    }
}
