#include "platform/os/Os.h"

#include "StringTable.h"
#include "platform/os/Portable.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <new>
#include <thread>
#include <tuple>
#include <utility>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os
{

// ---- Threads ----

namespace
{

pthread_mutex_t* AsMutex(unsigned char* storage)
{
    return std::launder(reinterpret_cast<pthread_mutex_t*>(storage));
}

thread_local uint32_t currentThreadId = 0;

// The kernel's own IDs come round again, and a stale one would make a new thread pass for a worker.
uint32_t NewThreadId()
{
    static std::atomic<uint32_t> last;
    const uint32_t id = ++last;
    return id != 0 ? id : ++last;
}

// Real-time scheduling would let one busy handler starve the whole machine, so this only lowers the niceness.
void RaiseOwnPriority()
{
    constexpr int kRaisedNiceness = -10;
    const auto thread = static_cast<id_t>(gettid());
    if (getpriority(PRIO_PROCESS, thread) > kRaisedNiceness)
        setpriority(PRIO_PROCESS, thread, kRaisedNiceness);
}

} // namespace

CCriticalSection::CCriticalSection()
{
    static_assert(sizeof(pthread_mutex_t) <= sizeof(m_native) && alignof(pthread_mutex_t) <= alignof(CCriticalSection));
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(new (m_native) pthread_mutex_t, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CCriticalSection::~CCriticalSection()
{
    pthread_mutex_destroy(AsMutex(m_native));
}

void CCriticalSection::lock()
{
    pthread_mutex_lock(AsMutex(m_native));
}

void CCriticalSection::unlock()
{
    pthread_mutex_unlock(AsMutex(m_native));
}

struct CEvent::Native
{
    std::mutex mutex; ///< Guards signalled.
    std::condition_variable changed;
    bool signalled = false;
};

CEvent::CEvent() : m_native(std::make_unique<Native>()) {}

CEvent::~CEvent() = default;

void CEvent::Set()
{
    // Notified under the lock, because the waiter may destroy the event as soon as it has seen the signal.
    const std::lock_guard lock(m_native->mutex);
    m_native->signalled = true;
    m_native->changed.notify_one();
}

bool CEvent::Wait(uint32_t timeoutMs)
{
    std::unique_lock lock(m_native->mutex);
    m_native->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_native->signalled; });
    return std::exchange(m_native->signalled, false);
}

struct CThread::Native
{
    const uint32_t id = NewThreadId();
    std::promise<bool> mayRun;
    std::atomic_flag released;
    std::future<void> ended;
    std::thread thread;

    void Release(bool run)
    {
        if (!released.test_and_set())
            mayRun.set_value(run);
    }
};

CThread::CThread() : m_native(std::make_unique<Native>()) {}

std::unique_ptr<CThread> CThread::CreateSuspended(std::function<void()> body, ThreadPriority priority)
{
    std::unique_ptr<CThread> created(new CThread);
    Native& native = *created->m_native;
    std::promise<void> ending;
    native.ended = ending.get_future();
    try
    {
        native.thread = std::thread([id = native.id, priority, body = std::move(body),
                                     mayRun = native.mayRun.get_future(), ending = std::move(ending)]() mutable {
            currentThreadId = id;
            if (priority == ThreadPriority::TimeCritical)
                RaiseOwnPriority();
            if (mayRun.get())
                body();
            ending.set_value();
        });
    }
    catch (const std::system_error&)
    {
        return nullptr;
    }
    return created;
}

CThread::~CThread()
{
    if (!m_native->thread.joinable())
        return;
    m_native->Release(false);
    // A thread cannot wait for its own end. It owns all that it still needs.
    if (CurrentThreadId() == m_native->id)
        m_native->thread.detach();
    else
        m_native->thread.join();
}

void CThread::Resume()
{
    m_native->Release(true);
}

bool CThread::Wait(uint32_t timeoutMs)
{
    return m_native->ended.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
}

uint32_t CThread::GetId() const
{
    return m_native->id;
}

uint32_t CurrentThreadId()
{
    if (currentThreadId == 0)
        currentThreadId = NewThreadId();
    return currentThreadId;
}

void SleepMs(uint32_t milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// ---- Modules ----

ModuleHandle LoadSharedModule(const std::string& path)
{
    // An empty path would open the program itself.
    return path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

ModuleFunction FindModuleFunction(ModuleHandle module, const char* name)
{
    // A null handle would search every module of the process.
    return module ? reinterpret_cast<ModuleFunction>(dlsym(module, name)) : nullptr;
}

bool FreeSharedModule(ModuleHandle module)
{
    return module && dlclose(module) == 0;
}

// ---- The process ----

std::optional<std::string> GetEnvironment(const char* name)
{
    if (const char* value = std::getenv(name))
        return value;
    return std::nullopt;
}

bool SetEnvironment(const char* name, const std::string& value)
{
    return setenv(name, value.c_str(), 1) == 0;
}

std::optional<std::string> LoadStringResource(uint32_t id)
{
    const auto* entry = std::find_if(std::begin(kStringTable), std::end(kStringTable),
                                     [id](const StringResource& candidate) { return candidate.id == id; });
    if (entry == std::end(kStringTable))
        return std::nullopt;

    std::string text = GetEnvironment(("QUOVAR_RESOURCE_" + std::to_string(id)).c_str()).value_or(entry->text);
    // A resource has to fit one byte to a character, which in UTF-8 leaves ASCII.
    if (text.empty() || std::any_of(text.begin(), text.end(), [](unsigned char byte) { return byte >= 0x80; }))
        return std::nullopt;
    return text;
}

void WriteDebugOutput(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
}

LocalTime CurrentLocalTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const auto millisecond = static_cast<int>(now.tv_nsec / 1'000'000);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min,         local.tm_sec,     millisecond};
}

uint32_t LastErrorCode()
{
    return static_cast<uint32_t>(errno);
}

// ---- Text ----

namespace
{

constexpr char32_t kReplacement = 0xFFFD;

enum class OnMalformed
{
    Replace,
    Fail,
};

std::nullopt_t FailWith(int error)
{
    errno = error;
    return std::nullopt;
}

/// The well-formed UTF-8 sequences of more than one byte. The second byte's range rules out overlong forms,
/// surrogates and values beyond U+10FFFF.
struct Utf8Form
{
    unsigned char firstLead, lastLead, lowestSecond, highestSecond;
    int trailing;
};
constexpr Utf8Form kUtf8Forms[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 1}, {0xE0, 0xE0, 0xA0, 0xBF, 2}, {0xE1, 0xEC, 0x80, 0xBF, 2}, {0xED, 0xED, 0x80, 0x9F, 2},
    {0xEE, 0xEF, 0x80, 0xBF, 2}, {0xF0, 0xF0, 0x90, 0xBF, 3}, {0xF1, 0xF3, 0x80, 0xBF, 3}, {0xF4, 0xF4, 0x80, 0x8F, 3},
};

/// Takes one character off the text, or as much of a malformed one as could have begun a character.
std::optional<char32_t> TakeCharacter(std::string_view& text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    text.remove_prefix(1);
    if (lead < 0x80)
        return lead;

    const auto* form = std::find_if(std::begin(kUtf8Forms), std::end(kUtf8Forms), [lead](const Utf8Form& candidate) {
        return lead >= candidate.firstLead && lead <= candidate.lastLead;
    });
    if (form == std::end(kUtf8Forms))
        return std::nullopt;

    char32_t character = lead & (0x3FU >> form->trailing);
    for (int index = 0; index < form->trailing; ++index)
    {
        const unsigned byte = text.empty() ? 0 : static_cast<unsigned char>(text.front());
        if (byte < (index == 0 ? form->lowestSecond : 0x80U) || byte > (index == 0 ? form->highestSecond : 0xBFU))
            return std::nullopt;
        character = character << 6 | (byte & 0x3F);
        text.remove_prefix(1);
    }
    return character;
}

std::optional<std::wstring> Decode(std::string_view text, OnMalformed onMalformed)
{
    std::wstring wide;
    while (!text.empty())
    {
        const std::optional<char32_t> character = TakeCharacter(text);
        if (!character && onMalformed == OnMalformed::Fail)
            return FailWith(EILSEQ);
        wide.push_back(static_cast<wchar_t>(character.value_or(kReplacement)));
    }
    return wide;
}

std::optional<std::string> Encode(std::wstring_view text, OnMalformed onMalformed)
{
    constexpr unsigned char kLeadMarks[] = {0x00, 0xC0, 0xE0, 0xF0};
    std::string utf8;
    for (const wchar_t unit : text)
    {
        auto character = std::bit_cast<char32_t>(unit);
        if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        {
            if (onMalformed == OnMalformed::Fail)
                return FailWith(EILSEQ);
            character = kReplacement;
        }
        const int trailing = (character >= 0x80) + (character >= 0x800) + (character >= 0x10000);
        utf8.push_back(static_cast<char>(kLeadMarks[trailing] | character >> (6 * trailing)));
        for (int index = trailing - 1; index >= 0; --index)
            utf8.push_back(static_cast<char>(0x80 | (character >> (6 * index) & 0x3F)));
    }
    return utf8;
}

} // namespace

