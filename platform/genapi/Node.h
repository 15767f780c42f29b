// What all nodes have in common.
//
// A node has two sides. The interfaces are for callers outside, and each of their calls begins an operation. Nodes call
// each other on the inner side, which passes that operation along.
#pragma once

#include "platform/genapi/Description.h"
#include "platform/genapi/Operation.h"

namespace GenApi
{
enum class ELimit : uint8_t
{
    Min,
    Max,
    Inc ///< 0 for a float that has none.
};

/// The longest string that a node keeps by itself, without a register.
constexpr int64_t kMaxHostTextLength = 65536;

/// What both modes allow.
EAccessMode Combine(EAccessMode first, EAccessMode second);
EAccessMode ParseAccessMode(IProperty& property);

class CNode : public INode
{
public:
    EAccessMode GetAccessMode() const override;
    GenICam::gcstring GetName() const override { return m_name; }
    GenICam::gcstring GetDisplayName() const override { return m_displayName.empty() ? m_name : m_displayName; }
    EVisibility GetVisibility() const override { return m_visibility; }
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIBase; }
    void GetParents(NodeList_t& Parents) const override;
    CallbackHandleType RegisterCallback(std::function<void(INode*)> callback, ECallbackType type) override;
    void Deregister(Callback& callback);

    // The steps of building, in their order. A class passes the elements that it does not know on to its base.
    void Enrol(CNodeMap& map, NodeIndex index, std::string name);
    virtual void Take(ETag tag, IProperty& property);
    virtual void Finish(CFormulaCompiler&) {}

    const std::string& Name() const { return m_name; }
    NodeIndex Index() const { return m_index; }
    CNodeMap& Map() const { return *m_map; }
    bool IsStreamable() const { return m_streamable; }
    bool IsSelector() const { return m_isSelector; }
    bool IsFloat() const { return GetPrincipalInterfaceType() == intfIFloat; }
    const std::vector<std::shared_ptr<Callback>>& Callbacks() const { return m_callbacks; }

    // These and the node's other calls on the inner side name the node in a calculation of its own that has no result.
    EAccessMode Access(COperation& operation) const
    {
        return operation.Remember(m_access, [&] { return Naming([&] { return CombineAccess(operation); }); });
    }

    CNumber Value(COperation& operation)
    {
        return operation.Remember(m_value, [&] {
            return Naming([&] {
                RequireReadable(operation);
                return Read(operation);
            });
        });
    }

    void Store(COperation& operation, CNumber value);
    CNumber Limit(COperation& operation, ELimit limit);
    std::string Text(COperation& operation);
    void StoreText(COperation& operation, std::string_view text);

    virtual int64_t MaxTextLength(COperation& operation);
    virtual std::string Unit() const { return {}; }
    virtual void DropCache() {}
    /// Hands over the data of the node's event, which only a port keeps. The caller invalidates the node afterwards.
    virtual void SetMessage(std::optional<std::string_view>) {}

    template <class Exception>
    [[noreturn]] void Fail(const std::string& predicate) const
    {
        throw Exception("Node \"" + m_name + "\" " + predicate);
    }

protected:
    /// Runs work of the node's own. A calculation in it that has no result, such as a formula's division by zero,
    /// fails in the node's name; one that a node asked by the work has named already keeps that name.
    template <class Work>
    auto Naming(Work&& work) const -> decltype(work())
    {
        try
        {
            return work();
        }
        catch (const CNamedArithmeticException&)
        {
            throw;
        }
        catch (const CArithmeticException& failure)
        {
            Fail<CNamedArithmeticException>(std::string("has no result: ") + failure.what());
        }
    }

    /// Runs work of the node's own one link further down.
    template <class Work>
    auto Descend(COperation& operation, Work&& work) const -> decltype(work())
    {
        return operation.Descend([&] { return Naming(work); });
    }

    // What a kind of node defines. Access has been checked when these are called.
    virtual EAccessMode OwnAccess(COperation&) const { return RO; }
    virtual CNumber Read(COperation& operation);
    virtual void Write(COperation& operation, CNumber value);
    virtual CNumber OwnLimit(COperation& operation, ELimit limit);
    virtual std::string ReadText(COperation& operation);
    virtual void WriteText(COperation& operation, std::string_view text);
    /// Throws unless the node may hold the value.
    virtual void Check(COperation& operation, CNumber value);
    /// Throws unless the value that the node has read is one that it may hold.
    virtual void CheckHeld(COperation& operation, CNumber value) { Check(operation, value); }

    void RequireReadable(COperation& operation) const;
    void RequireWritable(COperation& operation) const;
    void AskForError(COperation& operation) const;

    // The interfaces' calls that every numeric kind shares.
    CNumber GetNumber(bool verify, bool ignoreCache);
    void SetNumber(CNumber value, bool verify);
    CNumber GetLimit(ELimit limit);

private:
    EAccessMode CombineAccess(COperation& operation) const;
    int64_t Nearest(CNumber value) const;

    CNodeMap* m_map = nullptr;
    mutable Memo<EAccessMode> m_access;
    Memo<CNumber> m_value;
    std::string m_name;
    std::string m_displayName;
    CNode* m_isImplemented = nullptr;
    CNode* m_isAvailable = nullptr;
    CNode* m_isLocked = nullptr;
    CNode* m_error = nullptr;
    std::vector<std::shared_ptr<Callback>> m_callbacks;
    NodeIndex m_index = 0;
    EAccessMode m_imposedAccess = RW;
    EVisibility m_visibility = Beginner;
    bool m_streamable = false;
    bool m_isSelector = false;
};

/// A node of a kind that we do not know. It is there so that links to it do not dangle.
class CForeignNode final : public CNode
{
public:
    void Take(ETag, IProperty&) override {}

private:
    EAccessMode OwnAccess(COperation&) const override { return NI; }
};

class CValueNode : public CNode, public virtual IValue
{
public:
    INode* GetNode() override { return this; }
    GenICam::gcstring ToString(bool Verify, bool IgnoreCache) override;
    void FromString(const GenICam::gcstring& ValueStr, bool Verify) override;
};

/// A number that a description gives either as such or by a link.
class COperand
{
public:
    COperand() = default;
    COperand(CNumber literal) : m_literal(literal) {}
    COperand(CNode& node) : m_node(&node) {}

    CNode* Node() const { return m_node; }
    CNumber Value(COperation& operation) const { return m_node ? m_node->Value(operation) : m_literal; }

private:
    CNode* m_node = nullptr;
    CNumber m_literal;
};
} // namespace GenApi
