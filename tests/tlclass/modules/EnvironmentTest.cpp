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
        os::SetEnvironment(name, "any");
    }
    EXPECT_THAT(simulator.Calls(), testing::IsEmpty());
    EXPECT_NO_THROW(Init());
}
