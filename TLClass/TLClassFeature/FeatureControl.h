/*
 * Gives access by name to the features of one GenICam node map, behind IFeatureControl. A name is
 * first resolved to a node, and the typed calls work on that node's matching interface. Besides
 * the node map, the state that lasts between calls is the list of registered callbacks, which this
 * object owns.
 */
#pragma once

#include "TLClass/TLClassFeature/IFeatureControl.h"
#include "TLClass/TLClassXML/XMLAnalyzer.h"

/// The entries of an enumeration that are implemented and available, in the description's order.
std::vector<GenApi::IEnumEntry*> GetAvailableEntries(GenApi::IEnumeration& enumeration);

// Cannot be copied: m_callbacks holds unique owners, and a registration belongs to one object.
class CFeatureControl : public IFeatureControl, CUnCopyable
{
public:
    explicit CFeatureControl(NodeMapPtr nodeMap);
    // Needs its body where CFeatureCallbackHandle is complete, because destroying m_callbacks
    // deletes such objects; a body in this header would not compile.
    ~CFeatureControl() override;

    std::string GetDisplayName(const std::string& name) override;
    bool HasFeature(const std::string& name) override;
    bool IsImplemented(const std::string& name) override;
    bool IsReadable(const std::string& name) override;
    bool IsWritable(const std::string& name) override;
    INT_FEATURE_RANGE DoGetIntRange(const std::string& name) override;
    int64_t DoGetInt(const std::string& name) override;
    void DoSetInt(const std::string& name, int64_t value) override;
    FLOAT_FEATURE_RANGE DoGetFloatRange(const std::string& name) override;
    double DoGetFloat(const std::string& name) override;
    void DoSetFloat(const std::string& name, double value) override;
    uint32_t DoGetEnumEntryNums(const std::string& name) override;
    void DoGetEnumDescription(const std::string& name, std::vector<ENUM_ENTRY_DESCRIPTION>& entries) override;
    int64_t DoGetEnum(const std::string& name) override;
    void DoSetEnum(const std::string& name, int64_t value) override;
    int64_t DoGetEnumEntryValue(const std::string& name, const std::string& symbolic) override;
    bool DoGetBool(const std::string& name) override;
    void DoSetBool(const std::string& name, bool value) override;
    int64_t DoGetMaxStringLength(const std::string& name) override;
    std::string DoGetString(const std::string& name) override;
    void DoSetString(const std::string& name, const std::string& value) override;
    int64_t DoGetBufferLength(const std::string& name) override;
    void DoGetBuffer(const std::string& name, int64_t size, uint8_t* buffer) override;
    void DoSetBuffer(const std::string& name, int64_t size, const uint8_t* buffer) override;
    void DoSendCommand(const std::string& name) override;
    IFeatureCallbackHandle* RegisterFeatureCallback(const std::string& name, const IFeatureCallback* callback) override;
    // May be called by a running callback, on a thread that already holds the node map's lock, so
    // the locking has to work for a thread that enters it again.
    void UnregisterFeatureCallback(IFeatureCallbackHandle* handle) override;
    void UnregisterAllFeatureCallback() final;

private:
    class CFeatureCallbackHandle;

    GenApi::INode* __GetGenAPINode(const std::string& name) const;
    template <class T>
    T* __GetNodeHandle(const std::string& name) const;

    // Declared before m_callbacks, so it is destroyed after them and the node map pointer outlives
    // the handles.
    const NodeMapPtr m_nodeMap;
    // Guarded by the node map's lock. Callbacks run inside that lock, so any other one would be taken in both orders.
    std::vector<std::unique_ptr<CFeatureCallbackHandle>> m_callbacks;
};
