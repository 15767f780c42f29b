#pragma once

#include "TLClass/TLClassMain/GenTLErrrorCodeVerifier.h"
#include "common/Agency.h"

/// What the guards of an event registration share. Each of them adds its own name to errors and log lines.
class CEventRegistrationAgency : public CAgency
{
public:
    GenTL::EVENT_HANDLE GetEvent() const { return m_event; }

protected:
    CEventRegistrationAgency(const CGenTLLib* lib, GenTL::EVENTSRC_HANDLE source, GenTL::EVENT_TYPE type,
                             const SourcePlace& place)
        : m_lib(lib), m_source(source), m_type(type)
    {
        Verifier::ThrowExceptionIfFailed(lib->GCRegisterEvent(source, type, &m_event), lib, place);
    }

    void _Undo(const SourcePlace& place) const
    {
        if (_MustUndo())
            Verifier::LogErrorIfFailed(m_lib->GCUnregisterEvent(m_source, m_type), m_lib, place);
    }

private:
    const CGenTLLib* m_lib;
    GenTL::EVENTSRC_HANDLE m_source;
    GenTL::EVENT_TYPE m_type;
    GenTL::EVENT_HANDLE m_event = nullptr;
};
