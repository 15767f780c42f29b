#include "platform/os/Os.h"

#include "platform/os/Portable.h"

#include <atomic>
#include <new>
#include <system_error>
#include <utility>

#include <share.h>
#include <windows.h>

namespace os
{

namespace
{

struct HandleCloser
{
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

bool IsSignalledWithin(const OwnedHandle& handle, DWORD timeoutMs)
{
    return WaitForSingleObject(handle.get(), timeoutMs) == WAIT_OBJECT_0;
}

CRITICAL_SECTION* AsSection(unsigned char* storage)
{
    return std::launder(reinterpret_cast<CRITICAL_SECTION*>(storage));
}

/// Belongs to the thread once that exists.
struct ThreadStart
{
    std::function<void()> body;
};

DWORD WINAPI RunThread(void* parameter) noexcept
{
    const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(parameter));
    if (start->body)
        start->body();
    return 0;
}

} // namespace

// ---- Threads ----

CCriticalSection::CCriticalSection()
{
    static_assert(sizeof(CRITICAL_SECTION) <= sizeof(m_native) &&
                  alignof(CRITICAL_SECTION) <= alignof(CCriticalSection));
    InitializeCriticalSection(new (m_native) CRITICAL_SECTION);
}

CCriticalSection::~CCriticalSection()
{
    DeleteCriticalSection(AsSection(m_native));
}

void CCriticalSection::lock()
{
    EnterCriticalSection(AsSection(m_native));
}

void CCriticalSection::unlock()
{
    LeaveCriticalSection(AsSection(m_native));
}

struct CEvent::Native
{
    OwnedHandle event;
};

CEvent::CEvent() : m_native(std::make_unique<Native>())
{
    m_native->event.reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (!m_native->event)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateEvent");
}

CEvent::~CEvent() = default;

void CEvent::Set()
{
    SetEvent(m_native->event.get());
}

bool CEvent::Wait(uint32_t timeoutMs)
{
    return IsSignalledWithin(m_native->event, timeoutMs);
}

struct CThread::Native
{
    OwnedHandle thread; ///< While it is open, the system gives the ID to no other thread.
    DWORD id = 0;
    std::atomic<ThreadStart*> suspended = nullptr; ///< Null once the thread was let go.
};

CThread::CThread() : m_native(std::make_unique<Native>()) {}

std::unique_ptr<CThread> CThread::CreateSuspended(std::function<void()> body, ThreadPriority priority)
{
    std::unique_ptr<CThread> created(new CThread);
    Native& native = *created->m_native;
    auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(body)});
    native.thread.reset(CreateThread(nullptr, 0, RunThread, start.get(), CREATE_SUSPENDED, &native.id));
    if (!native.thread)
        return nullptr;
    native.suspended = start.release();
    SetThreadPriority(native.thread.get(), static_cast<int>(priority));
    return created;
}

CThread::~CThread()
{
    if (ThreadStart* start = m_native->suspended)
    {
        start->body = nullptr;
        Resume();
    }
    // A thread cannot wait for its own end. It owns all that it still needs.
    if (m_native->thread && CurrentThreadId() != m_native->id)
        Wait(INFINITE);
}

void CThread::Resume()
{
    if (m_native->suspended.exchange(nullptr))
        ResumeThread(m_native->thread.get());
}

bool CThread::Wait(uint32_t timeoutMs)
{
    return IsSignalledWithin(m_native->thread, timeoutMs);
}

uint32_t CThread::GetId() const
{
    return m_native->id;
}

uint32_t CurrentThreadId()
{
    return GetCurrentThreadId();
}

void SleepMs(uint32_t milliseconds)
{
    Sleep(milliseconds);
}

// ---- Modules ----

ModuleHandle LoadSharedModule(const std::string& path)
{
    return LoadLibraryA(path.c_str());
}

