#pragma once

#include "TLClass/TLClassLoadTL/GenTLLib.h"
#include "common/QvException.h"

/// Every status of a producer passes through here.
class CGenTLErrorCodeVerifier
{
public:
    /// Throws the internal error that stands for a status other than success, with the producer's last-error text.
    static void ThrowExceptionIfFailed(GenTL::GC_ERROR status, const CGenTLLib* lib, const SourcePlace& place);

    /// For undo, stop and close steps, which must go on. True when the status is success.
    static bool LogErrorIfFailed(GenTL::GC_ERROR status, const CGenTLLib* lib, const SourcePlace& place) noexcept;

private:
    static std::string __GetLastErrorDescription(const CGenTLLib* lib);
};

using Verifier = CGenTLErrorCodeVerifier;
