/*
 * Gets the XML text of a module in three steps: ask the producer for the URL, take the URL apart,
 * and read the bytes from the module's registers or from a file. A URL is checked in full before
 * it is parsed, because the parsers index its parts without looking. Both ways of reading limit
 * the size before they allocate, and both end in __GetXMLContent, which unpacks or trims the
 * bytes.
 */
#include "TLClass/TLClassXML/XMLLoader.h"

#include "TLClass/TLClassMain/GenTLErrrorCodeVerifier.h"
#include "TLClass/TLClassXML/Uncompress.h"
#include "common/Text.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

using namespace GenTL;

namespace
{

constexpr std::string_view kFileScheme = "FILE:";
constexpr std::string_view kLocalScheme = "LOCAL:";
constexpr std::string_view kNoHost = "///";

// The scheme must be given in upper case; the URL may use either. A URL shorter than the scheme
// yields a shorter string and so does not match.
bool HasScheme(const std::string& url, std::string_view scheme)
{
    return ToUpper(url.substr(0, scheme.size())) == scheme;
}

// The URL must be known to start with the scheme, since substr throws when the offset lies beyond
// the end.
bool HasSlashes(const std::string& url, std::string_view scheme)
{
    return std::string_view(url).substr(scheme.size()).starts_with(kNoHost);
}

std::string AfterScheme(const std::string& url, std::string_view scheme)
{
    return url.substr(scheme.size() + (HasSlashes(url, scheme) ? kNoHost.size() : 0));
}

std::string FilePart(const std::string& url)
{
    const std::string rest = AfterScheme(url, kFileScheme);
    return rest.substr(0, rest.find('?'));
}

// "Local:cam.zip;B8000;33A" gives "CAM.ZIP", "B8000" and "33A": name, address and length.
std::vector<std::string> LocalParts(const std::string& url)
{
    return SplitString(ToUpper(AfterScheme(url, kLocalScheme)), ";");
}

bool NamesDescription(const std::string& name)
{
    const std::string upper = ToUpper(name);
    return upper.ends_with(".XML") || upper.ends_with(".ZIP");
}

// Reads up to the first character that is no hex digit: "33A" gives 826, and text without digits
// gives 0. A number too large for 64 bits becomes the largest value, which as a length fails the
// limit in __AnalyzeUrl.
uint64_t HexNumber(const std::string& text)
{
    // A sign is no digit and so ends the number, though the C library would accept one.
    return std::strtoull(text.substr(0, text.find_first_of("+-")).c_str(), nullptr, 16);
}

} // namespace

std::string CXMLLoader::LoadXML() const
{
    const XML_URL_INFO info = __AnalyzeUrl(__ReadUrl());
    switch (info.type)
    {
    case XML_URL_INFO::Local:
        return __ReadXMLFromRemoteDevice(info);
    case XML_URL_INFO::File:
        return __ReadXMLFromFile(info);
    default:
        throw CUnexpectedError("Invalid XML format", QV_HERE);
    }
}

std::string CXMLLoader::__ReadUrl() const
{
    uint32_t count = 0;
    Verifier::ThrowExceptionIfFailed(m_lib->GCGetNumPortURLs(m_port, &count), m_lib, QV_HERE);
    if (count == 0)
        throw CUnexpectedError("UrlNum <= 0", QV_HERE);

    const auto query = [this](char* buffer, size_t* size) {
        INFO_DATATYPE type = INFO_DATATYPE_STRING;
        return m_lib->GCGetPortURLInfo(m_port, 0U, URL_INFO_URL, &type, buffer, size);
    };
    std::string url;
    Verifier::ThrowExceptionIfFailed(ReadProducerText(query, url), m_lib, QV_HERE);
    return url;
}

bool CXMLLoader::__IsUrlValid(const std::string& url)
{
    if (HasScheme(url, kFileScheme))
        return NamesDescription(FilePart(url));
    if (!HasScheme(url, kLocalScheme))
        return false;
    const std::vector<std::string> parts = LocalParts(url);
    return parts.size() == 3 && NamesDescription(parts[0]);
}

XML_URL_INFO CXMLLoader::__AnalyzeUrl(const std::string& url)
{
    if (__IsUrlValid(url))
    {
        XML_URL_INFO info = HasScheme(url, kFileScheme) ? __ParseFileUrl(url) : __ParseLocalUrl(url);
        // Matters for local URLs only. A file URL leaves the length at 0, and the size of the file
        // is checked when it is opened.
        if (info.length <= kMaxDescriptionSize)
            return info;
    }
    throw CUnexpectedError(FormatString("XML format error: %s", url.c_str()), QV_HERE);
}

XML_URL_INFO CXMLLoader::__ParseLocalUrl(const std::string& url)
{
    const std::vector<std::string> parts = LocalParts(url);
    // A query may follow the length, as in "33A?SCHEMAVERSION=1.1.0", and is cut off here.
    const std::vector<std::string> lengthAndQuery = SplitString(parts[2], "?");

    XML_URL_INFO info;
    info.type = XML_URL_INFO::Local;
    info.localName = parts[0];
    info.address = HexNumber(parts[1]);
    info.length = lengthAndQuery.empty() ? 0 : HexNumber(lengthAndQuery[0]);
    return info;
}

XML_URL_INFO CXMLLoader::__ParseFileUrl(const std::string& url)
{
    XML_URL_INFO info;
    info.type = XML_URL_INFO::File;
    // Only the form with three slashes goes through os::PathFromFileUrl. Otherwise the text after
    // the scheme is already taken as the path.
    info.fileName = HasSlashes(url, kFileScheme) ? os::PathFromFileUrl(FilePart(url)) : FilePart(url);
    return info;
}

std::string CXMLLoader::__ReadXMLFromRemoteDevice(const XML_URL_INFO& info) const
{
    // The spare byte keeps the buffer from being null when the length is 0.
    std::vector<char> bytes(info.length + 1);
    size_t size = info.length;
    Verifier::ThrowExceptionIfFailed(m_lib->GCReadPort(m_port, info.address, bytes.data(), &size), m_lib, QV_HERE);
    // Removes the spare byte again, so a length of 826 passes on 826 bytes and not 827.
    bytes.pop_back();
    return __GetXMLContent(info.localName, bytes);
}

std::string CXMLLoader::__ReadXMLFromFile(const XML_URL_INFO& info)
{
    std::ifstream file(info.fileName, std::ios::binary | std::ios::ate);
    // The file was opened at its end, so the position is its size. It is -1 if the file could not
    // be opened, which the next check catches as well.
    const std::streamoff size = file.tellg();
    if (size < 0 || static_cast<size_t>(size) > kMaxDescriptionSize)
        throw CUnexpectedError("Failed to read XML from file", QV_HERE);

    std::vector<char> bytes(size);
    file.seekg(0).read(bytes.data(), size);
    return __GetXMLContent(info.fileName, bytes);
}

std::string CXMLLoader::__GetXMLContent(const std::string& name, const std::vector<char>& bytes)
{
    // The name alone decides, not the content. Under a ZIP name, data that cannot be unpacked
    // still comes back unchanged, so plain XML passes through. Under other names the text ends at
    // the first zero byte, which drops any padding after it.
    if (!ToUpper(name).ends_with("ZIP"))
        return {bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0')};

    std::vector<char> text;
    if (!UncompressXMLData(bytes, text))
        throw CUnexpectedError("Uncompress zip file failed", QV_HERE);
    return {text.begin(), text.end()};
}
