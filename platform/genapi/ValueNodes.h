// The nodes that hold a value themselves or pass it on to another node, and categories.
#pragma once

#include "platform/genapi/Faces.h"

#include <array>

namespace GenApi
{
class CEnumerationNode;

/// A node whose number is its own, that of another node, or one of several such, chosen by an index.
class CHolderNode : public CValueNode
{
public:
    void Take(ETag tag, IProperty& property) override;
    std::string Unit() const override;

protected:
    EAccessMode OwnAccess(COperation& operation) const override;
    CNumber Read(COperation& operation) override;
    void Write(COperation& operation, CNumber value) override;

    /// Null where the number is the node's own.
    CNode* Target(COperation& operation) const { return Chosen(operation).Node(); }

private:
    struct Indexed
    {
        int64_t index;
        COperand value;
    };

    /// Null where the description gives no value for the present index.
    const COperand* Choose(COperation& operation) const;
    const COperand& Chosen(COperation& operation) const;
    void __StoreCopies(COperation& operation, CNumber value);

    std::optional<COperand> m_default;
    CNode* m_selector = nullptr;
    std::vector<Indexed> m_indexed;
    std::vector<CNode*> m_copies;
};

/// An Integer or a Float.
class CNumberNode : public CHolderNode
{
public:
    void Take(ETag tag, IProperty& property) override;

protected:
    CNumber Read(COperation& operation) override;
    void Write(COperation& operation, CNumber value) override;

private:
    CNumber OwnLimit(COperation& operation, ELimit limit) override;
    /// A float that points at an enumeration stands for the NumericValue of its entries.
    CEnumerationNode* NumericEnumeration(COperation& operation) const;
    std::optional<COperand>& Given(ELimit limit) { return m_limits[static_cast<size_t>(limit)]; }

    std::array<std::optional<COperand>, 3> m_limits;
};

class CBooleanNode final : public CHolderNode, public IBoolean
{
public:
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIBoolean; }
    bool GetValue(bool Verify, bool IgnoreCache) override { return GetNumber(Verify, IgnoreCache).IsTrue(); }
    void SetValue(bool Value, bool Verify) override { SetNumber(CNumber::FromBool(Value), Verify); }
    void Take(ETag tag, IProperty& property) override;

private:
    CNumber Read(COperation& operation) override;
    void Write(COperation& operation, CNumber value) override;
    CNumber OwnLimit(COperation&, ELimit limit) override { return CNumber::FromBool(limit != ELimit::Min); }
    void CheckHeld(COperation& operation, CNumber value) override;
    /// Null where the node holds neither its OnValue nor its OffValue.
    std::optional<bool> State(COperation& operation);

    int64_t m_on = 1;
    int64_t m_off = 0;
};

class CCommandNode final : public CHolderNode, public ICommand
{
public:
    EInterfaceType GetPrincipalInterfaceType() const override { return intfICommand; }
    void Execute(bool Verify) override { SetNumber({}, Verify); }
    void Take(ETag tag, IProperty& property) override;

private:
    void Write(COperation& operation, CNumber value) override;
    void WriteText(COperation& operation, std::string_view text) override;

    COperand m_commandValue{int64_t{1}};
};

/// Entries of different enumerations often share a name, so their nodes bear the enumeration's too.
std::string EntryNodeName(std::string_view enumeration, std::string_view entry);

class CEnumEntryNode final : public CValueNode, public IEnumEntry
{
public:
    explicit CEnumEntryNode(std::string_view symbolic) : m_symbolic(symbolic) {}

    EInterfaceType GetPrincipalInterfaceType() const override { return intfIEnumEntry; }
    int64_t GetValue() override { return m_number; }
    GenICam::gcstring GetSymbolic() const override { return m_symbolic; }
    void Take(ETag tag, IProperty& property) override;

    const std::string& Symbolic() const { return m_symbolic; }
    double NumericValue() const { return m_numericValue.value_or(static_cast<double>(m_number)); }

private:
    CNumber Read(COperation&) override { return m_number; }

    std::string m_symbolic;
    int64_t m_number = 0;
    std::optional<double> m_numericValue;
};

class CEnumerationNode final : public CHolderNode, public IEnumeration
{
public:
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIEnumeration; }
    int64_t GetIntValue(bool Verify, bool IgnoreCache) override { return GetNumber(Verify, IgnoreCache).Integer(); }
    void SetIntValue(int64_t Value, bool Verify) override { SetNumber(Value, Verify); }
    void GetEntries(NodeList_t& Entries) override { Entries.assign(m_entries.begin(), m_entries.end()); }
    IEnumEntry* GetEntryByName(const GenICam::gcstring& Symbolic) override;
    IEnumEntry* GetCurrentEntry(bool Verify, bool IgnoreCache) override;

    void AddEntry(CEnumEntryNode& entry) { m_entries.push_back(&entry); }
    void Take(ETag tag, IProperty& property) override;

    std::vector<CEnumEntryNode*> AvailableEntries(COperation& operation) const;
    CEnumEntryNode& CurrentEntry(COperation& operation);
    /// The available entry whose NumericValue is nearest.
    CEnumEntryNode& NearestEntry(COperation& operation, double numericValue) const;

private:
    CNumber Read(COperation& operation) override { return CHolderNode::Read(operation).Integer(); }
    std::string ReadText(COperation& operation) override;
    void WriteText(COperation& operation, std::string_view text) override;
    void Check(COperation& operation, CNumber value) override;

    /// Entries may share a value or a name where only one of them is available at a time; that one is preferred.
    template <class Matches>
    CEnumEntryNode* FindEntry(COperation& operation, Matches matches) const;
    void RequireAvailable(COperation& operation, const CEnumEntryNode* entry, std::string_view wanted) const;

    std::vector<CEnumEntryNode*> m_entries;
    size_t m_entriesLinked = 0;
};

class CStringNode : public CValueNode
{
public:
    void Take(ETag tag, IProperty& property) override;
    int64_t MaxTextLength(COperation& operation) override;

protected:
    EAccessMode OwnAccess(COperation& operation) const override { return m_target ? m_target->Access(operation) : RW; }
    std::string ReadText(COperation& operation) override { return m_target ? m_target->Text(operation) : m_text; }
    void WriteText(COperation& operation, std::string_view text) override;

private:
    CNode* m_target = nullptr;
    std::string m_text;
};

class CCategoryNode final : public CValueNode, public ICategory
{
public:
    EInterfaceType GetPrincipalInterfaceType() const override { return intfICategory; }
    void GetFeatures(FeatureList_t& Features) const override;
    void Take(ETag tag, IProperty& property) override;
};
} // namespace GenApi
