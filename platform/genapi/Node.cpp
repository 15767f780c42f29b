/*
 * Carries out what all nodes share: access modes, checked reads and writes, limits, texts and
 * callbacks. A call from outside begins an operation and hands it to the inner methods, which pass
 * it from node to node. A write goes through Store() or StoreText(), which demand access first;
 * Store() then converts, checks and only then calls the node's own Write(). Changes queue
 * callbacks in the operation, and FireCallbacks() calls them later.
 */
#include "platform/genapi/Node.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace GenApi
{
using GenICam::AccessException;
using GenICam::InvalidArgumentException;
using GenICam::OutOfRangeException;
using GenICam::RuntimeException;

EAccessMode Combine(EAccessMode first, EAccessMode second)
{
    if (first == NI || second == NI)
        return NI;
    // RW restricts nothing, so the other mode decides. Two different modes without RW or NI have
    // nothing in common: RO with WO gives NA.
    if (first == RW || first == second)
        return second;
    return second == RW ? first : NA;
}

EAccessMode ParseAccessMode(IProperty& property)
{
    return property.Choice<EAccessMode>({{"RO", RO}, {"RW", RW}, {"WO", WO}, {"NA", NA}, {"NI", NI}});
}

void COperation::GiveUp()
{
    throw RuntimeException("The description makes this access absurdly long");
}

void COperation::Changed(const CNode& node, bool nodeIsStale)
{
    m_stamp = ++m_map.m_clock;
    // One operation may change a node several times, or several nodes with the same effect.
    // Marking the callback with the operation's ID queues it only the first time.
    for (const NodeIndex affected : m_map.Invalidate(node, nodeIsStale))
        for (const auto& callback : m_map.m_nodes[affected]->Callbacks())
            if (std::exchange(callback->queuedBy, m_id) != m_id)
                m_queued.push_back(callback);
}

void COperation::FireCallbacks()
{
    // The queue is emptied before the first call, so a callback that causes new entries does not
    // disturb this loop. `registered` is tested just before each call, because an earlier callback
    // may have deregistered a later one.
    for (const auto& callback : std::exchange(m_queued, {}))
        if (callback->registered)
            callback->function(callback->node);
}

void Deregister(CallbackHandleType handle)
{
    // The handle is the address of the Callback itself, which stays valid only as long as the
    // registration does.
    auto* const callback = reinterpret_cast<Callback*>(handle);
    callback->node->Deregister(*callback);
}

CallbackHandleType CNode::RegisterCallback(std::function<void(INode*)> callback, ECallbackType)
{
    const AutoLock lock(m_map->GetLock());
    // Each callback has its own allocation, so its address, and with it the handle, survives
    // growth of the list.
    m_callbacks.push_back(std::make_shared<Callback>(Callback{this, std::move(callback)}));
    return reinterpret_cast<CallbackHandleType>(m_callbacks.back().get());
}

void CNode::Deregister(Callback& callback)
{
    // What the function has captured may use the map when it is destroyed, so that waits until the list is in order.
    std::shared_ptr<Callback> last;
    const AutoLock lock(m_map->GetLock());
    // An operation may still have the callback in its queue; the flag keeps it from being called
    // there.
    callback.registered = false;
    const auto found =
        std::find_if(m_callbacks.begin(), m_callbacks.end(), [&](const auto& own) { return own.get() == &callback; });
    // `last` was declared before the lock and so is destroyed after the lock is released. The
    // callback has to be in this node's list, as the result of the search is used directly.
    last = std::move(*found);
    m_callbacks.erase(found);
}

void CNode::Enrol(CNodeMap& map, NodeIndex index, std::string name)
{
    m_map = &map;
    m_index = index;
    m_name = std::move(name);
}

void CNode::Take(ETag tag, IProperty& property)
{
    switch (tag)
    {
    // clang-format off
    case ETag::DisplayName:       m_displayName = property.Word(); break;
    case ETag::ImposedAccessMode: m_imposedAccess = ParseAccessMode(property); break;
    case ETag::pIsImplemented:    m_isImplemented = &property.Link(ELink::Value); break;
    case ETag::pIsAvailable:      m_isAvailable = &property.Link(ELink::Value); break;
    case ETag::pIsLocked:         m_isLocked = &property.Link(ELink::Value); break;
    case ETag::pError:            m_error = &property.Find(property.Word()); break;
    case ETag::pInvalidator:      property.Link(ELink::Invalidator); break;
    case ETag::Streamable:        m_streamable = property.Word() == "Yes"; break;
    // clang-format on
    case ETag::Visibility:
        m_visibility = property.Choice<EVisibility>(
            {{"Beginner", Beginner}, {"Expert", Expert}, {"Guru", Guru}, {"Invisible", Invisible}});
        break;
    case ETag::pSelected:
        m_isSelector = true;
        property.Select(property.Find(property.Word()));
        break;
    case ETag::EventID: {
        std::string_view digits = property.Word();
        SkipHexPrefix(digits);
        if (const auto id = ParseHex(digits)) // A longer ID is valid, but no event that we deliver can bear it.
            m_map->AddListener({*id, this});
        break;
    }
    // Derived classes pass on what they do not know, so an element that no class handles ends here
    // and is ignored.
    default:
        break;
    }
}

void CNode::GetParents(NodeList_t& Parents) const
{
    Parents.clear();
    for (const CLinkGraph::End& user : m_map->Links().Users(m_index))
    {
        INode* const parent = m_map->Nodes()[user.node].get();
        // One user may link here more than once, say for its value and for a limit. Comparing with
        // the last entry drops repeats that follow each other.
        if (m_map->Links().IsParental(user.kind) && (Parents.empty() || Parents.back() != parent))
            Parents.push_back(parent);
    }
}

EAccessMode CNode::GetAccessMode() const
{
    COperation operation(*m_map);
    return Access(operation);
}

EAccessMode CNode::CombineAccess(COperation& operation) const
{
    // A condition that cannot be read forbids.
    const auto allows = [&](CNode* condition, bool wanted) {
        try
        {
            return !condition ||
                   (IsReadable(condition->Access(operation)) && condition->Value(operation).IsTrue() == wanted);
        }
        catch (const AccessException&) // A readable register may lie at an address that cannot be read.
        {
            return false;
        }
    };

    // The order matters: a node that is not implemented reports NI whatever its other conditions
    // say, and later conditions are not even read.
    if (!allows(m_isImplemented, true))
        return NI;
    if (!allows(m_isAvailable, true))
        return NA;
    const EAccessMode mode = Combine(OwnAccess(operation), m_imposedAccess);
    // The lock is read only if there is a right to write that it could take away. A locked RW node
    // becomes RO, a locked WO node NA.
    return !IsWritable(mode) || allows(m_isLocked, false) ? mode : Combine(mode, RO);
}

void CNode::RequireReadable(COperation& operation) const
{
    if (!IsReadable(Access(operation)))
        Fail<AccessException>("is not readable");
}

void CNode::RequireWritable(COperation& operation) const
{
    if (!IsWritable(Access(operation)))
        Fail<AccessException>("is not writable");
}

void CNode::AskForError(COperation& operation) const
{
    // Readability is asked first because Value() throws for an unreadable node; an error node that
    // cannot be read counts as no error.
    if (operation.askForErrors && m_error && IsReadable(m_error->Access(operation)) &&
        m_error->Value(operation).IsTrue())
        Fail<RuntimeException>("reports the error " + m_error->Text(operation));
}

void CNode::Store(COperation& operation, CNumber value)
{
    Descend(operation, [&] {
        RequireWritable(operation);
        // Converted before the check, so that the limits are compared with the very value that
        // Write() receives: 2.9999999 is checked as 3 by an integer.
        if (IsFloat())
            value = value.Float();
        else if (value.IsFloat())
            value = Nearest(value);
        if (operation.verify)
            Check(operation, value);
        Write(operation, value);
        // A pass that only checks has written nothing yet, so there is no outcome to ask the
        // device about.
        if (!operation.checkOnly)
            AskForError(operation);
    });
}

// A fraction that reaches an integer comes from a formula or a float, whose arithmetic misses the integer by a little.
int64_t CNode::Nearest(CNumber value) const
{
    if (!value.FitsInteger())
        Fail<OutOfRangeException>("cannot hold " + value.ToString());
    return value.Integer();
}

void CNode::Check(COperation& operation, CNumber value)
{
    const CNumber min = Limit(operation, ELimit::Min);
    const CNumber max = Limit(operation, ELimit::Max);
    // If the minimum lies above the maximum, no value passes.
    if (!(min <= value && value <= max))
        Fail<OutOfRangeException>("takes values from " + min.ToString() + " to " + max.ToString() + ", not " +
                                  value.ToString());

    // A float's increment is advice: few of its multiples are exact, and the device rounds anyway.
    if (value.IsFloat())
        return;
    const CNumber increment = Limit(operation, ELimit::Inc);
    // Steps count from the minimum, not from zero: with minimum 3 and increment 4, 7 passes and 8
    // is refused.
    if (StepExcess(value.Integer(), min.Integer(), increment.Integer()) != 0)
        Fail<OutOfRangeException>("takes values in steps of " + increment.ToString() + " from " + min.ToString() +
                                  ", not " + value.ToString());
}

CNumber CNode::Limit(COperation& operation, ELimit limit)
{
    return Descend(operation, [&] {
        // The end as the kind of node defines it, which for an integer may still be a fraction:
        // 0.5 to 9.7 becomes 1 to 9 below.
        CNumber end = OwnLimit(operation, limit);
        if (IsFloat() || limit == ELimit::Inc)
            return end.Clamped(IsFloat());

        // The range of an integer that comes from fractions lies inside theirs, so that both its ends can be written.
        if (end.IsFloat())
            end = CNumber(limit == ELimit::Min ? std::ceil(end.Float()) : std::floor(end.Float())).Clamped(false);
        if (limit == ELimit::Min)
            return end;

        // Nor can a maximum between two steps be written: the last step below it can.
        const int64_t increment = Limit(operation, ELimit::Inc).Integer();
        if (increment <= 1)
            return end;
        const int64_t min = Limit(operation, ELimit::Min).Integer();
        // With minimum 3, maximum 12 and increment 4, the excess is 1 and the maximum becomes 11.
        // A maximum below the minimum stays as it is, so that an empty range stays empty.
        return end.Integer() < min ? end : CNumber(end.Integer() - StepExcess(end.Integer(), min, increment));
    });
}

std::string CNode::Text(COperation& operation)
{
    return Descend(operation, [&] {
        RequireReadable(operation);
        return ReadText(operation);
    });
}

void CNode::StoreText(COperation& operation, std::string_view text)
{
    Descend(operation, [&] {
        RequireWritable(operation);
        // WriteText() of a numeric node ends in Store(), so a text meets the same checks as a
        // number.
        WriteText(operation, text);
    });
}

int64_t CNode::MaxTextLength(COperation&)
{
    return kMaxHostTextLength;
}

CNumber CNode::Read(COperation&)
{
    Fail<RuntimeException>("is not a number");
}

void CNode::Write(COperation&, CNumber)
{
    Fail<RuntimeException>("takes no number");
}

CNumber CNode::OwnLimit(COperation&, ELimit limit)
{
    // By default an integer has the increment 1 and a float 0, which stands for none. The widest
    // ends follow; Limit() fits them to the node's type.
    if (limit == ELimit::Inc)
        return CNumber::FromBool(!IsFloat());
    return limit == ELimit::Min ? -kMaxFloat : kMaxFloat;
}

std::string CNode::ReadText(COperation& operation)
{
    const CNumber value = Value(operation);
    if (operation.verify)
        CheckHeld(operation, value);
    return value.ToString();
}

void CNode::WriteText(COperation& operation, std::string_view text)
{
    const auto number = ParseNumber(text);
    // Stricter than Store(): a text that parses as a float is refused by an integer instead of
    // being rounded. A whole number is welcome to a float.
    if (!number || (number->IsFloat() && !IsFloat()))
        Fail<InvalidArgumentException>("cannot take \"" + std::string(text) + '"');
    Store(operation, *number);
}

CNumber CNode::GetNumber(bool verify, bool ignoreCache)
{
    COperation operation(*m_map, verify, ignoreCache);
    const CNumber value = Value(operation);
    if (verify)
    {
        // The value is checked after it has been read, so a verified read throws when the device
        // holds something outside the node's limits.
        CheckHeld(operation, value);
        AskForError(operation);
    }
    return value;
}

void CNode::SetNumber(CNumber value, bool verify)
{
    COperation operation(*m_map, verify);
    operation.Modify([&] { Store(operation, value); });
}

CNumber CNode::GetLimit(ELimit limit)
{
    COperation operation(*m_map);
    // Being available is enough: a write-only node also tells its range.
    if (!IsAvailable(Access(operation)))
        Fail<AccessException>("is not available");
    return Limit(operation, limit);
}

GenICam::gcstring CValueNode::ToString(bool Verify, bool IgnoreCache)
{
    COperation operation(Map(), Verify, IgnoreCache);
    std::string text = Text(operation);
    // Needs no test of `Verify` here, since AskForError() looks at the operation's own setting;
    // ReadText() has done the check of the value.
    AskForError(operation);
    return text;
}

void CValueNode::FromString(const GenICam::gcstring& ValueStr, bool Verify)
{
    COperation operation(Map(), Verify);
    operation.Modify([&] { StoreText(operation, ValueStr); });
}
} // namespace GenApi
