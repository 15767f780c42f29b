// The library's only diagnostic output: what must not leave a worker thread, a callback or an undo step ends here.
#pragma once

#include "common/SourcePlace.h"
#include "platform/genapi/GenApi.h"
#include "platform/os/Os.h"

#include <atomic>
#include <exception>
#include <string>
#include <vector>

class CLogWriter
{
public:
    static constexpr uint32_t kModeOff = 0;
    static constexpr uint32_t kModeDebugger = 1;
    static constexpr uint32_t kModeFile = 2;

    static CLogWriter* GetInstance();

    void Write(const std::string& line);
    /// Appends the pending lines to the file. They stay pending when it cannot be opened.
    void Flush();
    void SetOutputMode(uint32_t mode);
    void SetTimeStampEnabled(bool enabled);

private:
    static std::string __GetTimeStamp();

    const std::string m_filePath;
    std::atomic<bool> m_timeStamps{true};

    os::CCriticalSection m_lock; // guards the output and the three members below
    uint32_t m_mode = kModeFile;
    std::vector<std::string> m_pendingLines;
    uint64_t m_pendingBytes = 0;
};

/// "where(line):'function':text"
std::string FormatLogLine(const std::string& text, const char* where, int32_t line, const char* function);

/// Logs the text as it is.
void LogText(const std::string& text) noexcept;
/// Logs a line that begins with the source file, as the transport layer does.
void LogFromFile(const std::string& text, const SourcePlace& place) noexcept;
/// Logs a line that begins with the function, as the public objects do.
void LogFromFunction(const std::string& text, const SourcePlace& place) noexcept;

/// Runs the step and hands the text of a standard or GenICam exception to `report`. True when the step succeeded.
template <class Step, class Report>
bool ReportFailure(Step&& step, Report&& report)
{
    try
    {
        step();
        return true;
    }
    catch (const std::exception& error)
    {
        report(error.what());
    }
    catch (const GenICam::GenericException& error)
    {
        report(error.what());
    }
    return false;
}

/// Runs the step and logs the bare text of its failure. True when the step succeeded.
template <class Step>
bool LogFailure(Step&& step)
{
    return ReportFailure(step, LogText);
}

/// Runs the step and drops its failure without a word.
template <class Step>
bool Succeeds(Step&& step)
{
    return ReportFailure(step, [](const char*) {});
}

/// Runs the step and logs a fixed text for whatever it throws.
template <class Step>
void LogFailureAs(const char* text, const SourcePlace& place, Step&& step)
{
    try
    {
        step();
    }
    catch (...)
    {
        LogFromFunction(text, place);
    }
}
