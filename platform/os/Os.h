// Everything that the library takes from the operating system. OsPosix.cpp and OsWin32.cpp implement it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os
{

// ---- Threads ----

/// A lock that its owner may enter again.
class CCriticalSection
{
public:
    CCriticalSection();
    ~CCriticalSection();
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void lock();
    void unlock();

private:
    alignas(8) unsigned char m_native[64];
};

using CScopedLock = std::lock_guard<CCriticalSection>;

/// An auto-reset event: it starts unsignalled, and a wait that finds it signalled resets it.
class CEvent
{
public:
    CEvent();
    ~CEvent();

    void Set();
    /// True when the event was signalled within the time.
    bool Wait(uint32_t timeoutMs);

private:
    struct Native;
    std::unique_ptr<Native> m_native;
};

enum class ThreadPriority
{
    Normal = 0,
    TimeCritical = 15, ///< A best-effort raise on POSIX, where a refusal is no error.
};

/// A thread that is created suspended, so that its owner can publish its ID before it runs.
class CThread
{
public:
    /// Null when the system refuses. The body must not throw.
    static std::unique_ptr<CThread> CreateSuspended(std::function<void()> body, ThreadPriority priority);
    /// Waits without limit for the thread's end. A thread that was never resumed ends without running its body.
    ~CThread();

    void Resume();
    /// True when the body has returned within the time.
    bool Wait(uint32_t timeoutMs);
    /// What CurrentThreadId gives on that thread. No other thread has this ID while this object lives.
    uint32_t GetId() const;

private:
    CThread();

    struct Native;
    std::unique_ptr<Native> m_native;
};

/// Never 0.
uint32_t CurrentThreadId();
void SleepMs(uint32_t milliseconds);

// ---- Modules ----

using ModuleHandle = void*;
using ModuleFunction = void (*)();

/// Null on failure. The module's symbols stay private to it.
ModuleHandle LoadSharedModule(const std::string& path);
/// Null when the module does not export the name.
ModuleFunction FindModuleFunction(ModuleHandle module, const char* name);
bool FreeSharedModule(ModuleHandle module);

// ---- The process ----

/// Nothing when the variable is not set.
std::optional<std::string> GetEnvironment(const char* name);
bool SetEnvironment(const char* name, const std::string& value);

/// An entry of the library's string table in the ANSI code page; nothing when it is missing, empty or not convertible.
/// On POSIX the environment variable QUOVAR_RESOURCE_<id> replaces the entry.
std::optional<std::string> LoadStringResource(uint32_t id);

/// Writes the text as it is to the debugger output, which is standard error on POSIX.
void WriteDebugOutput(const std::string& text);

struct LocalTime
{
    int year, month, day, hour, minute, second, millisecond;
};
LocalTime CurrentLocalTime();

/// The system's code for the calling thread's last failure, such as that of a text conversion.
uint32_t LastErrorCode();

// ---- Text ----
// Wide text is UTF-16 on Windows and UTF-32 on POSIX, where the ANSI code page is UTF-8. As on Windows, a malformed
// sequence becomes U+FFFD; a null pointer is a failure.

std::optional<std::string> WideToUtf8(const wchar_t* text);
std::optional<std::wstring> Utf8ToWide(const char* text);
/// For file paths, so malformed text is a failure on POSIX: a substitute would name another file.
std::optional<std::wstring> AnsiToWide(const std::string& text);

// ---- Files ----

/// The directories of a search path, without empty ones: split at ';', and on POSIX at ':' as well.
std::vector<std::string> SplitSearchPath(const std::string& searchPath);
std::string JoinPath(const std::string& directory, const std::string& name);
bool PathExists(const std::string& path);
/// The file that "file:///<rest>" names: <rest> on Windows and /<rest> on POSIX.
std::string PathFromFileUrl(const std::string& rest);

/// The file's text with its line ends as line feeds; nothing when the path cannot be read as a file.
std::optional<std::string> ReadTextFile(const std::wstring& path);

enum class WriteResult
{
    Written,
    CannotOpen,
    CannotWrite,
};
/// Writes the text with the system's line ends. The text goes to a new file beside the old one, which then takes its
/// place, so that after a failure a file that was there is still whole. Only where the folder refuses that, and the
/// file itself may be written, is the file written over in place; a failure then may leave it cut short.
WriteResult ReplaceTextFile(const std::wstring& path, std::string_view text);

} // namespace os