ModuleFunction FindModuleFunction(ModuleHandle module, const char* name)
{
    // A null handle would search the program itself.
    return module ? reinterpret_cast<ModuleFunction>(GetProcAddress(static_cast<HMODULE>(module), name)) : nullptr;
}

bool FreeSharedModule(ModuleHandle module)
{
    return module && FreeLibrary(static_cast<HMODULE>(module));
}

// ---- The process ----

// The C runtime keeps a copy of the environment for each module that links it, so getenv would miss changes.
std::optional<std::string> GetEnvironment(const char* name)
{
    std::string value;
    for (;;)
    {
        // An empty value and a missing one both give 0.
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0 && GetLastError() != ERROR_SUCCESS)
            return std::nullopt;
        const bool fitted = length == 0 || length < value.size();
        value.resize(length);
        if (fitted)
            return value;
    }
}

bool SetEnvironment(const char* name, const std::string& value)
{
    return SetEnvironmentVariableA(name, value.c_str()) != FALSE;
}

std::optional<std::string> LoadStringResource(uint32_t id)
{
    static const char addressInThisModule = 0;
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            &addressInThisModule, &module))
        return std::nullopt;

    // Given no room, LoadStringW hands out a pointer to the entry itself, which has no terminator.
    const wchar_t* wide = nullptr;
    const int length = LoadStringW(module, id, reinterpret_cast<wchar_t*>(&wide), 0);
    if (length <= 0)
        return std::nullopt;

    std::string text(static_cast<size_t>(length), '\0');
    const int written = WideCharToMultiByte(CP_ACP, 0, wide, length, text.data(), length, nullptr, nullptr);
    if (written <= 0)
        return std::nullopt;
    text.resize(static_cast<size_t>(written));
    return text;
}

void WriteDebugOutput(const std::string& text)
{
    OutputDebugStringA(text.c_str());
}

LocalTime CurrentLocalTime()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

uint32_t LastErrorCode()
{
    return GetLastError();
}

// ---- Text ----

namespace
{

constexpr int kUpToTerminator = -1;

/// Calls one of the system's converters twice: for the length, and for the text.
template <typename Text, typename Converter>
std::optional<Text> Convert(int inputLength, Converter convert)
{
    const int length = convert(nullptr, 0);
    if (length < 1)
        return std::nullopt;
    Text text(static_cast<size_t>(length), 0);
    if (convert(text.data(), length) != length)
        return std::nullopt;
    if (inputLength == kUpToTerminator)
        text.pop_back();
    return text;
}

std::optional<std::wstring> ToWide(UINT codePage, const char* text, int length)
{
    return Convert<std::wstring>(
        length, [&](wchar_t* out, int room) { return MultiByteToWideChar(codePage, 0, text, length, out, room); });
}

} // namespace

std::optional<std::string> WideToUtf8(const wchar_t* text)
{
    return Convert<std::string>(kUpToTerminator, [&](char* out, int room) {
        return WideCharToMultiByte(CP_UTF8, 0, text, kUpToTerminator, out, room, nullptr, nullptr);
    });
}

std::optional<std::wstring> Utf8ToWide(const char* text)
{
    return ToWide(CP_UTF8, text, kUpToTerminator);
}

std::optional<std::wstring> AnsiToWide(const std::string& text)
{
    return ToWide(CP_ACP, text.data(), static_cast<int>(text.size()));
}

// ---- Files ----

