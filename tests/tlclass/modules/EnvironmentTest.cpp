/*
 * Checks how Init depends on three environment variables: without one of them it throws before any
 * producer is called, and it copies them in order to the names that end in a version. The tests
 * change the environment of the whole process, so they leave all three set at the end.
 */
#include "tests/support/Process.h"
#include "tests/tlclass/modules/ModuleTree.h"

using Environment = Producers;

TEST_F(Environment, AMissingVariableStopsTheInitialisationBeforeAnyProducerIsCalled)
{
    simulator.StartRecording();
    for (const char* name : {"QUOVAR_GENICAM_ROOT", "QUOVAR_GENICAM_LOG_CONFIG", "QUOVAR_GENICAM_CACHE"})
    {
        UnsetEnvironment(name);
        EXPECT_THAT(Init, Raises<CUnexpectedError>("Failed to get environment")) << name;
        // Set again, so that in the next round one variable alone is missing.
        os::SetEnvironment(name, "any");
    }
    EXPECT_THAT(simulator.Calls(), testing::IsEmpty());
    EXPECT_NO_THROW(Init());
}

TEST_F(Environment, EachVariableIsCopiedToItsOwnNameInTurnUntilOneIsMissing)
{
    const char* const sources[] = {"QUOVAR_GENICAM_ROOT", "QUOVAR_GENICAM_LOG_CONFIG", "QUOVAR_GENICAM_CACHE"};
    const char* const targets[] = {"GENICAM_ROOT_V3_0", "GENICAM_LOG_CONFIG_V3_0", "GENICAM_CACHE_V3_0"};
    const auto targetValues = [&] {
        std::vector<std::string> values;
        for (const char* target : targets)
            values.push_back(os::GetEnvironment(target).value_or("unset"));
        return values;
    };
    // The round with missing equal to 3 removes nothing and is the one that succeeds.
    for (size_t missing = 0; missing <= 3; ++missing)
    {
        SCOPED_TRACE(missing);
        std::vector<std::string> expected;
        for (size_t i = 0; i < 3; ++i)
        {
            os::SetEnvironment(targets[i], "old");
            if (i == missing)
                UnsetEnvironment(sources[i]);
            else
                os::SetEnvironment(sources[i], "value " + std::to_string(i));
            // With missing equal to 1 the targets end as "value 0", "old", "old": the copy made
            // before the gap stays, and the variable after it is not reached although it is set.
            expected.push_back(i < missing ? "value " + std::to_string(i) : "old");
        }
        if (missing < 3)
            EXPECT_THAT(Init, Raises<CUnexpectedError>("Failed to get environment"));
        else
            EXPECT_NO_THROW(Init());
        EXPECT_EQ(targetValues(), expected);
    }
}