std::optional<std::string> WideToUtf8(const wchar_t* text)
{
    return text ? Encode(text, OnMalformed::Replace) : FailWith(EINVAL);
}

std::optional<std::wstring> Utf8ToWide(const char* text)
{
    return text ? Decode(text, OnMalformed::Replace) : FailWith(EINVAL);
}

std::optional<std::wstring> AnsiToWide(const std::string& text)
{
    return text.empty() ? FailWith(EINVAL) : Decode(text, OnMalformed::Fail);
}

// ---- Files ----

namespace
{

namespace fs = std::filesystem;

/// Where a chain of symbolic links ends, whether or not a file is there yet.
fs::path FollowLinks(fs::path path)
{
    constexpr int kLongestChain = 40;
    for (int links = 0; links < kLongestChain; ++links)
    {
        std::error_code noLink;
        const fs::path target = fs::read_symlink(path, noLink);
        if (noLink)
            break;
        path = path.parent_path() / target;
    }
    return path;
}

bool WriteAndClose(int file, std::string_view text)
{
    while (!text.empty())
    {
        const ssize_t written = write(file, text.data(), text.size());
        if (written > 0)
            text.remove_prefix(static_cast<size_t>(written));
        else if (written == 0 || errno != EINTR)
            break;
    }
    // Some file systems report a full disk only when they flush. EINVAL comes from a device that cannot.
    const bool stored = text.empty() && (fsync(file) == 0 || errno == EINVAL);
    return close(file) == 0 && stored;
}

/// `flags` may add O_TRUNC, for a regular file.
WriteResult WriteInPlace(const std::string& path, std::string_view text, int flags = 0)
{
    const int file = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | flags);
    if (file < 0)
        return WriteResult::CannotOpen;
    return WriteAndClose(file, text) ? WriteResult::Written : WriteResult::CannotWrite;
}

