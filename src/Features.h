// The seven typed features. Each public operation makes the checks of CFeatureFrame and then runs the private operation
// of the same name, which calls the node and turns its GenICam exceptions into internal errors.
#pragma once

#include "src/Boundary.h"
#include "src/QVFeatureControl.h"

// Ties a feature to its node by name rather than by pointer. The constructor copies the name and
// shares the source, and _Call finds the node again whenever the source has been opened anew, so a
// feature object can outlive the node map it was made from.
template <class FeatureInterface, class NodeInterface, GenApi::EInterfaceType NodeType>
class CFeatureFrame : public FeatureInterface, public IBaseFeature
{
public:
    using Interface = FeatureInterface;
    using Node = NodeInterface;
    // Must name the same interface as NodeInterface; the compiler does not check that the two
    // agree.
    static constexpr GenApi::EInterfaceType kNodeType = NodeType;

protected:
    // The node is needed just long enough to read its name and is not kept. The place comes from
    // the derived constructor, so a refused null is reported from there.
    CFeatureFrame(Node* node, const CQVFeatureControl* owner, const SourcePlace& place)
    {
        if (node == nullptr || owner == nullptr)
            throw CUnexpectedError("NULL pointer dereferenced", place);
        m_name = node->GetNode()->GetName();
        // Shared ownership keeps the source alive for the feature even if the owner is destroyed
        // first.
        m_source = owner->GetSource();
    }

    // The common path of the operations. The return type is deduced as a value, so a result such
    // as a string is constructed before the use ends, and an operation without a result works too.
    template <class Operation, class... Arguments>
    auto _Call(const SourcePlace& place, Operation operation, const Arguments&... arguments)
    {
        return Guarded([&] {
            // Must be taken before m_opening and m_node are touched, and lives until the operation
            // has returned, so the node map cannot change under a running call.
            const CFeatureSource::CUse use(*m_source, place);
            // A node pointer is good for one opening only. With m_opening at 3 and a use numbered
            // 4 the node is looked up by name; a second call under 4 reuses the pointer.
            if (m_opening != use->number)
            {
                m_node = CQVFeatureControl::__GetNodeHandle<Node>(use, m_name.c_str());
                // Recorded after the lookup, so if that throws, the old number stays and the next
                // call looks the node up again.
                m_opening = use->number;
            }
            return operation(*m_node, arguments...);
        });
    }

private:
    std::string m_name;
    std::shared_ptr<const CFeatureSource> m_source;

    // The node, and the opening whose node map it belongs to. The lock of the open node map guards both.
    Node* m_node = nullptr;
    // The initial 0 must differ from the number of a real opening, because a match skips the
    // lookup while m_node is still null.
    uint64_t m_opening = 0;
};

class CIntFeature final : public CFeatureFrame<IIntFeature, GenApi::IInteger, GenApi::intfIInteger>
{
public:
    CIntFeature(Node* node, const CQVFeatureControl* owner) : CFeatureFrame(node, owner, QV_HERE) {}

    int64_t GetMin() override { return _Call(QV_HERE, __GetMin); }
    int64_t GetMax() override { return _Call(QV_HERE, __GetMax); }
    int64_t GetInc() override { return _Call(QV_HERE, __GetInc); }
    int64_t GetValue() override { return _Call(QV_HERE, __GetValue); }
    void SetValue(int64_t value) override { _Call(QV_HERE, __SetValue, value); }

private:
    // The operations are static and receive the node as an argument, so they cannot reach it
    // except through the checks in _Call.
    static int64_t __GetMin(Node& node);
    static int64_t __GetMax(Node& node);
    static int64_t __GetInc(Node& node);
    static int64_t __GetValue(Node& node);
    static void __SetValue(Node& node, int64_t value);
};

class CFloatFeature final : public CFeatureFrame<IFloatFeature, GenApi::IFloat, GenApi::intfIFloat>
{
public:
    CFloatFeature(Node* node, const CQVFeatureControl* owner) : CFeatureFrame(node, owner, QV_HERE) {}

