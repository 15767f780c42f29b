// What loading and checking a producer gives to its process and takes from it: log lines and the search path.
#include "TLClass/TLClassLoadTL/CtiRetrival.h"
#include "tests/common/LogCapture.h"
#include "tests/support/Process.h"
#include "tests/tlclass/services/Fixtures.h"

using ProducerLog = LoadedProducer;

// The failed call runs first, so that the producer has an error text to give. The 0 between the
// failures leaves no line: three statuses, two lines.
TEST_F(ProducerLog, AFailedStatusIsLoggedWithTheProducersBareText)
{
    const std::string output = LogOf([&] {
        for (const GenTL::GC_ERROR status : {FailedCall(-1005), 0, kStatusMissingEntry})
            Verifier::LogErrorIfFailed(status, &lib, kCaller);
    });
    EXPECT_EQ(output, "dir/File.cpp(12):'CCaller::Call':Simulated fault\n"
                      "dir/File.cpp(12):'CCaller::Call':The TL library is not complete\n");
}

TEST(ProducerLoading, EachMissingExportIsLogged)
{
    const sim::CSimulator simulator(sim::CSimulator::WithoutExtensions);
    // The library object is a temporary: loading succeeds in spite of the gaps, and each message
    // ends in an empty line.
    EXPECT_EQ(LogOf([&] { CGenTLLib{simulator.Path(sim::Transport::Gev)}; }),
              "Failed to get ProcAddress IFIpConfiguration\n\n"
              "Failed to get ProcAddress IFForceIp\n\n"
              "Failed to get ProcAddress IFResetDevice\n\n");
}

TEST(ProducerLoading, NeedsTheSearchPath)
{
    // The variable is removed, not emptied; an empty list of folders is a different failure, with
    // its own exception class.
    UnsetEnvironment("GENICAM_GENTL64_PATH");
    EXPECT_THAT([] { CCtiRetrival::GetTLFilePathList({"A.cti"}); },
                FailsWith<CUnexpectedError>("{Failed to get GenTL path}"));
}
