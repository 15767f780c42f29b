#pragma once

#include "TLClass/TLClassLoadTL/GenTLLib.h"

#include <string>
#include <vector>

/// Where a description lies.
struct XML_URL_INFO
{
    enum Type : int32_t
    {
        None = 0,
        Local = 1, ///< In the module's register space.
        File = 2,
    };

    Type type = None;
    std::string localName; ///< In upper case.
    uint64_t address = 0;
    uint64_t length = 0;
    std::string fileName; ///< In the letter case of the URL, on which a POSIX system insists.
};

/// Fetches the description that the first URL of a port names.
class CXMLLoader
{
public:
    CXMLLoader(GenTL::PORT_HANDLE port, const CGenTLLib* lib) : m_port(port), m_lib(lib) {}

    std::string LoadXML() const;

    // The two steps that take untrusted bytes apart need no producer, so they can be fuzzed alone.
    static XML_URL_INFO __AnalyzeUrl(const std::string& url);
    static std::string __GetXMLContent(const std::string& name, const std::vector<char>& bytes);

private:
    std::string __ReadUrl() const;
    static bool __IsUrlValid(const std::string& url);
    static XML_URL_INFO __ParseLocalUrl(const std::string& url);
    static XML_URL_INFO __ParseFileUrl(const std::string& url);
    std::string __ReadXMLFromRemoteDevice(const XML_URL_INFO& info) const;
    static std::string __ReadXMLFromFile(const XML_URL_INFO& info);

    GenTL::PORT_HANDLE m_port;
    const CGenTLLib* m_lib;
};
