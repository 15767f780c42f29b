#include "tests/support/Process.h"

#include <windows.h>

#include <mutex>

namespace
{

struct Capture
{
    std::mutex mutex; // guards text
    std::string text;
    void* handler = nullptr;
};

Capture& TheCapture()
{
    static Capture capture;
    return capture;
}

// OutputDebugStringA hands its text to a debugger as this exception, and handles it itself when there is none. A
// debugger that is attached sees it first and keeps it, so a test that captures the output fails under one.
LONG CALLBACK Record(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (record.ExceptionCode != DBG_PRINTEXCEPTION_C || record.NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;

    // The length counts the terminator.
    const auto length = static_cast<size_t>(record.ExceptionInformation[0]);
    const auto* text = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
    Capture& capture = TheCapture();
    const std::lock_guard lock(capture.mutex);
    capture.text.append(text, length > 0 ? length - 1 : 0);
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

void UnsetEnvironment(const char* name)
{
    SetEnvironmentVariableA(name, nullptr);
}

void CaptureDebugOutput()
{
    Capture& capture = TheCapture();
    const std::lock_guard lock(capture.mutex);
    capture.text.clear();
    capture.handler = AddVectoredExceptionHandler(1, Record);
}

std::string TakeCapturedDebugOutput()
{
    Capture& capture = TheCapture();
    RemoveVectoredExceptionHandler(capture.handler);
    const std::lock_guard lock(capture.mutex);
    capture.handler = nullptr;
    return std::move(capture.text);
}
