/*
 * Turns the description behind a producer's port into a connected node map and shares it with
 * readers. Loading empties the analyzer, fetches and parses the XML, connects the port and only
 * then publishes the result, so readers never get a half-built map. Readers share ownership of
 * what they get, so a reset cuts the port off instead of destroying the map under them.
 */
#include "TLClass/TLClassXML/XMLAnalyzer.h"

#include "TLClass/TLClassMain/GenTLErrrorCodeVerifier.h"
#include "TLClass/TLClassXML/Port.h"
#include "TLClass/TLClassXML/XMLLoader.h"
#include "common/Immortal.h"

using namespace GenTL;

struct CXMLAnalyzer::Description
{
    Description(PORT_HANDLE handle, const CGenTLLib* lib) : xml(CXMLLoader(handle, lib).LoadXML()), port(handle, lib) {}

    const std::string xml;
    CPort port;
    // Declared last and so destroyed first, while the port to which it is connected still exists.
    GenApi::CNodeMapRef nodeMap{"Device"};
};

CXMLAnalyzer::CXMLAnalyzer(const CGenTLLib* lib) : m_lib(lib) {}

CXMLAnalyzer::~CXMLAnalyzer()
{
    Reset();
}

void CXMLAnalyzer::LoadXMLFromPortHandle(PORT_HANDLE port)
{
    Reset();
    auto description = std::make_shared<Description>(port, m_lib);
    __LoadXMLFromStringTryExcept(*description);

    const auto query = [&](char* buffer, size_t* size) {
        INFO_DATATYPE type = INFO_DATATYPE_STRING;
        return m_lib->GCGetPortInfo(port, PORT_INFO_PORTNAME, &type, buffer, size);
    };
    std::string portName;
    Verifier::ThrowExceptionIfFailed(ReadProducerText(query, portName), m_lib, QV_HERE);
    if (!description->nodeMap._Connect(&description->port, portName))
        throw CUnexpectedError("CNodeMapRef::_connect failed", QV_HERE);

    m_description.Set(std::move(description));
}

void CXMLAnalyzer::Reset()
{
    // The description is taken out first, so no new reader can get it. The lock is then released
    // before `description` goes, which may be the last owner of the node map and its lock.
    if (const auto description = m_description.Set(nullptr))
    {
        const GenApi::AutoLock lock(description->nodeMap._Ptr->GetLock());
        description->port.Disconnect();
    }
}

std::string CXMLAnalyzer::GetXML() const
{
    const auto description = m_description.Get();
    return description ? description->xml : std::string();
}

NodeMapPtr CXMLAnalyzer::GetNodeMap() const
{
    const auto description = m_description.Get();
    // Points to the node map but shares ownership of the whole Description, which keeps the port
    // alive too.
    return description ? NodeMapPtr(description, &description->nodeMap) : nullptr;
}

void CXMLAnalyzer::__LoadXMLFromStringTryExcept(Description& description)
{
    // The lock belongs to no single analyzer, so only one thread at a time parses a description.
    const os::CScopedLock buildingLock(Immortal<os::CCriticalSection, CXMLAnalyzer>());
    try
    {
        __LoadXMLFromString(description);
    }
    catch (...)
    {
        __ThrowExceptionFromTryExcept();
    }
}

void CXMLAnalyzer::__LoadXMLFromString(Description& description)
{
    // The parser gets the text up to the first zero byte, or all of it if there is none. GetXML
    // still returns the whole text.
    description.nodeMap._LoadXMLFromString(description.xml.substr(0, description.xml.find('\0')));
}

void CXMLAnalyzer::__ThrowExceptionFromTryExcept()
{
    throw CUnexpectedError("CNodeMapRef::_LoadXMLFromString failed", QV_HERE);
}

// If loading throws, the destructor below does not run, but the analyzer is empty by then.
CLoadXMLAgency::CLoadXMLAgency(CXMLAnalyzer& analyzer, PORT_HANDLE port) : m_analyzer(analyzer)
{
    analyzer.LoadXMLFromPortHandle(port);
}

CLoadXMLAgency::~CLoadXMLAgency()
{
    if (_MustUndo())
        m_analyzer.Reset();
}
