/*
 * Checks how errors are worded, located and turned into the status an application receives. Tests
 * throw inside Guarded, which lets only CQuovarException out, carrying a status and a message.
 * Errors of the library's own classes bring their status along, while GenICam errors get a
 * specific one only if MapReadErrors or MapWriteErrors has translated them first. The message form
 * depends on the global ExceptionMessageMode, which the tests share.
 */
#include "common/GenICamErrors.h"
#include "src/Boundary.h"
#include "tests/support/Failures.h"

#include <map>

using namespace testing;

namespace
{

constexpr SourcePlace kPlace{"dir/File.cpp", 12, "void CThing::Close()"};

struct CPlaces
{
    CPlaces() : constructor(QV_HERE) {}

    // The parameter type has parentheses of its own and the return type has a comma and angle
    // brackets, so finding the function's name takes more than cutting at the first one.
    static const std::map<int, SourcePlace>& Reference(const std::function<void(int)>&)
    {
        static const std::map<int, SourcePlace> places{{0, QV_HERE}};
        return places;
    }

    SourcePlace Lambda() const
    {
        return [](auto) { return [] { return QV_HERE; }(); }(1);
    }

    template <class T>
    static T* Template(T* place)
    {
        *place = QV_HERE;
        return place;
    }

    SourcePlace constructor;
};

class Errors : public Test
{
protected:
    // The mode is global, so a test that changes it would alter the messages expected by later
    // tests.
    ~Errors() override { ExceptionMessageMode = 0; }
};

template <class Thrown>
auto Leaving(Thrown thrown)
{
    // The exception is captured by value, so the returned callable can be run after Leaving has
    // returned.
    return [thrown] { Guarded([&] { throw thrown; }); };
}

auto Becomes(int32_t status, const std::string& message)
{
    return AllOf(FailsWithStatus(status), FailsWith<CQuovarException>(message));
}

template <class Error>
void ExpectStatus(int32_t status)
{
    EXPECT_THAT(Leaving(Error("text", kPlace)), Becomes(status, "{text}"));
}

} // namespace

TEST_F(Errors, TheMessageFormIsChosenWhenTheMessageIsAskedFor)
{
    const CTimeoutError error("50%d late", kPlace);
    // One error object is asked under each mode in turn, so its text cannot be fixed at
    // construction. Only mode 2 adds the place; the unknown mode 3 falls back to the short form.
    // The "%d" must come out unchanged.
    const std::pair<uint32_t, const char*> forms[] = {
        {0, "{50%d late}"}, {2, "{CThing::Close:line[12]}{50%d late}"}, {1, "{50%d late}"}, {3, "{50%d late}"}};
    for (const auto& [mode, message] : forms)
    {
        ExceptionMessageMode = mode;
        EXPECT_STREQ(error.what(), message);
        EXPECT_THAT(Leaving(error), Becomes(-14, message));
    }
}

TEST_F(Errors, ALongMessageLosesItsEnd)
{
    // The result has 1023 characters, the opening brace and 1022 of the 1100 letters. The closing
    // brace is cut off too.
    EXPECT_EQ(CTimeoutError(std::string(1100, 'x'), kPlace).what(), '{' + std::string(1022, 'x'));
}

TEST_F(Errors, APlaceNamesTheClassAndTheFunction)
{
    SourcePlace place{};
    EXPECT_EQ(CPlaces().constructor.Function(), "CPlaces::CPlaces");
    EXPECT_EQ(CPlaces::Reference({}).at(0).Function(), "CPlaces::Reference");
    EXPECT_EQ(CPlaces().Lambda().Function(), "CPlaces::Lambda");
    EXPECT_EQ(CPlaces::Template(&place)->Function(), "CPlaces::Template");
}

TEST_F(Errors, APlaceReadsTheSameFromEveryCompiler)
{
    // The samples spell anonymous namespaces, lambdas and template arguments in different ways,
    // and all must shrink to the same name.
    for (const char* signature : {
             "virtual std::pair<int, int> {anonymous}::CThing::Get(int) const",
             "CThing::Get(int) const::<lambda(auto:1&)> [with auto:1 = int]",
             "auto (anonymous namespace)::CThing::Get(int)::(anonymous class)::operator()() const",
             "T *CThing::Get(const std::string &) const [T = int]",
             "`anonymous-namespace'::CThing::Get::<lambda_1>::operator ()",
         })
        EXPECT_EQ((SourcePlace{"", 0, signature}.Function()), "CThing::Get") << signature;
}

TEST_F(Errors, EachClassReachesTheApplicationAsItsStatus)
{
    ExpectStatus<CUnexpectedError>(-1);
    ExpectStatus<CNotFoundTLError>(-2);
    ExpectStatus<CNotFoundDeviceError>(-3);
    ExpectStatus<CDeviceOfflineError>(-4);
    ExpectStatus<CInvalidParameterError>(-5);
    ExpectStatus<CInvalidHandleError>(-6);
    ExpectStatus<CInvalidCallError>(-7);
    ExpectStatus<CInvalidAccessError>(-8);
    ExpectStatus<CNeedMoreBufferError>(-9);
    ExpectStatus<CErrorTypeError>(-10);
    ExpectStatus<COutOfRangeError>(-11);
    ExpectStatus<CNotImplementedError>(-12);
    ExpectStatus<CNotInitApiError>(-13);
    ExpectStatus<CTimeoutError>(-14);
    ExpectStatus<CQvException>(-1);
    // A status given to the constructor takes precedence over the class's usual -1.
    EXPECT_THAT(Leaving(CUnexpectedError("text", kPlace, -1010)), Becomes(-1010, "{text}"));
    EXPECT_THAT([] { Guarded([] { CheckNullPointer(nullptr, kPlace); }); }, Becomes(-5, "{NULL Pointer}"));
}

TEST_F(Errors, NothingForeignReachesTheApplication)
{
    // An exception already in the application's form passes unchanged, without braces added around
    // its message.
    EXPECT_THAT(Leaving(CQuovarException(-6, "as it was")), Becomes(-6, "as it was"));
    EXPECT_THAT(Leaving(std::bad_alloc()), Becomes(-1, std::bad_alloc().what()));
    EXPECT_THAT(Leaving(GenICam::AccessException("unmapped")), Becomes(-1, "{UnKnown Exception}"));
    EXPECT_THAT(Leaving(42), Becomes(-1, "{UnKnown Exception}"));
}

TEST_F(Errors, ARefusedValueIsTheCallersMistakeOnlyInAWrite)
{
    // Sends the same exception through both mappings. An out-of-range value, for example, is -1 in
    // a read but -11 in a write, where the caller supplied it.
    const auto expect = [](const auto& thrown, int32_t inRead, int32_t inWrite) {
        const auto access = [&] { throw thrown; };
        EXPECT_THAT([&] { Guarded([&] { MapReadErrors(kPlace, access); }); }, Becomes(inRead, "{text}"));
        EXPECT_THAT([&] { Guarded([&] { MapWriteErrors(kPlace, access); }); }, Becomes(inWrite, "{text}"));
    };
    expect(GenICam::AccessException("text"), -8, -8);
    expect(GenICam::InvalidArgumentException("text"), -1, -5);
    expect(GenICam::OutOfRangeException("text"), -1, -11);
    expect(GenICam::RuntimeException("text"), -1, -1);
    // The library's own errors keep their status in both directions.
    expect(CDeviceOfflineError("text", kPlace), -4, -4);
}
