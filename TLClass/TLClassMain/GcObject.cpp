/*
 * Keeps the children of a module behind one lock and hands out copies of the list, so that one
 * thread can walk the children while another adds, removes or replaces them. The shared pointers
 * in a copy keep a child alive after it has left the list.
 */
#include "TLClass/TLClassMain/GcObject.h"

#include <algorithm>

CGcObject::CGcObject(CGenTLLib* lib) : m_lib(lib), m_xml(lib), m_libOwner(lib->shared_from_this()) {}

CGcObject::~CGcObject() = default;

boost::shared_ptr<CGcObject> CGcObject::_FindGcObject(const CGcObject* object) const
{
    const std::lock_guard lock(m_childLock);
    const auto found = std::find_if(m_children.begin(), m_children.end(),
                                    [object](const auto& child) { return child.get() == object; });
    return found != m_children.end() ? *found : nullptr;
}

void CGcObject::_SetGcObjectList(ModuleList<CGcObject> children)
{
    const std::lock_guard lock(m_childLock);
    // The former children move into the parameter, which outlives the lock, so none of them is
    // destroyed while the lock is held.
    m_children.swap(children);
}

void CGcObject::_AddGcObject(boost::shared_ptr<CGcObject> object)
{
    const std::lock_guard lock(m_childLock);
    m_children.push_back(std::move(object));
}

void CGcObject::_RemoveGcObject(const boost::shared_ptr<CGcObject>& object)
{
    const std::lock_guard lock(m_childLock);
    std::erase(m_children, object);
}

void CGcObject::_ReleaseDescription()
{
    // The feature access works on the node map that m_xml holds, so it goes first.
    m_features.reset();
    m_xml.Reset();
}

ModuleList<CGcObject> CGcObject::__GetChildren() const
{
    const std::lock_guard lock(m_childLock);
    return m_children;
}
