/*
 * Checks what the os layer does on POSIX systems: path and text rules, environment variables that
 * replace string resources, and the replacing of files through links, pipes and failing writes.
 * The file tests work in the folder that OsFiles makes. Changes to the resource variable, the file
 * size limit and the signal handler are undone within the test, because they hold for the whole
 * process.
 */
#include "tests/os/Fixtures.h"

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

TEST(OsPosix, PathsFollowTheSystem)
{
    EXPECT_THAT(os::SplitSearchPath(":/a;;/b c:/d;"), testing::ElementsAre("/a", "/b c", "/d"));
    EXPECT_EQ(os::PathFromFileUrl("etc/camera.xml"), "/etc/camera.xml");
    EXPECT_EQ(os::AnsiToWide("\xC3\xA9"), L"\u00E9");
    EXPECT_EQ(os::AnsiToWide("\xE9"), std::nullopt);
}

TEST(OsPosix, EnvironmentReplacesAStringResource)
{
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"1", "1"}, {"", std::nullopt}, {"\xC3\xA9", std::nullopt}};
    for (const auto& [value, expected] : cases)
    {
        os::SetEnvironment("QUOVAR_RESOURCE_102", value);
        EXPECT_EQ(os::LoadStringResource(102), expected);
    }
    // Left in place, the variable would hide the delivered text of resource 102 from other tests.
    unsetenv("QUOVAR_RESOURCE_102");
}

TEST(OsPosix, DebugOutputGoesToStandardError)
{
    testing::internal::CaptureStderr();
    os::WriteDebugOutput("100%s\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "100%s\n");
}

TEST_F(OsFiles, FailedWriteLeavesTheOldFileWhole)
{
    Store("settings", "old");

    // A limit on file sizes fails a write halfway, as a full disk does.
    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    // Only the soft limit drops, as an unprivileged process could not raise the hard one again.
    const rlimit tight{8, usual.rlim_max};
    // The signal's default action would end the process; ignored, it lets the write fail with an
    // error instead.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &tight);
    const os::WriteResult result = os::ReplaceTextFile(Wide("settings"), "more than eight bytes");
    setrlimit(RLIMIT_FSIZE, &usual);
    std::signal(SIGXFSZ, handler);

    EXPECT_EQ(result, os::WriteResult::CannotWrite);
    EXPECT_EQ(Bytes("settings"), "old");
    EXPECT_EQ(EntryCount(), 1);
}

TEST_F(OsFiles, ReplacingFollowsLinksAndKeepsPermissions)
{
    // A relative target counts from the folder of the link. The file does not exist until the
    // first write goes through both links and creates it.
    fs::create_symlink("target", Path("inner"));
    fs::create_symlink(Path("inner"), Path("outer"));
    ASSERT_EQ(os::ReplaceTextFile(Wide("outer"), "first"), os::WriteResult::Written);

    const auto unusual = fs::perms::owner_all | fs::perms::group_write;
    fs::permissions(Path("target"), unusual);
    ASSERT_EQ(os::ReplaceTextFile(Wide("outer"), "second\n"), os::WriteResult::Written);
    EXPECT_EQ(Bytes("target"), "second\n");
    EXPECT_EQ(fs::status(Path("target")).permissions(), unusual);

    fs::create_symlink("loop", Path("loop"));
    EXPECT_EQ(os::ReplaceTextFile(Wide("loop"), "text"), os::WriteResult::CannotOpen);
}

TEST_F(OsFiles, WhatIsNoRegularFileIsWrittenInPlace)
{
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    // A non-blocking open for reading needs no writer, and with a reader present the writer's open
    // does not wait either.
    const int reader = open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_EQ(os::ReplaceTextFile(Wide("pipe"), "text"), os::WriteResult::Written);
    char received[8] = {};
    EXPECT_EQ(read(reader, received, sizeof received), 4);
    close(reader);

    // Only now is it safe to try a device of the machine.
    ASSERT_TRUE(fs::is_fifo(Path("pipe")));
    if (fs::is_character_file("/dev/full"))
    {
        // The device can be opened, but writes to it fail for lack of space.
        EXPECT_EQ(os::ReplaceTextFile(L"/dev/full", "text"), os::WriteResult::CannotWrite);
    }
}

} // namespace
