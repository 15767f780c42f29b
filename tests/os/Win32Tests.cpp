/*
 * Checks the results that depend on Windows: search paths, thread priority, string resources, the
 * ANSI code page, line endings and the replacement of files and devices.
 */
#include "tests/os/Fixtures.h"

#include <windows.h>

namespace
{

TEST(OsWin32, PathsFollowTheSystem)
{
    EXPECT_THAT(os::SplitSearchPath(";C:\\a;;D:\\b c;"), testing::ElementsAre("C:\\a", "D:\\b c"));
    EXPECT_EQ(os::PathFromFileUrl("C:/camera.xml"), "C:/camera.xml");
}

TEST(OsWin32, ThreadHasThePriorityAskedFor)
{
    int priority = 0;
    // The temporary thread is destroyed at the end of this statement, which waits for the resumed
    // body, so the priority is written before it is compared.
    os::CThread::CreateSuspended([&] { priority = GetThreadPriority(GetCurrentThread()); },
                                 os::ThreadPriority::TimeCritical)
        ->Resume();
    EXPECT_EQ(priority, THREAD_PRIORITY_TIME_CRITICAL);
}

TEST_F(OsModule, StringTableIsThatOfTheModuleThatAsks)
{
    // Set to show that the variable has no say here: the text must come from the module's own
    // string table.
    os::SetEnvironment("QUOVAR_RESOURCE_101", "for POSIX only");
    EXPECT_EQ(Ask("ModuleLoadStringResource", 101U), "a \"b\";c\\d");
    EXPECT_EQ(Ask("ModuleLoadStringResource", 102U), std::nullopt);
}

TEST_F(OsModule, TextIsInTheAnsiCodePage)
{
    if (GetACP() != 1252)
        GTEST_SKIP() << "The expected texts are those of code page 1252, and this system's is " << GetACP();
    EXPECT_EQ(Ask("ModuleLoadStringResource", 103U), "\xE9");
    EXPECT_EQ(os::AnsiToWide("\x80"), L"\u20AC");
}

TEST_F(OsFiles, LinesAreWrittenWithCrLf)
{
    ASSERT_EQ(os::ReplaceTextFile(Wide("lines"), "a\nb\n"), os::WriteResult::Written);
    EXPECT_EQ(Bytes("lines"), "a\r\nb\r\n");
}

TEST_F(OsFiles, FailedReplacementLeavesTheOldFileWhole)
{
    Store("settings", "old");
    {
        // A file that is open this way may be written, but not renamed or deleted.
        const std::ifstream reader(Path("settings"));
        EXPECT_EQ(os::ReplaceTextFile(Wide("settings"), "new"), os::WriteResult::CannotWrite);
    }
    EXPECT_EQ(Bytes("settings"), "old");
    // A single entry shows that the failed attempt left no second file beside the old one.
    EXPECT_EQ(EntryCount(), 1);
}

TEST(OsWin32, DeviceIsWrittenInPlace)
{
    // A device cannot be swapped for a renamed file, so the text must go straight to it.
    EXPECT_EQ(os::ReplaceTextFile(L"NUL", "text"), os::WriteResult::Written);
}

} // namespace