    double GetMin() override { return _Call(QV_HERE, __GetMin); }
    double GetMax() override { return _Call(QV_HERE, __GetMax); }
    // A float node need not have an increment, so callers should ask this before GetInc.
    bool HasInc() override { return _Call(QV_HERE, __HasInc); }
    double GetInc() override { return _Call(QV_HERE, __GetInc); }
    Orvesta::qvstring GetUnit() override { return _Call(QV_HERE, __GetUnit); }
    double GetValue() override { return _Call(QV_HERE, __GetValue); }
    void SetValue(double value) override { _Call(QV_HERE, __SetValue, value); }

private:
    static double __GetMin(Node& node);
    static double __GetMax(Node& node);
    static bool __HasInc(Node& node);
    static double __GetInc(Node& node);
    static Orvesta::qvstring __GetUnit(Node& node);
    static double __GetValue(Node& node);
    static void __SetValue(Node& node, double value);
};

class CEnumFeature final : public CFeatureFrame<IEnumFeature, GenApi::IEnumeration, GenApi::intfIEnumeration>
{
public:
    CEnumFeature(Node* node, const CQVFeatureControl* owner) : CFeatureFrame(node, owner, QV_HERE) {}

    Orvesta::qvstring_vector GetEnumEntryList() override { return _Call(QV_HERE, __GetEnumEntryList); }
    Orvesta::qvstring GetValue() override { return _Call(QV_HERE, __GetValue); }
    void SetValue(const Orvesta::qvstring& name) override { _Call(QV_HERE, __SetValue, name); }

private:
    static Orvesta::qvstring_vector __GetEnumEntryList(Node& node);
    static Orvesta::qvstring __GetValue(Node& node);
    static void __SetValue(Node& node, const Orvesta::qvstring& name);
};

class CBoolFeature final : public CFeatureFrame<IBoolFeature, GenApi::IBoolean, GenApi::intfIBoolean>
{
public:
    CBoolFeature(Node* node, const CQVFeatureControl* owner) : CFeatureFrame(node, owner, QV_HERE) {}

    bool GetValue() override { return _Call(QV_HERE, __GetValue); }
    void SetValue(bool value) override { _Call(QV_HERE, __SetValue, value); }

private:
    static bool __GetValue(Node& node);
    static void __SetValue(Node& node, bool value);
};

class CStringFeature final : public CFeatureFrame<IStringFeature, GenApi::IString, GenApi::intfIString>
{
public:
    CStringFeature(Node* node, const CQVFeatureControl* owner) : CFeatureFrame(node, owner, QV_HERE) {}

    Orvesta::qvstring GetValue() override { return _Call(QV_HERE, __GetValue); }
    void SetValue(const Orvesta::qvstring& value) override { _Call(QV_HERE, __SetValue, value); }
    int64_t GetStringMaxLength() override { return _Call(QV_HERE, __GetStringMaxLength); }

private:
    static Orvesta::qvstring __GetValue(Node& node);
    static void __SetValue(Node& node, const Orvesta::qvstring& value);
    static int64_t __GetStringMaxLength(Node& node);
};

class CCommandFeature final : public CFeatureFrame<ICommandFeature, GenApi::ICommand, GenApi::intfICommand>
{
public:
    CCommandFeature(Node* node, const CQVFeatureControl* owner) : CFeatureFrame(node, owner, QV_HERE) {}

    void Execute() override { _Call(QV_HERE, __Execute); }

private:
    static void __Execute(Node& node);
};

class CRegisterFeature final : public CFeatureFrame<IRegisterFeature, GenApi::IRegister, GenApi::intfIRegister>
{
public:
    CRegisterFeature(Node* node, const CQVFeatureControl* owner) : CFeatureFrame(node, owner, QV_HERE) {}

    int64_t GetLength() override { return _Call(QV_HERE, __GetLength); }
    // Only the pointer is passed on, not the bytes, so the caller's memory must stay valid for
    // length bytes until the call returns.
    void GetBuffer(uint8_t* buffer, int64_t length) override { _Call(QV_HERE, __GetBuffer, buffer, length); }
    void SetBuffer(const uint8_t* buffer, int64_t length) override { _Call(QV_HERE, __SetBuffer, buffer, length); }

private:
    static int64_t __GetLength(Node& node);
    static void __GetBuffer(Node& node, uint8_t* buffer, int64_t length);
    static void __SetBuffer(Node& node, const uint8_t* buffer, int64_t length);
    // The const pointer fits both the buffer that __GetBuffer fills and the one that __SetBuffer
    // reads.
    static void __CheckBuffer(Node& node, const uint8_t* buffer, int64_t length, const SourcePlace& place);
};
