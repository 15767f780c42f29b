#pragma once

#include "Export.h"
#include "qvstring.h"

#include <cstdint>
#include <stdexcept>

/// The library's own statuses. A producer's GenTL status that has no counterpart here (-1001 and below) is passed on.
enum QV_STATUS_LIST : int32_t
{
    QV_STATUS_SUCCESS = 0,
    QV_STATUS_ERROR = -1,             ///< An unexpected failure; the message tells more.
    QV_STATUS_NOT_FOUND_TL = -2,      ///< No producer was found.
    QV_STATUS_NOT_FOUND_DEVICE = -3,  ///< No such camera was found.
    QV_STATUS_OFFLINE = -4,           ///< The camera is lost.
    QV_STATUS_INVALID_PARAMETER = -5, ///< An argument was refused.
    QV_STATUS_INVALID_HANDLE = -6,    ///< The device or stream is closed.
    QV_STATUS_INVALID_CALL = -7,      ///< The call is not allowed in this state or on this thread.
    QV_STATUS_INVALID_ACCESS = -8,    ///< The camera, stream or feature does not allow the access now.
    QV_STATUS_NEED_MORE_BUFFER = -9,  ///< A buffer is too small.
    QV_STATUS_ERROR_TYPE = -10,       ///< The feature is of another type.
    QV_STATUS_OUT_OF_RANGE = -11,     ///< A value or index is out of range.
    QV_STATUS_NOT_IMPLEMENTED = -12,  ///< There is no such feature or function.
    QV_STATUS_NOT_INIT_API = -13,     ///< The library is not initialised.
    QV_STATUS_TIMEOUT = -14,          ///< The time ran out.
};

/// What the library's objects throw: a status and a message.
class QUOVAR_API CQuovarException : public std::runtime_error
{
public:
    CQuovarException(int32_t errorCode, const Orvesta::qvstring& message);
    CQuovarException(const CQuovarException& other);
    CQuovarException& operator=(const CQuovarException& other);
    ~CQuovarException() override;

    /// The message, valid as long as this object.
    const char* what() const noexcept override;
    /// A QV_STATUS_LIST value or a GenTL status. Both forms are exported, so that code compiled against either links.
    int32_t GetErrorCode();
    int32_t GetErrorCode() const;

private:
    int32_t m_errorCode;
    Orvesta::qvstring m_message;
};
