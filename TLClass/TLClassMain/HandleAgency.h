#pragma once

#include "TLClass/TLClassMain/GenTLErrrorCodeVerifier.h"
#include "common/Agency.h"

/// Base of the guards whose step makes or uses one handle of a producer.
class CHandleAgency : public CAgency
{
public:
    void* GetHandle() const { return m_handle; }

protected:
    explicit CHandleAgency(const CGenTLLib* lib, void* handle = nullptr) : m_lib(lib), m_handle(handle) {}

    void _Check(GenTL::GC_ERROR status, const SourcePlace& place) const
    {
        Verifier::ThrowExceptionIfFailed(status, m_lib, place);
    }
    void _Log(GenTL::GC_ERROR status, const SourcePlace& place) const
    {
        Verifier::LogErrorIfFailed(status, m_lib, place);
    }

    const CGenTLLib* m_lib;
    void* m_handle;
};
