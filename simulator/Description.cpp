#include "simulator/Description.h"

#include "simulator/Identity.h"
#include "simulator/Picture.h"
#include "simulator/Registers.h"
#include "simulator/Status.h"

#include <zlib.h>

#include <charconv>
#include <fstream>
#include <random>

namespace sim
{
namespace
{

// The files in descriptions/, as the arrays kSystemXml and so on.
#include "DescriptionFiles.inc"

struct Source
{
    const char* portName;
    const unsigned char* xml;
};

const Source& SourceOf(Kind kind)
{
    static constexpr Source kSources[] = {{"TLPort", kSystemXml},
                                          {"InterfacePort", kInterfaceXml},
                                          {"DevicePort", kDeviceXml},
                                          {"Device", kCameraXml},
                                          {"StreamPort", kStreamXml}};
    Require(kind >= Kind::System && kind <= Kind::Stream, GC_ERR_INVALID_PARAMETER, "Only modules have a port");
    return kSources[static_cast<size_t>(kind) - static_cast<size_t>(Kind::System)];
}

std::string Hex(uint64_t value)
{
    char digits[16];
    return {digits, std::to_chars(std::begin(digits), std::end(digits), value, 16).ptr};
}

std::string Element(const std::string& tag, const std::string& content)
{
    return "<" + tag + ">" + content + "</" + tag + ">";
}

std::string RegisterNode(const Register& source, const char* portName)
{
    static constexpr const char* kTags[] = {"IntReg", "FloatReg", "StringReg", "Register"};
    static constexpr struct
    {
        const char* mode;
        const char* caching;
    } kAccess[] = {{"RO", "WriteThrough"}, {"RO", "NoCache"}, {"RW", "WriteThrough"},
                   {"RW", "WriteThrough"}, {"RW", "NoCache"}, {"WO", "NoCache"}};

    const std::string name(source.name);
    const std::string length = std::to_string(source.length);
    std::string body = Element("Address", "0x" + Hex(source.address));
    if (source.banks > 1)
        body += "<pIndex Offset=\"" + length + "\">" + name + "SelectorReg</pIndex>";
    body += Element("Length", length) + Element("AccessMode", kAccess[source.access].mode) +
            Element("pPort", portName) + Element("Cachable", kAccess[source.access].caching);
    if (source.type == Register::Integer)
        body += Element("Sign", source.length == 8 ? "Signed" : "Unsigned");
    if (source.type == Register::Integer || source.type == Register::Float)
        body += "<Endianess>@ENDIANESS@</Endianess>";

    // Nothing can stand in front of a plain register, so it is the feature itself.
    const std::string tag = kTags[source.type];
    return "<" + tag + " Name=\"" + name + (source.type == Register::Bytes ? "" : "Reg") + "\">" + body + "</" + tag +
           ">\n  ";
}

std::string PixelFormatEntries()
{
    std::string entries;
    for (const PixelFormat& format : kPixelFormats)
        entries += std::string("<EnumEntry Name=\"") + format.name + "\">" +
                   (format.filter ? Element("pIsImplemented", "IsColorReg") : "") +
                   Element("Value", "0x" + Hex(format.code)) + "</EnumEntry>\n    ";
    return entries;
}

/// Replaces each stretch of the text that runs from `first` to the end of the next `last`.
void Replace(std::string& text, std::string_view first, std::string_view last, std::string_view replacement)
{
    for (size_t at = text.find(first); at != std::string::npos; at = text.find(first, at + replacement.size()))
        text.replace(at, text.find(last, at + first.size()) + last.size() - at, replacement);
}

std::string Deflate(std::string text)
{
    z_stream stream{};
    Require(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK,
            GC_ERR_OUT_OF_MEMORY, "Cannot compress the description");
    std::string packed(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(text.data());
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

/// A ZIP archive of one file.
std::string Zip(const std::string& name, const std::string& text)
{
    const auto u16 = [](size_t value) { return std::string{static_cast<char>(value), static_cast<char>(value >> 8)}; };
    const auto u32 = [&](size_t value) { return u16(value) + u16(value >> 16); };
    constexpr size_t kVersion = 20;
    constexpr size_t kFirstOf1980 = 0x21;

    const std::string packed = Deflate(text);
    const size_t crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
    const std::string facts = u16(kVersion) + u16(0) + u16(Z_DEFLATED) + u16(0) + u16(kFirstOf1980) + u32(crc) +
                              u32(packed.size()) + u32(text.size()) + u16(name.size()) + u16(0);
    const std::string entry = "PK\3\4" + facts + name + packed;
    const std::string directory = "PK\1\2" + u16(kVersion) + facts + std::string(14, '\0') + name;
    return entry + directory + "PK\5\6" + u32(0) + u16(1) + u16(1) + u32(directory.size()) + u32(entry.size()) + u16(0);
}

} // namespace

const char* PortName(Kind kind)
{
    return SourceOf(kind).portName;
}

std::string DescriptionText(Kind kind)
{
    std::string registers;
    for (const Register& each : RegistersOf(kind))
        registers += RegisterNode(each, PortName(kind));
    registers += std::string("<Port Name=\"") + PortName(kind) + "\"/>";

    std::string text = reinterpret_cast<const char*>(SourceOf(kind).xml);
    if (!Self().IsGigE())
        Replace(text, "<!--GigE-->", "<!--/GigE-->", "");
    if (!Self().interfaceNamesDevices)
        Replace(text, "<!--DeviceNames-->", "<!--/DeviceNames-->", "");
    Replace(text, "<!--Registers", "-->", registers);
    Replace(text, "<!--PixelFormats", "-->", PixelFormatEntries());
    Replace(text, "@ENDIANESS", "@", Self().IsGigE() ? "BigEndian" : "LittleEndian");
    return text;
}

CDescription::CDescription(Kind kind)
{
    const std::string stem = std::string(Self().name) + NameOf(kind);
    std::string text = DescriptionText(kind);
    switch (kind == Kind::RemotePort ? Self().cameraDescription : Identity::Local)
    {
    case Identity::Local:
        ServeLocally(stem + ".xml", std::move(text));
        break;
    case Identity::LocalZip:
        ServeLocally(stem + ".zip", Zip(stem + ".xml", text));
        break;
    case Identity::File:
        ServeFromFile(stem, text);
        break;
    }
}

CDescription::CDescription(std::string replacement)
{
    ServeLocally("Replaced.xml", std::move(replacement));
}

CDescription::~CDescription()
{
    std::error_code ignored;
    if (!m_file.empty())
        std::filesystem::remove(m_file, ignored);
}

void CDescription::ServeLocally(const std::string& name, std::string bytes)
{
    m_bytes = std::move(bytes);
    m_url = "Local:" + name + ";" + Hex(kDescriptionAddress) + ";" + Hex(m_bytes.size()) + "?SchemaVersion=1.1.0";
}

// A file of its own for each open port needs no installation, and no agreement with other processes.
void CDescription::ServeFromFile(const std::string& stem, const std::string& text)
{
    std::random_device random;
    const std::string name = stem + "-" + Hex(random()) + Hex(random()) + ".xml";
    m_file = std::filesystem::absolute(std::filesystem::temp_directory_path() / name);
    std::ofstream file(m_file, std::ios::binary);
    Require(static_cast<bool>(file << text << std::flush), GC_ERR_IO, "Cannot write the description to a file");

    const std::string path = m_file.generic_string();
    m_url = (path.front() == '/' ? "file://" : "file:///") + path + "?SchemaVersion=1.1.0";
}

} // namespace sim
