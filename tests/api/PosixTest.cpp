// What only a POSIX system lets a test arrange: string resources that change while it runs, UTF-8 paths, a full disk,
// another user, and a file that keeps its reader waiting.
#include "tests/api/Fixture.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing;

namespace
{

using ResourceVariables = Api;

// Puts the process or the file system into an unusual state, makes library calls in it, and checks
// the status they end with and what the files hold afterwards. The changed variable and the file
// size limit apply to the whole process, so they are put back before the checks. Calls that need
// another user run in a forked child, and a pipe steers the race between an import and a close.
TEST_F(ResourceVariables, AreReadOnlyByAnInitThatInitialises)
{
    factory.Init();
    setenv("QUOVAR_RESOURCE_101", "Missing.cti", 1);
    // The library is already initialised, so this Init must succeed without reading the changed
    // variable. The Init after Uninit does read it and fails with -2.
    factory.Init();
    factory.Uninit();
    const int32_t status = StatusOf([&] { factory.Init(); });
    unsetenv("QUOVAR_RESOURCE_101");
    EXPECT_EQ(status, -2);
}

TEST_F(ConfigFile, NarrowPathsAreUtf8)
{
    OpenedCamera camera = Open();
    camera.device->ExportConfigFileW((folder.wstring() + L"/\u00E9").c_str());
    EXPECT_THAT(Read(folder.string() + "/\xC3\xA9"), StartsWith("FileVersion: 1.0\n"));

    // In UTF-8 the byte E9 begins a sequence of three, and nothing follows it here. The same
    // character, well formed, is the two bytes C3 A9 above.
    const std::string malformed = folder.string() + "/\xE9";
    ExpectRefusals({{[&] { camera.device->ExportConfigFile(malformed.c_str()); }, -1, "Failed to resolve file path"},
                    {[&] { camera.device->ImportConfigFile(malformed.c_str()); }, -1, "Failed to resolve file path"}});
}

TEST_F(ConfigFile, FullDiskIsReportedAndLeavesTheOldFileWhole)
{
    OpenedCamera camera = Open();
    const std::string old = Read(QUOVAR_SAVED_SETTINGS);
    Import(camera, old);

    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit drops to 100 bytes, since an ordinary process could not raise a lowered
    // hard limit again.
    const rlim_t usualLimit = std::exchange(limit.rlim_cur, 100);
    // A write past the limit raises SIGXFSZ, which ends the process by default. Ignoring it first
    // makes the write fail with an error instead.
    const auto usualHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    const int32_t status = StatusOf([&] { camera.device->ExportConfigFile(path.c_str()); });
    limit.rlim_cur = usualLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, usualHandler);

    EXPECT_EQ(status, -1);
    EXPECT_EQ(Read(path), old);
    // The old file is the single entry, so no partly written file stays beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

/// Runs the call in a child process that has become the user nobody, and gives the status that it ends with there.
int32_t StatusAsNobody(const Step& call)
{
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr)
        return INT32_MIN;
    const pid_t child = fork();
    if (child == 0)
    {
        // The user changes last, because without root's rights the process could no longer change
        // its groups.
        const bool switched = setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
        // The exit code carries the status, which lies between -14 and 0.
        _exit(switched ? -StatusOf(call) : 100);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Exit code 6 becomes -6 again. A failed switch gives -100 and a child ended by a signal
    // INT32_MIN, neither of which is a library status.
    return WIFEXITED(status) ? -WEXITSTATUS(status) : INT32_MIN;
}

TEST_F(ConfigFile, ExportWritesInPlaceWhereTheFolderRefusesAFileBesideIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "Only root can become another user";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    using std::filesystem::perms;
    // In the first row nobody may write the file but not add one to the folder (mode 0755). In the
    // second the sticky bit stops nobody from replacing root's file, which is still writable. In
    // the third the file is read-only too, so the export must fail.
    const struct
    {
        perms folder;
        bool nobodysFile; ///< Or root's.
        perms file;
        int32_t status;
    } cases[] = {
        {perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec, true,
         perms::owner_read | perms::owner_write, 0},
        // Where only the owner of a file may replace it.
        {perms::all | perms::sticky_bit, false, perms::all, 0},
        {perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec, true,
         perms::owner_read, -1},
    };
    // The old text is 100,018 bytes long, so that any of it left behind a shorter export would
    // show in the last comparison.
    const std::string old = "FileVersion: 1.0\n" + std::string(100'000, '#') + "\n";
    std::vector<std::string> exported;
    for (size_t row = 0; row < std::size(cases); ++row)
    {
        SCOPED_TRACE(row);
        std::ofstream(path, std::ios::binary) << old;
        const uid_t owner = cases[row].nobodysFile ? nobody->pw_uid : 0;
        ASSERT_EQ(chown(path.c_str(), owner, owner == 0 ? 0 : nobody->pw_gid), 0);
        std::filesystem::permissions(path, cases[row].file);
        std::filesystem::permissions(folder, cases[row].folder);

        // A fork copies only the calling thread, so the child starts the library for itself, and
        // this test opens a camera in the parent only after the last fork.
        const int32_t status = StatusAsNobody([&] {
            factory.Init();
            Discover();
            OpenedCamera(kMono).device->ExportConfigFile(path.c_str());
        });
        EXPECT_EQ(status, cases[row].status);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
        if (status != 0)
            EXPECT_EQ(Read(path), old);
        else
            exported.push_back(Read(path));
    }
    std::filesystem::permissions(folder, perms::owner_all);
    std::filesystem::remove(path);
    OpenedCamera camera = Open();
    camera.device->ExportConfigFile(path.c_str());
    // Exactly the first two rows succeed, and each must have written what an export to a new file
    // gives.
    EXPECT_THAT(exported, ElementsAre(Read(path), Read(path)));
}

TEST_F(ConfigFile, ImportThatACloseOvertakesFailsAsOnAClosedDevice)
{
    OpenedCamera camera = Open();
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    auto importer = std::async(std::launch::async,
                               [&] { return FailureOf([&] { camera.device->ImportConfigFile(path.c_str()); }); });

    // The pipe opens once the import has begun to read it.
    const int pipe = open(path.c_str(), O_WRONLY);
    ASSERT_GE(pipe, 0);
    // The import has been sent no data yet, so Close must return while it is still waiting for
    // some.
    camera.device->Close();
    const std::string settings = Read(QUOVAR_SAVED_SETTINGS);
    EXPECT_EQ(write(pipe, settings.data(), settings.size()), static_cast<ssize_t>(settings.size()));
    // The reader sees the end of the file only when the writing end closes. Without this the
    // import could wait forever.
    close(pipe);
    EXPECT_EQ(importer.get(), "-6 {Device object has been closed}");
}

} // namespace
