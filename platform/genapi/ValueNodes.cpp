#include "platform/genapi/ValueNodes.h"

#include <algorithm>
#include <numeric>

namespace GenApi
{
using GenICam::AccessException;
using GenICam::InvalidArgumentException;
using GenICam::RuntimeException;

void CHolderNode::Take(ETag tag, IProperty& property)
{
    const auto index = [&] { return property.NumberOf(property.Attribute("Index")).Integer(); };
    switch (tag)
    {
    case ETag::Value:
    case ETag::ValueDefault:
        m_default = property.Number();
        break;
    case ETag::pValue:
    case ETag::pValueDefault:
        m_default = property.Link(ELink::Value);
        break;
    // clang-format off
    case ETag::pIndex:        m_selector = &property.Link(ELink::Value); break;
    case ETag::ValueIndexed:  m_indexed.push_back({index(), property.Number()}); break;
    case ETag::pValueIndexed: m_indexed.push_back({index(), property.Link(ELink::Value)}); break;
    case ETag::pValueCopy:    m_copies.push_back(&property.Link(ELink::Value)); break;
    default:                  CValueNode::Take(tag, property);
        // clang-format on
    }
}

std::string CHolderNode::Unit() const
{
    return m_default && m_default->Node() ? m_default->Node()->Unit() : std::string();
}

const COperand* CHolderNode::Choose(COperation& operation) const
{
    if (m_selector)
    {
        operation.Spend(m_indexed.size());
        const int64_t index = m_selector->Value(operation).Integer();
        for (const Indexed& indexed : m_indexed)
            if (indexed.index == index)
                return &indexed.value;
    }
    return m_default ? &*m_default : nullptr;
}

const COperand& CHolderNode::Chosen(COperation& operation) const
{
    const COperand* const chosen = Choose(operation);
    if (!chosen)
        Fail<AccessException>("has no value");
    return *chosen;
}

EAccessMode CHolderNode::OwnAccess(COperation& operation) const
{
    if (m_selector && !IsReadable(m_selector->Access(operation)))
        return NA;
    const COperand* const chosen = Choose(operation);
    if (!chosen)
        return NA;
    return chosen->Node() ? chosen->Node()->Access(operation) : RW;
}

CNumber CHolderNode::Read(COperation& operation)
{
    return Chosen(operation).Value(operation);
}

void CHolderNode::Write(COperation& operation, CNumber value)
{
    // Each copy checks the value before anything is written, as the node's own target does.
    if (operation.verify && !operation.checkOnly && !m_copies.empty())
        operation.CheckOnly([&] { __StoreCopies(operation, value); });

    const COperand& chosen = Chosen(operation);
    if (chosen.Node())
    {
        chosen.Node()->Store(operation, value);
    }
    else if (!operation.checkOnly)
    {
        const_cast<COperand&>(chosen) = value;
        operation.Changed(*this);
    }
    __StoreCopies(operation, value);
}

// One description serves a family of devices, and copies its value to parts that only some of them have.
void CHolderNode::__StoreCopies(COperation& operation, CNumber value)
{
    operation.Spend(m_copies.size());
    for (CNode* copy : m_copies)
        if (IsAvailable(copy->Access(operation)))
            copy->Store(operation, value);
}

void CNumberNode::Take(ETag tag, IProperty& property)
{
    switch (tag)
    {
    // clang-format off
    case ETag::Min:  Given(ELimit::Min) = property.Number(); break;
    case ETag::Max:  Given(ELimit::Max) = property.Number(); break;
    case ETag::Inc:  Given(ELimit::Inc) = property.Number(); break;
    case ETag::pMin: Given(ELimit::Min) = property.Link(ELink::Limit); break;
    case ETag::pMax: Given(ELimit::Max) = property.Link(ELink::Limit); break;
    case ETag::pInc: Given(ELimit::Inc) = property.Link(ELink::Limit); break;
    default:         CHolderNode::Take(tag, property);
        // clang-format on
    }
}

CEnumerationNode* CNumberNode::NumericEnumeration(COperation& operation) const
{
    CNode* const target = IsFloat() ? Target(operation) : nullptr;
    const bool found = target && target->GetPrincipalInterfaceType() == intfIEnumeration;
    return found ? static_cast<CEnumerationNode*>(target) : nullptr;
}

// An Integer over a float holds a whole number in other units, which the float's arithmetic misses by a little.
CNumber CNumberNode::Read(COperation& operation)
{
    if (CEnumerationNode* const enumeration = NumericEnumeration(operation))
        return enumeration->CurrentEntry(operation).NumericValue();
    const CNumber value = CHolderNode::Read(operation);
    return IsFloat() || !value.IsFloat() ? value : CNumber(value.Integer());
}

void CNumberNode::Write(COperation& operation, CNumber value)
{
    if (const CEnumerationNode* const enumeration = NumericEnumeration(operation))
        value = enumeration->NearestEntry(operation, value.Float()).GetValue();
    CHolderNode::Write(operation, value);
}

CNumber CNumberNode::OwnLimit(COperation& operation, ELimit limit)
{
    if (const std::optional<COperand>& given = Given(limit))
        return given->Value(operation);

    CNode* const target = Target(operation);
    if (!target)
        return CHolderNode::OwnLimit(operation, limit);
    if (const CEnumerationNode* const enumeration = NumericEnumeration(operation))
    {
        if (limit == ELimit::Inc)
            return CHolderNode::OwnLimit(operation, limit);
        return enumeration->NearestEntry(operation, limit == ELimit::Min ? -kMaxFloat : kMaxFloat).NumericValue();
    }
    // The steps of an integer are those of a float over it too, but a float's steps are none of an integer.
    if (limit == ELimit::Inc && target->IsFloat() && !IsFloat())
        return CHolderNode::OwnLimit(operation, limit);
    return target->Limit(operation, limit);
}

void CBooleanNode::Take(ETag tag, IProperty& property)
{
    if (tag == ETag::OnValue)
        m_on = property.Number().Integer();
    else if (tag == ETag::OffValue)
        m_off = property.Number().Integer();
    else
        CHolderNode::Take(tag, property);
}

std::optional<bool> CBooleanNode::State(COperation& operation)
{
    const int64_t value = CHolderNode::Read(operation).Integer();
    if (value == m_on)
        return true;
    if (value == m_off)
        return false;
    return std::nullopt;
}

// A Boolean is on where it holds its OnValue. Any other value lies outside its range: a verified read reports that, and
// one that does not verify reads false.
CNumber CBooleanNode::Read(COperation& operation)
{
    return CNumber::FromBool(State(operation).value_or(false));
}

void CBooleanNode::CheckHeld(COperation& operation, CNumber value)
{
    if (!State(operation))
        Fail<GenICam::OutOfRangeException>("holds " + CHolderNode::Read(operation).ToString() + ", which is neither " +
                                           std::to_string(m_on) + " nor " + std::to_string(m_off));
    CHolderNode::CheckHeld(operation, value);
}

void CBooleanNode::Write(COperation& operation, CNumber value)
{
    CHolderNode::Write(operation, value.IsTrue() ? m_on : m_off);
}

void CCommandNode::Take(ETag tag, IProperty& property)
{
    if (tag == ETag::CommandValue)
        m_commandValue = property.Number();
    else if (tag == ETag::pCommandValue)
        m_commandValue = property.Link(ELink::Value);
    else
        CHolderNode::Take(tag, property);
}

void CCommandNode::Write(COperation& operation, CNumber)
{
    operation.isCommand = true;
    CHolderNode::Write(operation, m_commandValue.Value(operation));
}

void CCommandNode::WriteText(COperation&, std::string_view)
{
    Fail<InvalidArgumentException>("is a command and takes no value");
}

std::string EntryNodeName(std::string_view enumeration, std::string_view entry)
{
    constexpr std::string_view kPrefix = "EnumEntry_";
    std::string name;
    name.reserve(kPrefix.size() + enumeration.size() + 1 + entry.size());
    name.append(kPrefix).append(enumeration).append(1, '_').append(entry);
    return name;
}

void CEnumEntryNode::Take(ETag tag, IProperty& property)
{
    switch (tag)
    {
    // clang-format off
    case ETag::Value:        m_number = property.Number().Integer(); break;
    case ETag::NumericValue: m_numericValue = property.Number().Float(); break;
    case ETag::Symbolic:     m_symbolic = property.Word(); break;
    default:                 CValueNode::Take(tag, property);
        // clang-format on
    }
}

void CEnumerationNode::Take(ETag tag, IProperty& property)
{
    if (tag == ETag::EnumEntry)
        property.Depend(*m_entries[m_entriesLinked++], ELink::Limit);
    else
        CHolderNode::Take(tag, property);
}

template <class Matches>
CEnumEntryNode* CEnumerationNode::FindEntry(COperation& operation, Matches matches) const
{
    operation.Spend(m_entries.size());
    CEnumEntryNode* found = nullptr;
    for (CEnumEntryNode* entry : m_entries)
        if (matches(*entry) && (!found || !IsAvailable(found->Access(operation))))
            found = entry;
    return found;
}

IEnumEntry* CEnumerationNode::GetEntryByName(const GenICam::gcstring& Symbolic)
{
    COperation operation(Map());
    return FindEntry(operation, [&](CEnumEntryNode& entry) { return entry.Symbolic() == Symbolic; });
}

IEnumEntry* CEnumerationNode::GetCurrentEntry(bool Verify, bool IgnoreCache)
{
    const int64_t value = GetIntValue(Verify, IgnoreCache);
    COperation operation(Map());
    return FindEntry(operation, [&](CEnumEntryNode& entry) { return entry.GetValue() == value; });
}

std::vector<CEnumEntryNode*> CEnumerationNode::AvailableEntries(COperation& operation) const
{
    operation.Spend(m_entries.size());
    std::vector<CEnumEntryNode*> entries = m_entries;
    std::erase_if(entries, [&](const CEnumEntryNode* entry) { return !IsAvailable(entry->Access(operation)); });
    return entries;
}

CEnumEntryNode& CEnumerationNode::CurrentEntry(COperation& operation)
{
    const int64_t value = Value(operation).Integer();
    CEnumEntryNode* const current = FindEntry(operation, [&](auto& entry) { return entry.GetValue() == value; });
    if (!current)
        Fail<RuntimeException>("holds " + std::to_string(value) + ", which is none of its entries");
    return *current;
}

CEnumEntryNode& CEnumerationNode::NearestEntry(COperation& operation, double numericValue) const
{
    // Comparing with the midpoint keeps working where the value is so far off that all distances round to the same.
    const auto isNearer = [&](const CEnumEntryNode* first, const CEnumEntryNode* second) {
        const double a = first->NumericValue();
        const double b = second->NumericValue();
        return a != b && (a < b) == (numericValue < std::midpoint(a, b));
    };
    const std::vector<CEnumEntryNode*> entries = AvailableEntries(operation);
    if (entries.empty())
        Fail<AccessException>("has no available entry");
    return **std::min_element(entries.begin(), entries.end(), isNearer);
}

void CEnumerationNode::RequireAvailable(COperation& operation, const CEnumEntryNode* entry,
                                        std::string_view wanted) const
{
    if (!entry)
        Fail<InvalidArgumentException>("has no entry " + std::string(wanted));
    if (operation.verify && !IsAvailable(entry->Access(operation)))
        Fail<AccessException>("does not offer the entry " + entry->Symbolic() + " at present");
}

void CEnumerationNode::Check(COperation& operation, CNumber value)
{
    const auto matches = [&](CEnumEntryNode& entry) { return entry.GetValue() == value.Integer(); };
    RequireAvailable(operation, FindEntry(operation, matches), value.ToString());
}

std::string CEnumerationNode::ReadText(COperation& operation)
{
    const CEnumEntryNode& entry = CurrentEntry(operation);
    RequireAvailable(operation, &entry, {});
    return entry.Symbolic();
}

void CEnumerationNode::WriteText(COperation& operation, std::string_view text)
{
    text = Trimmed(text);
    CEnumEntryNode* const named = FindEntry(operation, [&](auto& entry) { return entry.Symbolic() == text; });
    RequireAvailable(operation, named, text);
    Store(operation, named->GetValue());
}

void CStringNode::Take(ETag tag, IProperty& property)
{
    if (tag == ETag::Value)
        m_text = property.Text();
    else if (tag == ETag::pValue)
        m_target = &property.Link(ELink::Value);
    else
        CValueNode::Take(tag, property);
}

int64_t CStringNode::MaxTextLength(COperation& operation)
{
    if (!m_target)
        return CValueNode::MaxTextLength(operation);
    return operation.Descend([&] { return m_target->MaxTextLength(operation); });
}

void CStringNode::WriteText(COperation& operation, std::string_view text)
{
    if (m_target)
        return m_target->StoreText(operation, text);
    m_text = text;
    operation.Changed(*this);
}

void CCategoryNode::Take(ETag tag, IProperty& property)
{
    if (tag == ETag::pFeature)
        property.Link(ELink::Member);
    else
        CValueNode::Take(tag, property);
}

void CCategoryNode::GetFeatures(FeatureList_t& Features) const
{
    Features.clear();
    for (const CLinkGraph::End& source : Map().Links().Sources(Index()))
        if (source.kind == ELink::Member)
            if (auto* const feature = dynamic_cast<CValueNode*>(Map().Nodes()[source.node].get()))
                Features.push_back(feature);
}
} // namespace GenApi
