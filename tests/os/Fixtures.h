#pragma once

#include "platform/os/Os.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

/// Long enough for any machine; a test that passes never waits it out.
constexpr uint32_t kPatienceMs = 60'000;

/// Gives each test an empty folder.
class OsFiles : public testing::Test
{
protected:
    OsFiles() { fs::create_directory(m_folder); }
    ~OsFiles() override { fs::remove_all(m_folder); }

    fs::path Path(const char* name) const { return m_folder / name; }
    /// The same file as the layer names it, in whatever locale the test runs.
    std::wstring Wide(const char* name) const { return os::AnsiToWide(Path(name).string()).value(); }

    void Store(const char* name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    std::string Bytes(const char* name) const
    {
        std::ostringstream bytes;
        bytes << std::ifstream(Path(name), std::ios::binary).rdbuf();
        return bytes.str();
    }

    std::ptrdiff_t EntryCount() const { return std::distance(fs::directory_iterator(m_folder), {}); }

private:
    const fs::path m_folder = fs::temp_directory_path() / ("quovar-os-" + std::to_string(std::random_device()()));
};

/// Loads the module built from TestModule.cpp.
class OsModule : public testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(m_module, nullptr); }
    void TearDown() override { EXPECT_TRUE(os::FreeSharedModule(m_module)); }

    template <typename Key>
    std::optional<std::string> Ask(const char* function, Key key) const
    {
        std::optional<std::string> answer;
        reinterpret_cast<void (*)(Key, decltype(&answer))>(os::FindModuleFunction(m_module, function))(key, &answer);
        return answer;
    }

    const os::ModuleHandle m_module = os::LoadSharedModule(OS_TEST_MODULE);
};
