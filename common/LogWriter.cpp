#include "common/LogWriter.h"

#include "common/Immortal.h"
#include "common/Text.h"

#include <fstream>

namespace
{

constexpr uint64_t kFlushThreshold = 1024;

template <class MakeLine>
void Log(MakeLine makeLine) noexcept
{
    try
    {
        CLogWriter::GetInstance()->Write(makeLine());
    }
    catch (const std::bad_alloc&)
    {
        // Destructors and thread bodies log, and they have nowhere else to report to.
    }
}

} // namespace

CLogWriter* CLogWriter::GetInstance()
{
    return &Immortal<CLogWriter>();
}

void CLogWriter::Write(const std::string& line)
{
    const os::CScopedLock lock(m_lock);
    if (m_mode != kModeDebugger && m_mode != kModeFile)
        return;

    const std::string text = m_timeStamps ? __GetTimeStamp() + line : line;
    if (m_mode == kModeDebugger)
    {
        os::WriteDebugOutput(text + "\n");
        return;
    }

    m_pendingLines.push_back(text);
    m_pendingBytes += text.size();
    if (m_pendingBytes >= kFlushThreshold)
        Flush();
}

void CLogWriter::Flush()
{
    const os::CScopedLock lock(m_lock);
    if (m_pendingLines.empty())
        return;

    std::ofstream file(m_filePath, std::ios::app);
    if (!file)
        return;
    for (const std::string& line : m_pendingLines)
        file << line << '\n';
    m_pendingLines.clear();
    m_pendingBytes = 0;
}

void CLogWriter::SetOutputMode(uint32_t mode)
{
    const os::CScopedLock lock(m_lock);
    if (m_mode == kModeFile)
        Flush();
    m_mode = mode;
}

void CLogWriter::SetTimeStampEnabled(bool enabled)
{
    m_timeStamps = enabled;
}

std::string CLogWriter::__GetTimeStamp()
{
    const os::LocalTime now = os::CurrentLocalTime();
    return FormatString("%04d-%02d-%02d %02d:%02d:%02d.%03d ", now.year, now.month, now.day, now.hour, now.minute,
                        now.second, now.millisecond);
}

std::string FormatLogLine(const std::string& text, const char* where, int32_t line, const char* function)
{
    return FormatString("%s(%d):'%s':%s", where, line, function, text.c_str());
}

void LogText(const std::string& text) noexcept
{
    Log([&] { return text; });
}

void LogFromFile(const std::string& text, const SourcePlace& place) noexcept
{
    Log([&] { return FormatLogLine(text, place.file, place.line, place.Function().c_str()); });
}

void LogFromFunction(const std::string& text, const SourcePlace& place) noexcept
{
    Log([&] {
        const std::string function = place.Function();
        return FormatLogLine(text, function.c_str(), place.line, function.c_str());
    });
}
