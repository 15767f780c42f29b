/*
 * Exercises finding a producer on the search path, loading it, and turning its status codes into
 * exceptions. A status is mapped to an exception class, while the text comes from the producer's
 * last error, so a failing call has to come right before the check. The simulator supplies such
 * calls and records which functions were entered. The lookup tests work on real folders and files
 * instead.
 */
#include "TLClass/TLClassLoadTL/CtiRetrival.h"
#include "tests/tlclass/services/Fixtures.h"

#include <typeinfo>

using namespace GenTL;
using namespace testing;

namespace
{

using StatusCheck = LoadedProducer;

class ProducerLookup : public OsFiles
{
protected:
    static std::vector<std::string> Find(const std::string& searchPath, const std::vector<std::string>& names)
    {
        // The variable belongs to the whole process, so each search sets it afresh and doesn't
        // depend on earlier tests.
        os::SetEnvironment("GENICAM_GENTL64_PATH", searchPath);
        return CCtiRetrival::GetTLFilePathList(names);
    }
};

} // namespace

TEST_F(StatusCheck, EachStatusHasItsClassTextAndPlace)
{
    const char* const caller = "CCaller::Call";
    const char* const verifier = "CGenTLErrorCodeVerifier::ThrowExceptionIfFailed";
    // The function is part of the expectation because some classes report the caller's place and
    // others the verifier's. A status of -1 has a fixed text, since it means that the function was
    // never found in the module.
    const struct
    {
        GC_ERROR status;
        const std::type_info& type;
        const char* message;
        const char* function;
    } cases[] = {
        {-1005, typeid(CInvalidAccessError), "{Access denied:Simulated fault}", verifier},
        {-10000, typeid(CDeviceOfflineError), "{Simulated fault}", verifier},
        {-1011, typeid(CTimeoutError), "{Simulated fault}", caller},
        {-1009, typeid(CInvalidParameterError), "{Simulated fault}", verifier},
        {-1003, typeid(CNotImplementedError), "{Simulated fault}", verifier},
        {-1001, typeid(CUnexpectedError), "{Simulated fault}", caller},
        {-10001, typeid(CUnexpectedError), "{Simulated fault}", caller},
        {-1, typeid(CUnexpectedError), "{The TL library is not complete}", caller},
    };
    for (const auto& expected : cases)
    {
        SCOPED_TRACE(expected.status);
        try
        {
            Verifier::ThrowExceptionIfFailed(FailedCall(expected.status), &lib, kCaller);
            ADD_FAILURE() << "nothing was thrown";
        }
        catch (const CQvException& error)
        {
            // Comparing the dynamic types demands the exact class; a handler for it would also let
            // derived ones pass.
            EXPECT_STREQ(typeid(error).name(), expected.type.name());
            EXPECT_STREQ(error.what(), expected.message);
            EXPECT_EQ(error.GetPlace().Function(), expected.function);
            // Only the general error carries the status, because its class alone doesn't tell
            // which code it was.
            const auto* unexpected = dynamic_cast<const CUnexpectedError*>(&error);
            EXPECT_TRUE(unexpected == nullptr || unexpected->GetStatus() == expected.status);
        }
    }
}

TEST_F(StatusCheck, TheProducerIsNotAskedAboutSuccessOrAMissingEntry)
{
    simulator.StartRecording();
    Verifier::ThrowExceptionIfFailed(GC_ERR_SUCCESS, &lib, kCaller);
    EXPECT_THROW(Verifier::ThrowExceptionIfFailed(kStatusMissingEntry, &lib, kCaller), CUnexpectedError);
    EXPECT_TRUE(Verifier::LogErrorIfFailed(GC_ERR_SUCCESS, &lib, kCaller));
    EXPECT_FALSE(Verifier::LogErrorIfFailed(kStatusMissingEntry, &lib, kCaller));
    // For these two statuses the last error would be stale or out of reach, so it mustn't be
    // queried.
    EXPECT_THAT(simulator.Calls(), IsEmpty());
}

