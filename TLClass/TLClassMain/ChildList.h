// The children that a module enumerates through its producer: a transport layer's interfaces and an interface's
// devices. Both lists are updated by one algorithm, CGcObject::_UpdateChildList; what differs is passed in.
#pragma once

#include "TLClass/TLClassMain/GcObject.h"
#include "TLClass/TLClassMain/GenTLErrrorCodeVerifier.h"
#include "common/Agency.h"
#include "common/Synchronized.h"

#include <algorithm>
#include <atomic>
#include <functional>

/// What an update of a child list keeps between updates, beside the listed children themselves.
template <class Child>
struct CChildList : CUnCopyable
{
    os::CCriticalSection updateLock; // orders the updates; taken before listLock
    os::CCriticalSection listLock;   // held while the listed and the parked children are replaced
    /// The list does not mirror the producer's, so the next update rebuilds it whatever the producer reports.
    std::atomic<bool> stale{true};
    /// The last update read the producer's list. After one that failed, the children may stand as they were before.
    std::atomic<bool> current{false};
    /// Children in use whose IDs the producer does not list; guarded by listLock where it changes.
    CSynchronized<ModuleList<Child>> parked;

    ModuleList<Child> Parked() const { return parked.Get(); }
};

/// What an update does differently for one kind of parent.
template <class Child, class Record>
struct ChildListSteps
{
    /// The producer's refresh of its own list, which reports whether that changed.
    std::function<GenTL::GC_ERROR(GenTL::bool8_t* changed)> refresh;
    /// The producer's records in its order, each linked to what the parent's variant reads beside it into a table of
    /// its own. `forgetTable` empties that table again when the update fails.
    std::function<std::vector<Record>()> readRecords;
    std::function<void()> forgetTable;
    std::function<std::string(const Child&)> idOf;
    /// Whether the record tells what its module is: its ID, its kind and, where the kind has them, the addresses by
    /// which it is told apart and reached. Nothing is listed of a record that does not, neither a new child nor a
    /// known one, until an update reads it so far; a known child in use is parked meanwhile.
    std::function<bool(const Record&)> canList;
    /// Whether the producer gave every field that it must give of the record. The list of an update that read a record
    /// in part is read again at the next update, whatever the producer reports.
    std::function<bool(const Record&)> isWhole;
    /// A new child for a record whose ID no known child has, and the new record of one that has it.
    std::function<boost::shared_ptr<Child>(const Record&)> create;
    std::function<void(Child&, const Record&)> update;
    /// Takes a child into the new list; one that it refuses is left out, and the list counts as incomplete.
    std::function<bool(Child&)> admit;
    /// Whether a child that the producer no longer lists is kept, parked, rather than dropped.
    std::function<bool(const Child&)> inUse;
};

namespace ChildListDetail
{

class CUndo : public CAgency
{
public:
    explicit CUndo(const std::function<void()>& undo) : m_undo(undo) {}
    ~CUndo()
    {
        if (_MustUndo())
            LogFailure(m_undo);
    }

private:
    const std::function<void()>& m_undo;
};

template <class Child>
ModuleList<Child> InUse(ModuleList<Child> children, const std::function<bool(const Child&)>& inUse)
{
    std::erase_if(children, [&](const auto& child) { return !inUse(*child); });
    return children;
}

} // namespace ChildListDetail

template <class Child>
ModuleList<Child> CGcObject::_GetKnownChildren(const CChildList<Child>& list) const
{
    return Concatenate(_GetGcObjectList<Child>(), list.Parked());
}

template <class Child, class Record>
void CGcObject::_UpdateChildList(CChildList<Child>& list, const ChildListSteps<Child, Record>& steps, bool* changed)
{
    *changed = false;
    GenTL::bool8_t reported = 0;
    const GenTL::GC_ERROR status = steps.refresh(&reported);
    if (reported != 0)
        list.stale = true;
    if (!Verifier::LogErrorIfFailed(status, m_lib, QV_HERE))
    {
        // What the producer may have changed of its list is read at the next update.
        list.stale = true;
        list.current = false;
        return;
    }

    // Cleared before the rebuild, which sets it again when the new list does not come out whole.
    if (!list.stale.exchange(false))
    {
        const os::CScopedLock listLock(list.listLock);
        list.parked.Set(ChildListDetail::InUse(list.Parked(), steps.inUse));
        list.current = true;
        return;
    }
    try
    {
        if (!__RebuildChildList(list, steps))
            list.stale = true;
    }
    catch (...)
    {
        list.stale = true;
        list.current = false;
        throw;
    }
    list.current = true;
    *changed = true;
}

template <class Child, class Record>
bool CGcObject::__RebuildChildList(CChildList<Child>& list, const ChildListSteps<Child, Record>& steps)
{
    ChildListDetail::CUndo table(steps.forgetTable);
    const std::vector<Record> records = steps.readRecords();

    // A matched child leaves `unmatched`, so that two records with one ID get a child each.
    ModuleList<Child> unmatched = _GetKnownChildren(list);
    ModuleList<Child> listed;
    for (const Record& record : records)
    {
        if (!steps.canList(record))
            continue;
        const auto found = std::find_if(unmatched.begin(), unmatched.end(),
                                        [&](const auto& child) { return steps.idOf(*child) == record.id.value; });
        if (found == unmatched.end())
        {
            listed.push_back(steps.create(record));
            continue;
        }
        steps.update(**found, record);
        listed.push_back(*found);
        unmatched.erase(found);
    }
    std::erase_if(listed, [&](const auto& child) { return !steps.admit(*child); });

    {
        const os::CScopedLock listLock(list.listLock);
        // Taken anew, so that a child parked in the meantime is not lost.
        ModuleList<Child> known = _GetKnownChildren(list);
        std::erase_if(
            known, [&](const auto& child) { return std::find(listed.begin(), listed.end(), child) != listed.end(); });
        _SetGcObjectList({listed.begin(), listed.end()});
        list.parked.Set(ChildListDetail::InUse(std::move(known), steps.inUse));
    }
    table.Commit();
    return listed.size() == records.size() && std::all_of(records.begin(), records.end(), steps.isWhole);
}
