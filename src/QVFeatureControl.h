#pragma once

#include "TLClass/TLClassMain/Modules.h"
#include "common/QvException.h"
#include "src/FeatureSource.h"

#include <quovar/IQVFeatureControl.h>

#include <map>

/// Lets a feature control keep features of all kinds in one cache.
class IBaseFeature
{
public:
    virtual ~IBaseFeature() = default;
};

class CQVFeatureControl final : public IQVFeatureControl
{
public:
    /// Over the node map of the module's present opening: a device for the two device kinds, else a data stream.
    CQVFeatureControl(FEATURE_CONTROL_TYPE kind, const boost::shared_ptr<CGcObject>& module);

    void GetFeatureNameList(Orvesta::qvstring_vector& names) override;
    QV_FEATURE_TYPE_LIST GetFeatureType(const Orvesta::qvstring& name) override;
    bool IsImplemented(const Orvesta::qvstring& name) override;
    bool IsReadable(const Orvesta::qvstring& name) override;
    bool IsWritable(const Orvesta::qvstring& name) override;
    void ReadPort(uint64_t address, void* buffer, size_t* size) override;
    void WritePort(uint64_t address, const void* buffer, size_t* size) override;
    QVSmartPtr<IIntFeature> GetIntFeature(const Orvesta::qvstring& name) override;
    QVSmartPtr<IFloatFeature> GetFloatFeature(const Orvesta::qvstring& name) override;
    QVSmartPtr<IEnumFeature> GetEnumFeature(const Orvesta::qvstring& name) override;
    QVSmartPtr<IBoolFeature> GetBoolFeature(const Orvesta::qvstring& name) override;
    QVSmartPtr<IStringFeature> GetStringFeature(const Orvesta::qvstring& name) override;
    QVSmartPtr<ICommandFeature> GetCommandFeature(const Orvesta::qvstring& name) override;
    QVSmartPtr<IRegisterFeature> GetRegisterFeature(const Orvesta::qvstring& name) override;
    void* RegisterFeatureCallback(const Orvesta::qvstring& name, IFeatureCallbackHandler* handler,
                                  void* userParam) override;
    void UnregisterFeatureCallback(void* handle) override;

    /// Moves the control and its features to the node map that the module has now.
    void Attach();
    /// Unregisters every callback. The control and its features answer as closed until the next Attach.
    void Detach() { m_source->Close(); }

    /// Throws unless the library is initialised and the module open, which it then stays while the result lives.
    CFeatureSource::CUse CheckIsOpen(const SourcePlace& place) const { return {*m_source, place}; }
    const std::shared_ptr<CFeatureSource>& GetSource() const { return m_source; }

    template <class Node>
    static Node* __GetNodeHandle(const CFeatureSource::CUse& use, const char* name)
    {
        auto* node = dynamic_cast<Node*>(__GetGenAPINode(use, name));
        if (node == nullptr)
            throw CUnexpectedError("Dynamic_cast is failed", QV_HERE);
        return node;
    }

private:
    template <class Body>
    auto __WhileOpen(const SourcePlace& place, Body body) const;
    template <class Feature>
    QVSmartPtr<typename Feature::Interface> __GetFeature(const Orvesta::qvstring& name, const SourcePlace& place);

    static GenApi::INode* __GetGenAPINode(const CFeatureSource::CUse& use, const char* name);
    static QV_FEATURE_TYPE_LIST __GetFeatureType(const CFeatureSource::CUse& use, const char* name);
    static void __GetFeatureNameList(const GenApi::ICategory& category, Orvesta::qvstring_vector& names);
    static bool __IsEventControlFeature(const GenApi::INode* node);
    void __CheckCallbackRegistration(const SourcePlace& place, const void* pointer, const char* refusal) const;

    const boost::shared_ptr<IDevice> m_device;     // empty for a stream's control
    const boost::shared_ptr<IDataStream> m_stream; // empty for a device's controls
    const std::shared_ptr<CFeatureSource> m_source;

    std::mutex m_cacheLock; // guards m_cache; taken inside the node map's lock
    std::map<Orvesta::qvstring, QVSmartPtr<IBaseFeature>> m_cache;
};