namespace
{

OwnedHandle OpenForWriting(const std::wstring& path, DWORD disposition)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    return OwnedHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

/// The file's path with every link followed; the given one where the file system cannot tell.
std::wstring FinalPath(const OwnedHandle& file, const std::wstring& given)
{
    std::wstring path(GetFinalPathNameByHandleW(file.get(), nullptr, 0, 0), L'\0');
    const DWORD length = GetFinalPathNameByHandleW(file.get(), path.data(), static_cast<DWORD>(path.size()), 0);
    return length > 0 && length < path.size() ? path.substr(0, length) : given;
}

bool WriteAndClose(OwnedHandle file, std::string_view text)
{
    std::string bytes;
    for (const char character : text)
    {
        if (character == '\n')
            bytes.push_back('\r');
        bytes.push_back(character);
    }
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        return false;
    // Some file systems report a full disk only when they flush.
    if (GetFileType(file.get()) == FILE_TYPE_DISK && !FlushFileBuffers(file.get()))
        return false;
    return CloseHandle(file.release()) != FALSE;
}

/// Does nothing when there is no file to copy from, or the file system has no permissions.
void CopyPermissions(const std::wstring& from, const std::wstring& to)
{
    DWORD size = 0;
    GetFileSecurityW(from.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<unsigned char> descriptor(size);
    if (size > 0 && GetFileSecurityW(from.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), size, &size))
        SetFileSecurityW(to.c_str(), DACL_SECURITY_INFORMATION, descriptor.data());
}

WriteResult WriteInPlace(const std::wstring& path, std::string_view text)
{
    OwnedHandle file = OpenForWriting(path, TRUNCATE_EXISTING);
    if (!file)
        return WriteResult::CannotOpen;
    return WriteAndClose(std::move(file), text) ? WriteResult::Written : WriteResult::CannotWrite;
}

/// `replacing` tells whether a file is there. A folder that refuses a new file may still hold a file that the caller
/// may write.
WriteResult WriteBesideAndRename(const std::wstring& path, std::string_view text, bool replacing)
{
    const std::wstring folder = path.substr(0, path.find_last_of(L"\\/:") + 1);
    std::wstring scratch;
    OwnedHandle file;
    DWORD error = ERROR_FILE_EXISTS;
    while (!file && error == ERROR_FILE_EXISTS)
    {
        const std::string name = portable::NextScratchName(GetCurrentProcessId());
        scratch = folder + std::wstring(name.begin(), name.end());
        file = OpenForWriting(scratch, CREATE_NEW);
        error = GetLastError();
    }
    if (!file && replacing && error == ERROR_ACCESS_DENIED)
        return WriteInPlace(path, text);
    if (!file)
        return error == ERROR_DISK_FULL ? WriteResult::CannotWrite : WriteResult::CannotOpen;

    // ReplaceFile would keep the permissions, but takes several steps and can fail with the old file already gone.
    CopyPermissions(path, scratch);
    // A refused replacement is not written in place: it looks the same as a file that another program holds open.
    if (WriteAndClose(std::move(file), text) && MoveFileExW(scratch.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return WriteResult::Written;
    DeleteFileW(scratch.c_str());
    return WriteResult::CannotWrite;
}

} // namespace

std::vector<std::string> SplitSearchPath(const std::string& searchPath)
{
    return portable::Split(searchPath, ";");
}

std::string JoinPath(const std::string& directory, const std::string& name)
{
    return directory + '\\' + name;
}

bool PathExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string PathFromFileUrl(const std::string& rest)
{
    return rest;
}

std::optional<std::string> ReadTextFile(const std::wstring& path)
{
    return portable::ReadTextAndClose(_wfsopen(path.c_str(), L"rbN", _SH_DENYNO));
}

WriteResult ReplaceTextFile(const std::wstring& path, std::string_view text)
{
    OwnedHandle old = OpenForWriting(path, OPEN_EXISTING);
    if (!old)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? WriteBesideAndRename(path, text, false)
                                                      : WriteResult::CannotOpen;
    if (GetFileType(old.get()) != FILE_TYPE_DISK)
        return WriteAndClose(std::move(old), text) ? WriteResult::Written : WriteResult::CannotWrite;

    const std::wstring target = FinalPath(old, path);
    old.reset();
    // Wine, run by root, opens even a read-only file for writing.
    if (GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY)
        return WriteResult::CannotOpen;
    return WriteBesideAndRename(target, text, true);
}

} // namespace os
