#include "src/Boundary.h"

#include "common/QvException.h"

#include <quovar/QuovarException.h>

namespace
{

template <class Error>
bool Is(const std::exception& error)
{
    return dynamic_cast<const Error*>(&error) != nullptr;
}

constexpr struct
{
    bool (*matches)(const std::exception&);
    int32_t status;
} kStatusOfClass[] = {
    {Is<CNotFoundTLError>, QV_STATUS_NOT_FOUND_TL},
    {Is<CNotFoundDeviceError>, QV_STATUS_NOT_FOUND_DEVICE},
    {Is<CDeviceOfflineError>, QV_STATUS_OFFLINE},
    {Is<CInvalidParameterError>, QV_STATUS_INVALID_PARAMETER},
    {Is<CNeedMoreBufferError>, QV_STATUS_NEED_MORE_BUFFER},
    {Is<CInvalidHandleError>, QV_STATUS_INVALID_HANDLE},
    {Is<CErrorTypeError>, QV_STATUS_ERROR_TYPE},
    {Is<COutOfRangeError>, QV_STATUS_OUT_OF_RANGE},
    {Is<CInvalidAccessError>, QV_STATUS_INVALID_ACCESS},
    {Is<CNotImplementedError>, QV_STATUS_NOT_IMPLEMENTED},
    {Is<CInvalidCallError>, QV_STATUS_INVALID_CALL},
    {Is<CNotInitApiError>, QV_STATUS_NOT_INIT_API},
    {Is<CTimeoutError>, QV_STATUS_TIMEOUT},
};

int32_t StatusOf(const std::exception& error)
{
    if (const auto* unexpected = dynamic_cast<const CUnexpectedError*>(&error))
        return unexpected->GetStatus();
    for (const auto& row : kStatusOfClass)
    {
        if (row.matches(error))
            return row.status;
    }
    if (const auto* converted = dynamic_cast<const CQuovarException*>(&error))
        return converted->GetErrorCode();
    return QV_STATUS_ERROR;
}

} // namespace

void RethrowAsPublicException()
{
    try
    {
        throw;
    }
    catch (const std::exception& error)
    {
        throw CQuovarException(StatusOf(error), error.what());
    }
    catch (...)
    {
        throw CQuovarException(QV_STATUS_ERROR, "{UnKnown Exception}");
    }
}
