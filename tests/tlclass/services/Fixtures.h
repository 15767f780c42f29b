#pragma once

#include "TLClass/TLClassMain/GenTLErrrorCodeVerifier.h"
#include "TLClass/TLClassXML/XMLAnalyzer.h"
#include "tests/genapi/NodeMapFixture.h"
#include "tests/os/Fixtures.h"
#include "tests/support/Failures.h"
#include "tests/support/Simulator.h"

inline constexpr SourcePlace kCaller{"dir/File.cpp", 12, "void CCaller::Call()"};

/// An initialised producer, and an empty folder.
class LoadedProducer : public OsFiles
{
protected:
    LoadedProducer() { EXPECT_EQ(lib.GCInitLib(), GenTL::GC_ERR_SUCCESS); }
    ~LoadedProducer() override { lib.GCCloseLib(); }

    /// Makes a call fail, so that the producer's last error reads "Simulated fault".
    GenTL::GC_ERROR FailedCall(GenTL::GC_ERROR status)
    {
        simulator.FailNext(sim::Function::TLOpen, status);
        GenTL::TL_HANDLE handle = nullptr;
        return lib.TLOpen(&handle);
    }

    sim::CSimulator simulator;
    CGenTLLib lib{simulator.Path(sim::Transport::Gev)};
};

/// The node map as the library hands it round. The test map must outlive the pointer.
inline NodeMapPtr Borrowed(CTestMap& map)
{
    return {NodeMapPtr(), &map.ref};
}
