#pragma once

#include "TLClass/TLClassFeature/IFeatureControl.h"
#include "TLClass/TLClassXML/XMLAnalyzer.h"
#include "common/LogWriter.h"

#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>

#include <vector>

template <class Child>
struct CChildList;
template <class Child, class Record>
struct ChildListSteps;

template <class T>
using ModuleList = std::vector<boost::shared_ptr<T>>;

template <class T>
ModuleList<T> Concatenate(ModuleList<T> first, const ModuleList<T>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

/// What all modules share: their producer, their description with its feature access, and their children.
///
/// A parent and its children keep each other alive, until the parent's close empties its list. No destructor closes
/// a producer's handle, so a closed module can outlive its producer.
class CGcObject : CUnCopyable
{
public:
    virtual ~CGcObject();

    /// The module's own node map; null while it is closed.
    NodeMapPtr GetModuleNodeMap() const { return m_xml.GetNodeMap(); }
    /// Null while the module is closed. Not for use during its open or close.
    IFeatureControl* GetFeatureControl() const { return m_features.get(); }

    /// Empty when the object is not a child of this one.
    boost::shared_ptr<CGcObject> _FindGcObject(const CGcObject* object) const;

protected:
    explicit CGcObject(CGenTLLib* lib);

    /// A snapshot of the children, which stays usable while an update replaces the list.
    template <class T>
    ModuleList<T> _GetGcObjectList() const
    {
        ModuleList<T> list;
        // Only an allocation can fail here, and then the caller gets the part listed so far.
        LogFailure([&] {
            const ModuleList<CGcObject> children = __GetChildren();
            list.reserve(children.size());
            for (const auto& child : children)
            {
                if (auto typed = boost::dynamic_pointer_cast<T>(child))
                    list.push_back(std::move(typed));
                else
                    LogFromFile("Invalid CGcObject type", QV_HERE);
            }
        });
        return list;
    }

    void _SetGcObjectList(ModuleList<CGcObject> children);
    void _AddGcObject(boost::shared_ptr<CGcObject> object);
    void _RemoveGcObject(const boost::shared_ptr<CGcObject>& object);
    void _ClearGcObjectList() { _SetGcObjectList({}); }

    /// Brings the list of children, and those parked beside it, up to date with the producer's list (ChildList.h). The
    /// caller holds the list's update lock and has found itself open.
    template <class Child, class Record>
    void _UpdateChildList(CChildList<Child>& list, const ChildListSteps<Child, Record>& steps, bool* changed);
    /// The listed children, then those parked beside them.
    template <class Child>
    ModuleList<Child> _GetKnownChildren(const CChildList<Child>& list) const;

    /// Drops the feature access and then the description.
    void _ReleaseDescription();

    CGenTLLib* const m_lib;
    CXMLAnalyzer m_xml;
    std::unique_ptr<IFeatureControl> m_features;

private:
    ModuleList<CGcObject> __GetChildren() const;
    /// False when the new list does not mirror the producer's in full.
    template <class Child, class Record>
    bool __RebuildChildList(CChildList<Child>& list, const ChildListSteps<Child, Record>& steps);

    const boost::shared_ptr<CGenTLLib> m_libOwner;
    mutable std::mutex m_childLock; // guards m_children; taken after every other lock
    ModuleList<CGcObject> m_children;
};
