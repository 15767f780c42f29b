#pragma once

#include "TLClass/TLClassLoadTL/GenTLLib.h"
#include "common/Agency.h"
#include "common/Synchronized.h"
#include "platform/genapi/GenApi.h"

#include <memory>
#include <string>

/// A node map together with the port behind it. Whoever holds one can use it safely after its module has closed: the
/// port then refuses every access.
using NodeMapPtr = std::shared_ptr<GenApi::CNodeMapRef>;

/// The description of one module and the node map built from it.
class CXMLAnalyzer : CUnCopyable
{
public:
    explicit CXMLAnalyzer(const CGenTLLib* lib);
    ~CXMLAnalyzer();

    /// A failure leaves the analyzer empty.
    void LoadXMLFromPortHandle(GenTL::PORT_HANDLE port);

    /// Waits for the feature accesses in progress; none reaches the port handle afterwards.
    void Reset();

    std::string GetXML() const;
    /// Null while the analyzer is empty.
    NodeMapPtr GetNodeMap() const;

private:
    struct Description;

    static void __LoadXMLFromStringTryExcept(Description& description);
    static void __LoadXMLFromString(Description& description);
    [[noreturn]] static void __ThrowExceptionFromTryExcept();

    const CGenTLLib* m_lib;
    CSynchronized<std::shared_ptr<Description>> m_description;
};

/// Loads the description of a module that is being opened.
class CLoadXMLAgency : public CAgency
{
public:
    CLoadXMLAgency(CXMLAnalyzer& analyzer, GenTL::PORT_HANDLE port);
    ~CLoadXMLAgency();

private:
    CXMLAnalyzer& m_analyzer;
};
