/*
 * Turns the status of a producer call into a typed exception or a log entry. Both ways share one
 * query for the producer's last-error text, except for kStatusMissingEntry, which gets a fixed
 * text without another call to the producer.
 */
#include "TLClass/TLClassMain/GenTLErrrorCodeVerifier.h"

#include "common/LogWriter.h"

using namespace GenTL;

namespace
{
constexpr const char* kIncompleteProducer = "The TL library is not complete";
}

void CGenTLErrorCodeVerifier::ThrowExceptionIfFailed(GC_ERROR status, const CGenTLLib* lib, const SourcePlace& place)
{
    if (status == GC_ERR_SUCCESS)
        return;
    if (status == kStatusMissingEntry)
        throw CUnexpectedError(kIncompleteProducer, place);

    // Read ahead of any other call to the producer, which could replace its last error.
    const std::string text = __GetLastErrorDescription(lib);
    switch (status)
    {
    case GC_ERR_ACCESS_DENIED:
        throw CInvalidAccessError("Access denied:" + text, QV_HERE);
    case GC_ERR_DEVICE_LOST:
        throw CDeviceOfflineError(text, QV_HERE);
    case GC_ERR_TIMEOUT:
        throw CTimeoutError(text, place);
    case GC_ERR_INVALID_PARAMETER:
        throw CInvalidParameterError(text, QV_HERE);
    case GC_ERR_NOT_IMPLEMENTED:
        throw CNotImplementedError(text, QV_HERE);
    default:
        // A status without a case, such as GC_ERR_INVALID_HANDLE, goes along as a number, since
        // the exception type no longer tells which it was.
        throw CUnexpectedError(text, place, status);
    }
}

bool CGenTLErrorCodeVerifier::LogErrorIfFailed(GC_ERROR status, const CGenTLLib* lib, const SourcePlace& place) noexcept
{
    if (status == GC_ERR_SUCCESS)
        return true;
    // Fetching the text can throw, which must not leave a noexcept method. The result is false
    // even if nothing could be logged.
    LogFailure([&] {
        LogFromFile(status == kStatusMissingEntry ? kIncompleteProducer : __GetLastErrorDescription(lib), place);
    });
    return false;
}

std::string CGenTLErrorCodeVerifier::__GetLastErrorDescription(const CGenTLLib* lib)
{
    try
    {
        GC_ERROR code = GC_ERR_SUCCESS;
        const auto query = [&](char* buffer, size_t* size) { return lib->GCGetLastError(&code, buffer, size); };
        std::string text;
        if (ReadProducerText(query, text) == GC_ERR_SUCCESS)
            return text;
    }
    catch (...)
    {
        // The failure being reported matters more than the one met while describing it.
    }
    // Reached when the query throws and when it returns a failure. That failure is not verified in
    // turn, which would ask for the last error again.
    return "Failed to get last error description";
}
