/*
 * Checks module loading, the environment, the string table and the local time of the os layer,
 * partly through the module that OsModule loads.
 */
#include "tests/os/Fixtures.h"

#include <ctime>

namespace
{

TEST_F(OsFiles, WhatIsNoModuleDoesNotLoad)
{
    Store("text.cti", "not a module");
    EXPECT_EQ(os::LoadSharedModule(Path("text.cti").string()), nullptr);
    EXPECT_EQ(os::LoadSharedModule(Path("missing.cti").string()), nullptr);
    EXPECT_EQ(os::LoadSharedModule(""), nullptr);
    EXPECT_FALSE(os::FreeSharedModule(nullptr));
}

TEST_F(OsModule, OnlyExportedNamesAreFound)
{
    EXPECT_NE(os::FindModuleFunction(m_module, "ModuleGetEnvironment"), nullptr);
    EXPECT_EQ(os::FindModuleFunction(m_module, "Missing"), nullptr);
    // malloc exists in the process, so a lookup that passed the null handle on to the system could
    // find it.
    EXPECT_EQ(os::FindModuleFunction(nullptr, "malloc"), nullptr);
}

TEST_F(OsModule, EnvironmentIsSharedBetweenModules)
{
    const char* name = "QUOVAR_OS_TEST_VARIABLE";
    EXPECT_EQ(os::GetEnvironment("QUOVAR_OS_TEST_NEVER_SET"), std::nullopt);
    // The value is set here and read inside the module. 5000 characters would overrun a small
    // fixed buffer, and the empty string must come back as set, not as missing.
    for (const std::string& value : {std::string("x"), std::string(5000, 'y'), std::string()})
    {
        ASSERT_TRUE(os::SetEnvironment(name, value));
        EXPECT_EQ(Ask("ModuleGetEnvironment", name), value);
    }
    EXPECT_FALSE(os::SetEnvironment("A=B", "x"));
}

TEST(OsProcess, StringTableHoldsTheDeliveredTexts)
{
    EXPECT_EQ(os::LoadStringResource(101), "QvGevProducer.cti;QvUsbProducer.cti;QvU3vProducer.cti");
    EXPECT_EQ(os::LoadStringResource(102), "0");
    EXPECT_EQ(os::LoadStringResource(103), "0");
    EXPECT_EQ(os::LoadStringResource(104), std::nullopt);
}

TEST(OsProcess, LocalTimeAgreesWithTheCalendar)
{
    const std::time_t before = std::time(nullptr);
    const os::LocalTime now = os::CurrentLocalTime();
    const std::time_t after = std::time(nullptr);

    // Starting from a converted time fills in the daylight saving flag that mktime reads. tm
    // counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    std::tm fields = *std::localtime(&before);
    fields.tm_year = now.year - 1900;
    fields.tm_mon = now.month - 1;
    fields.tm_mday = now.day;
    fields.tm_hour = now.hour;
    fields.tm_min = now.minute;
    fields.tm_sec = now.second;
    // time() may read a coarser clock, which lags by a tick.
    EXPECT_THAT(std::mktime(&fields), testing::AllOf(testing::Ge(before - 1), testing::Le(after + 1)));
    EXPECT_THAT(now.millisecond, testing::AllOf(testing::Ge(0), testing::Le(999)));
}

} // namespace
