// Where a value comes from and as which type it is shown are independent: each of these puts one interface on any
// source.
#pragma once

#include "platform/genapi/Node.h"

namespace GenApi
{
template <class Source>
class CIntegerFace final : public Source, public IInteger
{
public:
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIInteger; }
    int64_t GetValue(bool Verify, bool IgnoreCache) override { return this->GetNumber(Verify, IgnoreCache).Integer(); }
    void SetValue(int64_t Value, bool Verify) override { this->SetNumber(Value, Verify); }
    int64_t GetMin() override { return this->GetLimit(ELimit::Min).Integer(); }
    int64_t GetMax() override { return this->GetLimit(ELimit::Max).Integer(); }
    int64_t GetInc() override { return this->GetLimit(ELimit::Inc).Integer(); }

private:
    CNumber Read(COperation& operation) override { return Source::Read(operation).Truncated(); }
};

template <class Source>
class CFloatFace final : public Source, public IFloat
{
public:
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIFloat; }
    double GetValue(bool Verify, bool IgnoreCache) override { return this->GetNumber(Verify, IgnoreCache).Float(); }
    void SetValue(double Value, bool Verify) override { this->SetNumber(Value, Verify); }
    double GetMin() override { return this->GetLimit(ELimit::Min).Float(); }
    double GetMax() override { return this->GetLimit(ELimit::Max).Float(); }
    bool HasInc() override { return this->GetLimit(ELimit::Inc).IsTrue(); }
    GenICam::gcstring GetUnit() const override
    {
        // The unit may come from the node that a value stands on, and a write replaces that operand.
        const AutoLock lock(this->Map().GetLock());
        return Unit();
    }

    double GetInc() override
    {
        const CNumber increment = this->GetLimit(ELimit::Inc);
        if (!increment.IsTrue())
            this->template Fail<GenICam::RuntimeException>("has no increment");
        return increment.Float();
    }

    void Take(ETag tag, IProperty& property) override
    {
        if (tag == ETag::Unit)
            m_unit = property.Word();
        else
            Source::Take(tag, property);
    }

    std::string Unit() const override { return m_unit.empty() ? Source::Unit() : m_unit; }

private:
    CNumber Read(COperation& operation) override { return Source::Read(operation).Float(); }

    std::string m_unit;
};

template <class Source>
class CStringFace final : public Source, public IString
{
public:
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIString; }
    GenICam::gcstring GetValue(bool Verify, bool IgnoreCache) override { return Source::ToString(Verify, IgnoreCache); }
    void SetValue(const GenICam::gcstring& Value, bool Verify) override { Source::FromString(Value, Verify); }

    int64_t GetMaxLength() override
    {
        COperation operation(this->Map());
        return this->MaxTextLength(operation);
    }

private:
    void WriteText(COperation& operation, std::string_view text) override
    {
        if (const int64_t max = this->MaxTextLength(operation); std::ssize(text) > max)
            this->template Fail<GenICam::OutOfRangeException>("takes at most " + std::to_string(max) + " characters");
        Source::WriteText(operation, text);
        this->AskForError(operation);
    }
};
} // namespace GenApi
