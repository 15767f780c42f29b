/*
 * Checks the os layer's path and file functions in a fresh folder for each test, comparing what
 * they return with what is left in the folder.
 */
#include "tests/os/Fixtures.h"

namespace
{

TEST_F(OsFiles, JoinedPathNamesTheFile)
{
    Store("a.cti", "");
    fs::create_directory(Path("empty"));
    EXPECT_TRUE(os::PathExists(os::JoinPath(Path(".").string(), "a.cti")));
    EXPECT_FALSE(os::PathExists(os::JoinPath(Path("empty").string(), "a.cti")));
}

TEST_F(OsFiles, ReadingTurnsOnlyCrLfIntoLf)
{
    // The bar ends the hex escape and shows that reading goes on past the 0x1A character. Of two
    // CRs before an LF, one remains.
    Store("mixed", "a\r\nb\nc\rd\r\r\n\x1A|\r");
    EXPECT_EQ(os::ReadTextFile(Wide("mixed")), "a\nb\nc\rd\r\n\x1A|\r");
    Store("empty", "");
    EXPECT_EQ(os::ReadTextFile(Wide("empty")), "");
}

TEST_F(OsFiles, FileIsCreatedAndReplacedUnderAWideName)
{
    const std::wstring path = Wide("") + L"\u76F8\u673A \U0001F4F7.txt";
    // Each text is shorter than the one before, so a leftover tail would show, and the entry count
    // would reveal a temporary file.
    for (const char* text : {"a long first text\nof two lines\n", "short\n", ""})
    {
        ASSERT_EQ(os::ReplaceTextFile(path, text), os::WriteResult::Written);
        EXPECT_EQ(os::ReadTextFile(path), text);
        EXPECT_EQ(EntryCount(), 1);
    }
}

TEST_F(OsFiles, WhatIsNoFileCannotBeOpened)
{
    fs::create_directory(Path("folder"));
    for (const std::wstring& path : {std::wstring(), Wide("folder"), Wide("missing/file"), Wide("missing/")})
    {
        EXPECT_EQ(os::ReadTextFile(path), std::nullopt) << path;
        EXPECT_EQ(os::ReplaceTextFile(path, "text"), os::WriteResult::CannotOpen) << path;
    }
    EXPECT_EQ(EntryCount(), 1);
}

TEST_F(OsFiles, ReadOnlyFileIsNotReplaced)
{
    Store("kept", "old");
    // The folder stays writable, so on POSIX a replacement by renaming would succeed if the file's
    // own permission were not looked at.
    fs::permissions(Path("kept"), fs::perms::owner_read);
    EXPECT_EQ(os::ReplaceTextFile(Wide("kept"), "new"), os::WriteResult::CannotOpen);
    EXPECT_EQ(Bytes("kept"), "old");
    // Windows does not delete a read-only file.
    fs::permissions(Path("kept"), fs::perms::owner_all);
}

} // namespace
