/*
 * Checks what the shared log writer emits, how lines are prefixed and how failures end up in the
 * log. LogOf captures the text of each step, so a test compares whole output, and an unexpected
 * extra line fails it too. The writer is a single instance, so its mode and time stamp setting
 * carry over between steps.
 */
#include "common/QvException.h"
#include "common/Text.h"
#include "tests/common/LogCapture.h"
#include "tests/support/Pattern.h"

#include <gmock/gmock.h>

#include <thread>

using namespace testing;

namespace
{
constexpr SourcePlace kPlace{"dir/File.cpp", 12, "void CThing::Close()"};
}

TEST(LogWriter, OnlyTheDebuggerModeWritesAndItStampsTheLine)
{
    CLogWriter& log = *CLogWriter::GetInstance();
    const std::string output = LogOf([&] {
        // LogOf turns stamps off before it runs the step, so they have to be enabled inside it.
        log.SetTimeStampEnabled(true);
        // Any of these modes writing its 2000 letters would break the match below, which allows a
        // single stamped line.
        for (const uint32_t silent : {CLogWriter::kModeOff, 7U, CLogWriter::kModeFile})
        {
            log.SetOutputMode(silent);
            log.Write(std::string(2000, 'x'));
        }
        log.SetOutputMode(CLogWriter::kModeDebugger);
        log.Write("100%s");
    });
    EXPECT_THAT(output, MatchesPattern("[0-9]{4}(-[0-9]{2}){2} [0-9]{2}(:[0-9]{2}){2}\\.[0-9]{3} 100%s\n"));
}

TEST(LogWriter, ALineBeginsWithTheFileOrTheFunction)
{
    EXPECT_EQ(LogOf([] { LogFromFile("text", kPlace); }), "dir/File.cpp(12):'CThing::Close':text\n");
    EXPECT_EQ(LogOf([] { LogFromFunction("text", kPlace); }), "CThing::Close(12):'CThing::Close':text\n");
}

TEST(LogWriter, FailedStepsAreLoggedInsteadOfThrown)
{
    const std::string output = LogOf([] {
        EXPECT_TRUE(LogFailure([] {}));
        EXPECT_FALSE(LogFailure([] { throw CTimeoutError("ours", kPlace); }));
        EXPECT_FALSE(LogFailure([] { throw GenICam::AccessException("a node's"); }));
        // Succeeds reports the failure only through its result; "dropped" must not appear in the
        // log.
        EXPECT_FALSE(Succeeds([] { throw std::runtime_error("dropped"); }));
        LogFailureAs("anything", kPlace, [] { throw 1; });
    });
    EXPECT_EQ(output, "{ours}\na node's\nCThing::Close(12):'CThing::Close':anything\n");
}

TEST(LogWriter, LinesOfSeveralThreadsStayWhole)
{
    const std::string a(300, 'a');
    const std::string b(300, 'b');
    const auto write = [](const std::string& line) {
        for (int i = 0; i < 200; ++i)
            LogText(line);
    };
    const std::string output = LogOf([&] {
        std::thread other(write, a);
        write(b);
        other.join();
    });
    // Two threads with 200 lines each make 400. A line mixed from both would equal neither a nor
    // b.
    EXPECT_THAT(SplitString(output, "\n"), AllOf(SizeIs(400), Each(AnyOf(a, b))));
}
