// The errors that the library throws inside itself. The public boundary turns each class into a status.
#pragma once

#include "common/SourcePlace.h"

#include <atomic>
#include <stdexcept>
#include <string>

constexpr uint32_t kMessageModeText = 1;  ///< "{text}"
constexpr uint32_t kMessageModePlace = 2; ///< "{function:line[n]}{text}"

/// Selects the form of CQvException::what for the whole process. Every value but kMessageModePlace gives the text form.
extern std::atomic<uint32_t> ExceptionMessageMode;

class CQvException : public std::runtime_error
{
public:
    CQvException(const std::string& text, const SourcePlace& place);

    /// Valid until the next call on this object.
    const char* what() const noexcept override;

    const SourcePlace& GetPlace() const { return m_place; }

private:
    SourcePlace m_place;
    mutable std::string m_message;
};

/// Any failure without a class of its own. Its status is -1, or the GenTL status that no other class stands for.
class CUnexpectedError : public CQvException
{
public:
    CUnexpectedError(const std::string& text, const SourcePlace& place, int32_t status = -1);

    int32_t GetStatus() const { return m_status; }

private:
    int32_t m_status;
};

#define QV_DECLARE_ERROR(Name)                                                                                         \
    class Name /* NOLINT(bugprone-macro-parentheses): Name is a type */ : public CQvException                          \
    {                                                                                                                  \
    public:                                                                                                            \
        using CQvException::CQvException;                                                                              \
    }

QV_DECLARE_ERROR(CNotFoundTLError);
QV_DECLARE_ERROR(CNotFoundDeviceError);
QV_DECLARE_ERROR(CDeviceOfflineError);
QV_DECLARE_ERROR(CInvalidParameterError);
QV_DECLARE_ERROR(CInvalidHandleError);
QV_DECLARE_ERROR(CInvalidCallError);
QV_DECLARE_ERROR(CInvalidAccessError);
QV_DECLARE_ERROR(CNeedMoreBufferError);
QV_DECLARE_ERROR(CErrorTypeError);
QV_DECLARE_ERROR(COutOfRangeError);
QV_DECLARE_ERROR(CNotImplementedError);
QV_DECLARE_ERROR(CNotInitApiError);
QV_DECLARE_ERROR(CTimeoutError);

#undef QV_DECLARE_ERROR

/// Throws CInvalidParameterError for a null argument.
void CheckNullPointer(const void* pointer, const SourcePlace& place);
