#include "quovar/QuovarException.h"

CQuovarException::CQuovarException(int32_t errorCode, const Orvesta::qvstring& message)
    : std::runtime_error(message.c_str()), m_errorCode(errorCode), m_message(message)
{
}

CQuovarException::CQuovarException(const CQuovarException& other) = default;
CQuovarException& CQuovarException::operator=(const CQuovarException& other) = default;
CQuovarException::~CQuovarException() = default;

const char* CQuovarException::what() const noexcept
{
    return m_message.c_str();
}

int32_t CQuovarException::GetErrorCode()
{
    return m_errorCode;
}

int32_t CQuovarException::GetErrorCode() const
{
    return m_errorCode;
}
