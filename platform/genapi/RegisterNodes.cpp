#include "platform/genapi/RegisterNodes.h"

#include "platform/genapi/PortNode.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace GenApi
{
using GenICam::OutOfRangeException;
using GenICam::RuntimeException;

namespace
{
constexpr int64_t kMaxRegisterLength = int64_t{16} << 20;
/// Longer registers are windows for files and tables, of which a description could make us keep gigabytes.
constexpr size_t kMaxCachedLength = size_t{64} << 10;
constexpr double kMaxSingle = std::numeric_limits<float>::max();

std::optional<COperand> OffsetOf(IProperty& index)
{
    if (const std::string_view literal = index.Attribute("Offset"); !literal.empty())
        return index.NumberOf(literal);
    if (const std::string_view name = index.Attribute("pOffset"); !name.empty())
        return index.Depend(index.Find(name), ELink::Place);
    return std::nullopt;
}
} // namespace

void CRegisterNode::Take(ETag tag, IProperty& property)
{
    constexpr CNumber kOnce = int64_t{1};
    switch (tag)
    {
    // clang-format off
    case ETag::Address:       m_fixedAddress = WrappingAdd(m_fixedAddress, property.Number().Integer()); break;
    case ETag::pAddress:      m_terms.push_back({&property.Link(ELink::Place), kOnce}); break;
    case ETag::IntSwissKnife: m_terms.push_back({&property.Depend(property.Nested(), ELink::Place), kOnce}); break;
    case ETag::pIndex:        m_terms.push_back({&property.Link(ELink::Place), OffsetOf(property)}); break;
    case ETag::Length:        m_length = property.Number(); break;
    case ETag::pLength:       m_length = property.Link(ELink::Place); break;
    case ETag::AccessMode:    m_mode = ParseAccessMode(property); break;
    // clang-format on
    case ETag::pPort: {
        CNode& port = property.Link(ELink::Place);
        if (port.GetPrincipalInterfaceType() != intfIPort)
            property.Refuse(port.Name());
        m_port = static_cast<CPortNode*>(&port);
        break;
    }
    case ETag::Cachable:
        m_caching = property.Choice<ECaching>({{"WriteThrough", ECaching::WriteThrough},
                                               {"WriteAround", ECaching::WriteAround},
                                               {"NoCache", ECaching::NoCache}});
        break;
    default:
        CValueNode::Take(tag, property);
    }
}

void CRegisterNode::Finish(CFormulaCompiler&)
{
    if (!m_port)
        Fail<RuntimeException>("has no pPort");
}

EAccessMode CRegisterNode::OwnAccess(COperation& operation) const
{
    // Without its address or length the register cannot be reached, however the device would let it be used.
    const auto known = [&](const CNode* source) { return !source || IsReadable(source->Access(operation)); };
    operation.Spend(m_terms.size());
    for (const Term& term : m_terms)
        if (!known(term.node) || !known(term.factor ? term.factor->Node() : nullptr))
            return NA;
    if (!known(m_length.Node()))
        return NA;
    return Combine(m_mode, m_port->Access(operation));
}

// Get, Set and GetLength reach the address and the length without an inner call of the register, which would name it.
int64_t CRegisterNode::Address(COperation& operation) const
{
    return Naming([&] {
        operation.Spend(m_terms.size());
        int64_t address = m_fixedAddress;
        for (const Term& term : m_terms)
        {
            const int64_t factor = term.factor.value_or(m_length).Value(operation).Integer();
            address = WrappingAdd(address, WrappingMultiply(term.node->Value(operation).Integer(), factor));
        }
        return address;
    });
}

size_t CRegisterNode::ByteCount(COperation& operation) const
{
    const int64_t length = Naming([&] { return m_length.Value(operation).Integer(); });
    if (length < 0 || length > kMaxRegisterLength)
        Fail<RuntimeException>("has the absurd length " + std::to_string(length));
    return static_cast<size_t>(length);
}

void CRegisterNode::RequireLength(COperation& operation, int64_t length) const
{
    if (const auto own = static_cast<int64_t>(ByteCount(operation)); length != own)
        Fail<OutOfRangeException>("has " + std::to_string(own) + " bytes, not " + std::to_string(length));
}

bool CRegisterNode::Cache(int64_t address, std::string_view bytes)
{
    if (m_caching == ECaching::NoCache || bytes.size() > kMaxCachedLength)
        return false;
    m_cache = bytes;
    m_cachedAddress = address;
    m_cacheIsValid = true;
    if (!m_isWatched)
        m_port->Watch(*this);
    m_isWatched = true;
    return true;
}

bool CRegisterNode::KeepsCacheDespite(int64_t address, size_t length)
{
    const uint64_t distance = static_cast<uint64_t>(address) - static_cast<uint64_t>(m_cachedAddress);
    if (distance < m_cache.size() || 0 - distance < length)
        DropCache();
    m_isWatched = m_cacheIsValid;
    return m_cacheIsValid;
}

std::string CRegisterNode::ReadBytes(COperation& operation)
{
    const int64_t address = Address(operation);
    const size_t length = ByteCount(operation);
    if (m_cacheIsValid && !operation.ignoreCache && m_cachedAddress == address && m_cache.size() == length)
        return m_cache;

    std::string bytes(length, '\0');
    if (length != 0)
        m_port->ReadBytes(operation, address, bytes);
    if (operation.ignoreCache)
        Map().ForgetResults();
    if (!Cache(address, bytes))
        operation.NoteUncachedRead();
    return bytes;
}

void CRegisterNode::WriteBytes(COperation& operation, std::string_view bytes)
{
    const int64_t address = Address(operation);
    DropCache();
    try
    {
        m_port->WriteBytes(operation, address, bytes);
    }
    catch (...)
    {
        // The write may have arrived although its answer did not.
        Map().Invalidate(*this, true);
        throw;
    }
    if (m_caching == ECaching::WriteThrough && !operation.isCommand)
        Cache(address, bytes);
    operation.Changed(*this);
}

int64_t CRegisterNode::GetLength()
{
    COperation operation(Map());
    return static_cast<int64_t>(ByteCount(operation));
}

void CRegisterNode::Get(uint8_t* pBuffer, int64_t Length, bool Verify, bool IgnoreCache)
{
    COperation operation(Map(), Verify, IgnoreCache);
    RequireReadable(operation);
    RequireLength(operation, Length);
    const std::string bytes = ReadBytes(operation);
    std::copy(bytes.begin(), bytes.end(), pBuffer);
    AskForError(operation);
}

void CRegisterNode::Set(const uint8_t* pBuffer, int64_t Length, bool Verify)
{
    COperation operation(Map(), Verify);
    RequireWritable(operation);
    RequireLength(operation, Length);
    operation.Modify([&] {
        WriteBytes(operation, {reinterpret_cast<const char*>(pBuffer), static_cast<size_t>(Length)});
        AskForError(operation);
    });
}

std::string CRawRegister::ReadText(COperation& operation)
{
    std::string text = "0x";
    for (const char byte : ReadBytes(operation))
        AppendHex(text, static_cast<uint8_t>(byte));
    return text;
}

void CRawRegister::WriteText(COperation& operation, std::string_view text)
{
    text = Trimmed(text);
    SkipHexPrefix(text);
    std::string bytes;
    for (; !text.empty(); text.remove_prefix(2))
    {
        const auto byte = text.size() >= 2 ? ParseHex(text.substr(0, 2)) : std::nullopt;
        if (!byte)
            Fail<GenICam::InvalidArgumentException>("takes pairs of hexadecimal digits");
        bytes += static_cast<char>(*byte);
    }
    RequireLength(operation, std::ssize(bytes));
    WriteBytes(operation, bytes);
    AskForError(operation);
}

void CWordRegister::Take(ETag tag, IProperty& property)
{
    if (tag == ETag::Endianess)
        m_bigEndian = property.Choice<bool>({{"BigEndian", true}, {"LittleEndian", false}});
    else
        CRegisterNode::Take(tag, property);
}

unsigned CWordRegister::BitCount(COperation& operation) const
{
    const size_t length = ByteCount(operation);
    if (length < 1 || length > sizeof(uint64_t))
        Fail<RuntimeException>("cannot hold a number in " + std::to_string(length) + " bytes");
    return static_cast<unsigned>(8 * length);
}

uint64_t CWordRegister::ReadWord(COperation& operation)
{
    std::string bytes = ReadBytes(operation);
    if (!m_bigEndian)
        std::reverse(bytes.begin(), bytes.end());
    uint64_t word = 0;
    for (const char byte : bytes)
        word = word << 8 | static_cast<uint8_t>(byte);
    return word;
}

void CWordRegister::WriteWord(COperation& operation, uint64_t word)
{
    std::string bytes;
    for (unsigned shift = 0, bits = BitCount(operation); shift < bits; shift += 8)
        bytes += static_cast<char>(word >> shift);
    if (m_bigEndian)
        std::reverse(bytes.begin(), bytes.end());
    WriteBytes(operation, bytes);
}

void CIntegerRegister::Take(ETag tag, IProperty& property)
{
    // Any number that is no bit of a register stays one, and fails when the field is used.
    const auto bit = [&] {
        return static_cast<uint8_t>(std::min<uint64_t>(static_cast<uint64_t>(property.Number().Integer()), 64));
    };
    switch (tag)
    {
    // clang-format off
    case ETag::Sign: m_signed = property.Choice<bool>({{"Unsigned", false}, {"Signed", true}}); break;
    case ETag::Bit:  m_lsb = m_msb = bit(); break;
    case ETag::LSB:  m_lsb = bit(); break;
    case ETag::MSB:  m_msb = bit(); break;
    default:         CWordRegister::Take(tag, property);
        // clang-format on
    }
}

CIntegerRegister::Field CIntegerRegister::FieldOf(COperation& operation) const
{
    const unsigned bits = BitCount(operation);
    const auto position = [&](std::optional<uint8_t> given, unsigned otherwise) {
        if (!given)
            return otherwise;
        if (*given >= bits)
            Fail<RuntimeException>("names a bit outside its register");
        return m_bigEndian ? bits - 1 - *given : *given;
    };
    const unsigned lsb = position(m_lsb, 0);
    const unsigned msb = position(m_msb, bits - 1);
    const unsigned width = std::max(lsb, msb) - std::min(lsb, msb) + 1;
    return {std::min(lsb, msb), ~uint64_t{0} >> (64 - width), width == bits};
}

CNumber CIntegerRegister::Read(COperation& operation)
{
    const Field field = FieldOf(operation);
    const uint64_t bits = ReadWord(operation) >> field.shift & field.mask;
    return static_cast<int64_t>(m_signed && bits > field.mask >> 1 ? bits | ~field.mask : bits);
}

void CIntegerRegister::Write(COperation& operation, CNumber value)
{
    const Field field = FieldOf(operation);
    if (operation.checkOnly)
        return;
    const bool readable = IsReadable(OwnAccess(operation));
    uint64_t* const lastWritten =
        readable || m_caching == ECaching::NoCache ? nullptr : &m_port->LastWritten(Address(operation));

    uint64_t word = lastWritten ? *lastWritten : 0;
    if (readable && !field.isWhole)
    {
        // The cache vouches for this field only. The device may have changed the others, and must get them back so.
        DropCache();
        word = ReadWord(operation);
    }
    word &= ~(field.mask << field.shift);
    word |= (static_cast<uint64_t>(value.Integer()) & field.mask) << field.shift;
    WriteWord(operation, word);
    if (lastWritten && !operation.isCommand)
        *lastWritten = word;
}

CNumber CIntegerRegister::OwnLimit(COperation& operation, ELimit limit)
{
    if (limit == ELimit::Inc)
        return int64_t{1};
    const uint64_t mask = FieldOf(operation).mask;
    const auto max = static_cast<int64_t>(m_signed ? mask >> 1 : std::min<uint64_t>(mask, kMaxInteger));
    if (limit == ELimit::Max)
        return max;
    return m_signed ? ~max : 0;
}

bool CFloatRegister::IsSingle(COperation& operation) const
{
    const unsigned bits = BitCount(operation);
    if (bits != 32 && bits != 64)
        Fail<RuntimeException>("cannot hold a float in " + std::to_string(bits) + " bits");
    return bits == 32;
}

CNumber CFloatRegister::Read(COperation& operation)
{
    if (IsSingle(operation))
        return double{std::bit_cast<float>(static_cast<uint32_t>(ReadWord(operation)))};
    return std::bit_cast<double>(ReadWord(operation));
}

void CFloatRegister::Write(COperation& operation, CNumber value)
{
    const bool single = IsSingle(operation);
    if (single && std::isfinite(value.Float()) && std::abs(value.Float()) > kMaxSingle)
        Fail<OutOfRangeException>("cannot hold " + value.ToString());
    if (operation.checkOnly)
        return;
    if (single)
        WriteWord(operation, std::bit_cast<uint32_t>(static_cast<float>(value.Float())));
    else
        WriteWord(operation, std::bit_cast<uint64_t>(value.Float()));
}

CNumber CFloatRegister::OwnLimit(COperation& operation, ELimit limit)
{
    const double unlimited = CWordRegister::OwnLimit(operation, limit).Float();
    return IsSingle(operation) ? std::clamp(unlimited, -kMaxSingle, kMaxSingle) : unlimited;
}

std::string CStringRegister::ReadText(COperation& operation)
{
    const std::string bytes = ReadBytes(operation);
    return bytes.substr(0, bytes.find('\0'));
}

void CStringRegister::WriteText(COperation& operation, std::string_view text)
{
    std::string bytes(text);
    bytes.resize(ByteCount(operation));
    WriteBytes(operation, bytes);
}
} // namespace GenApi
