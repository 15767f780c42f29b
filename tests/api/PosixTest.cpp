// What only a POSIX system lets a test arrange: string resources that change while it runs, UTF-8 paths and a full
// disk.
#include "tests/api/Fixture.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

using namespace testing;

namespace
{

using ResourceVariables = Api;

TEST_F(ResourceVariables, AreReadOnlyByAnInitThatInitialises)
{
    factory.Init();
    setenv("QUOVAR_RESOURCE_101", "Missing.cti", 1);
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
    const rlim_t usualLimit = std::exchange(limit.rlim_cur, 100);
    const auto usualHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    const int32_t status = StatusOf([&] { camera.device->ExportConfigFile(path.c_str()); });
    limit.rlim_cur = usualLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, usualHandler);

    EXPECT_EQ(status, -1);
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

} // namespace
