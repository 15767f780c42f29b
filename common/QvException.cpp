#include "common/QvException.h"

#include "common/Text.h"

std::atomic<uint32_t> ExceptionMessageMode{0};

CQvException::CQvException(const std::string& text, const SourcePlace& place) : std::runtime_error(text), m_place(place)
{
}

const char* CQvException::what() const noexcept
{
    const char* const text = std::runtime_error::what();
    try
    {
        m_message = ExceptionMessageMode == kMessageModePlace
                        ? FormatString("{%s:line[%d]}{%s}", m_place.Function().c_str(), m_place.line, text)
                        : FormatString("{%s}", text);
        return m_message.c_str();
    }
    catch (const std::bad_alloc&)
    {
        return text;
    }
}

CUnexpectedError::CUnexpectedError(const std::string& text, const SourcePlace& place, int32_t status)
    : CQvException(text, place), m_status(status)
{
}

void CheckNullPointer(const void* pointer, const SourcePlace& place)
{
    if (pointer == nullptr)
        throw CInvalidParameterError("NULL Pointer", place);
}