/// A folder that refuses to take a new file, or to let the caller replace one of another user's, as a folder with the
/// sticky bit does, may still hold a file that the caller may write.
bool RefusesReplacing(int error)
{
    return error == EACCES || error == EPERM;
}

WriteResult WriteBesideAndRename(const fs::path& path, std::string_view text, const struct stat* old)
{
    fs::path scratch;
    int file = -1;
    do
    {
        scratch = path.parent_path() / portable::NextScratchName(static_cast<unsigned long>(getpid()));
        file = open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old ? 0600 : 0666);
    } while (file < 0 && errno == EEXIST);
    if (file < 0 && old && RefusesReplacing(errno))
        return WriteInPlace(path, text, O_TRUNC);
    if (file < 0)
        return errno == ENOSPC || errno == EDQUOT ? WriteResult::CannotWrite : WriteResult::CannotOpen;

    if (old)
    {
        // Only a privileged process may give a file away; any member of its group may keep that.
        if (fchown(file, old->st_uid, old->st_gid) != 0)
            std::ignore = fchown(file, static_cast<uid_t>(-1), old->st_gid);
        fchmod(file, old->st_mode & 07777);
    }
    if (!WriteAndClose(file, text))
    {
        unlink(scratch.c_str());
        return WriteResult::CannotWrite;
    }
    if (rename(scratch.c_str(), path.c_str()) == 0)
        return WriteResult::Written;
    const int error = errno;
    unlink(scratch.c_str());
    // The whole text fitted on the disk, so writing it over the old one is as safe as it can be made here.
    return old && RefusesReplacing(error) ? WriteInPlace(path, text, O_TRUNC) : WriteResult::CannotWrite;
}

} // namespace

std::vector<std::string> SplitSearchPath(const std::string& searchPath)
{
    return portable::Split(searchPath, ";:");
}

std::string JoinPath(const std::string& directory, const std::string& name)
{
    return directory + '/' + name;
}

bool PathExists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

std::string PathFromFileUrl(const std::string& rest)
{
    return '/' + rest;
}

std::optional<std::string> ReadTextFile(const std::wstring& path)
{
    const std::optional<std::string> native = Encode(path, OnMalformed::Fail);
    // A folder opens, and then fails its first read.
    return portable::ReadTextAndClose(native ? std::fopen(native->c_str(), "rbe") : nullptr);
}

WriteResult ReplaceTextFile(const std::wstring& path, std::string_view text)
{
    const std::optional<std::string> native = Encode(path, OnMalformed::Fail);
    if (!native || native->empty())
        return WriteResult::CannotOpen;

    struct stat old = {};
    if (stat(native->c_str(), &old) != 0)
        return errno == ENOENT ? WriteBesideAndRename(FollowLinks(*native), text, nullptr) : WriteResult::CannotOpen;
    if (!S_ISREG(old.st_mode))
        return WriteInPlace(*native, text);

    // A rename asks only for the folder's permission. The mode is looked at too, so that root respects it as well.
    const bool writable = (old.st_mode & 0222) != 0 && faccessat(AT_FDCWD, native->c_str(), W_OK, AT_EACCESS) == 0;
    return writable ? WriteBesideAndRename(FollowLinks(*native), text, &old) : WriteResult::CannotOpen;
}

} // namespace os