TEST_F(StatusCheck, TheClassSurvivesAProducerThatCannotDescribeItsError)
{
    const auto fallback = FailsWith<CTimeoutError>("{Failed to get last error description}");
    // The text takes two queries, one for its size and one for its content. Whichever fails, the
    // class still follows from the status and only the text is replaced.
    for (const size_t failingQuery : {1, 2})
    {
        simulator.FailAt(sim::Function::GCGetLastError, failingQuery);
        EXPECT_THAT([&] { Verifier::ThrowExceptionIfFailed(GC_ERR_TIMEOUT, &lib, kCaller); }, fallback);
    }
    const CGenTLLib mute(OS_TEST_MODULE);
    EXPECT_THAT([&] { Verifier::ThrowExceptionIfFailed(GC_ERR_TIMEOUT, &mute, kCaller); }, fallback);
}

TEST(ProducerText, EndsAtItsFirstNulOrWithTheBuffer)
{
    for (const std::string& reported : {std::string("abc"), std::string("abc\0de", 6)})
    {
        // A null buffer asks for the size. The copy adds no terminator, so "abc" fills its 3 bytes
        // without a NUL, and the reader must stop at the end of the buffer.
        const auto query = [&](char* buffer, size_t* size) {
            *size = buffer != nullptr ? reported.copy(buffer, *size) : reported.size();
            return GC_ERR_SUCCESS;
        };
        std::string text;
        EXPECT_EQ(ReadProducerText(query, text), GC_ERR_SUCCESS);
        EXPECT_EQ(text, "abc");
    }
}

TEST_F(ProducerLookup, EachNameIsTakenFromTheFirstFolderThatHasIt)
{
    const std::string first = Path("first").string();
    const std::string second = Path("second").string();
    fs::create_directory(first);
    fs::create_directory(second);
    for (const char* file : {"first/A.cti", "second/A.cti", "second/B.cti"})
        Store(file, "");

    const std::string a = os::JoinPath(first, "A.cti");
    const std::string b = os::JoinPath(second, "B.cti");
    // The result follows the order of the names, not of the folders, and keeps duplicates. Empty
    // parts of the path and names that aren't found are passed over. "A.cti" is in both folders
    // and comes from the first.
    EXPECT_THAT(Find(first + ";;" + second + ";", {"B.cti", "Missing.cti", "A.cti", "B.cti"}), ElementsAre(b, a, b));
    // A folder that ends in a separator may give a differently spelt path, so the files are
    // compared and not the strings.
    EXPECT_TRUE(fs::equivalent(Find(os::JoinPath(second, ""), {"B.cti"}).at(0), b));

    const auto notFound = FailsWith<CNotFoundTLError>("{Not found TL library}");
    // It is an error only when not one of the names is found.
    EXPECT_THAT([&] { Find(first, {"B.cti"}); }, notFound);
    EXPECT_THAT([&] { Find(";", {"A.cti"}); }, notFound);
}

// A file that exists but is no module gives the same message as a missing one, including the line
// break at its end.
TEST_F(ProducerLookup, AMissingFileOrOneThatIsNoModuleDoesNotLoad)
{
    Store("Text.cti", "no module");
    for (const std::string& path : {Path("Missing.cti").string(), Path("Text.cti").string()})
        EXPECT_THAT([&] { CGenTLLib{path}; }, FailsWith<CUnexpectedError>("{Failed to load file " + path + "\n}"));
}

TEST(ProducerLoading, AMissingExportFailsOnlyItsOwnCalls)
{
    const sim::CSimulator simulator(sim::CSimulator::WithoutExtensions);
    CGenTLLib lib(simulator.Path(sim::Transport::Gev));
    EXPECT_EQ(lib.GCInitLib(), GC_ERR_SUCCESS);
    // The missing function answers with a status instead of being called through a null pointer,
    // and the calls around it still work.
    EXPECT_EQ(lib.IFResetDevice(nullptr, "camera", 1U), kStatusMissingEntry);
    EXPECT_EQ(lib.GCCloseLib(), GC_ERR_SUCCESS);

    lib.Unload();
    EXPECT_EQ(lib.GCInitLib(), kStatusMissingEntry) << "nothing calls into an unloaded module";
}
