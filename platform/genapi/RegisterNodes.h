// The nodes that stand for bytes behind a port. Only they cache what the device holds.
#pragma once

#include "platform/genapi/Node.h"

namespace GenApi
{
class CPortNode;

class CRegisterNode : public CValueNode, public IRegister
{
public:
    int64_t GetLength() override;
    void Get(uint8_t* pBuffer, int64_t Length, bool Verify, bool IgnoreCache) override;
    void Set(const uint8_t* pBuffer, int64_t Length, bool Verify) override;

    void Take(ETag tag, IProperty& property) override;
    void Finish(CFormulaCompiler& formulas) override;
    void DropCache() override { m_cacheIsValid = false; }

    /// For the port, which is about to write these bytes. It stops watching the register when this is false.
    bool KeepsCacheDespite(int64_t address, size_t length);

protected:
    enum class ECaching : uint8_t
    {
        WriteThrough,
        WriteAround,
        NoCache
    };

    EAccessMode OwnAccess(COperation& operation) const override;

    int64_t Address(COperation& operation) const;
    size_t ByteCount(COperation& operation) const;
    void RequireLength(COperation& operation, int64_t length) const;
    std::string ReadBytes(COperation& operation);
    void WriteBytes(COperation& operation, std::string_view bytes);

    CPortNode* m_port = nullptr;
    EAccessMode m_mode = RO;
    ECaching m_caching = ECaching::WriteThrough;

private:
    /// A part of the address that the description does not fix.
    struct Term
    {
        CNode* node;
        std::optional<COperand> factor; ///< The register's length unless given.
    };

    /// False where the bytes may not be cached.
    bool Cache(int64_t address, std::string_view bytes);

    bool m_cacheIsValid = false;
    bool m_isWatched = false;
    int64_t m_fixedAddress = 0;
    std::vector<Term> m_terms;
    COperand m_length;
    int64_t m_cachedAddress = 0;
    std::string m_cache;
};

/// Bytes without a meaning. Their text is hexadecimal.
class CRawRegister final : public CRegisterNode
{
public:
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIRegister; }

private:
    std::string ReadText(COperation& operation) override;
    void WriteText(COperation& operation, std::string_view text) override;
};

/// A register of up to eight bytes that hold one number.
class CWordRegister : public CRegisterNode
{
public:
    void Take(ETag tag, IProperty& property) override;

protected:
    unsigned BitCount(COperation& operation) const;
    uint64_t ReadWord(COperation& operation);
    void WriteWord(COperation& operation, uint64_t word);

    bool m_bigEndian = false;
};

/// An IntReg, a MaskedIntReg or an entry of a StructReg.
class CIntegerRegister : public CWordRegister
{
public:
    void Take(ETag tag, IProperty& property) override;

protected:
    CNumber Read(COperation& operation) override;
    void Write(COperation& operation, CNumber value) override;
    CNumber OwnLimit(COperation& operation, ELimit limit) override;

private:
    struct Field
    {
        unsigned shift;
        uint64_t mask; ///< Before the shift.
        bool isWhole;
    };

    Field FieldOf(COperation& operation) const;

    bool m_signed = false;
    std::optional<uint8_t> m_lsb;
    std::optional<uint8_t> m_msb;
};

class CFloatRegister : public CWordRegister
{
protected:
    CNumber Read(COperation& operation) override;
    void Write(COperation& operation, CNumber value) override;
    CNumber OwnLimit(COperation& operation, ELimit limit) override;

private:
    bool IsSingle(COperation& operation) const;
};

class CStringRegister : public CRegisterNode
{
public:
    int64_t MaxTextLength(COperation& operation) override { return static_cast<int64_t>(ByteCount(operation)); }

protected:
    std::string ReadText(COperation& operation) override;
    void WriteText(COperation& operation, std::string_view text) override;
};
} // namespace GenApi
