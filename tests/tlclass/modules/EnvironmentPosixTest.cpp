/*
 * Removes the three variables one at a time and expects Init to throw without any producer call,
 * then to succeed once all of them are set again.
 */
#include "tests/tlclass/modules/ModuleTree.h"

#include <cstdlib>

using Environment = Producers;

TEST_F(Environment, AMissingVariableStopsTheInitialisationBeforeAnyProducerIsCalled)
{
    simulator.StartRecording();
    for (const char* name : {"QUOVAR_GENICAM_ROOT", "QUOVAR_GENICAM_LOG_CONFIG", "QUOVAR_GENICAM_CACHE"})
    {
        unsetenv(name);
        EXPECT_THAT(Init, Raises<CUnexpectedError>("Failed to get environment")) << name;
        os::SetEnvironment(name, "any");
    }
    EXPECT_THAT(simulator.Calls(), testing::IsEmpty());
    EXPECT_NO_THROW(Init());
}
