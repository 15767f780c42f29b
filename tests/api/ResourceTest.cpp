// The library's three string resources. A Windows program has the one table that it was built with, so
// CMakeLists.txt builds a program for each table that these tests ask for, and each program runs the tests that its
// table fits. On POSIX the environment replaces the table, and one program runs them all.
#include "platform/os/Os.h"
#include "tests/api/Operations.h"
#include "tests/support/Pattern.h"
#include "tests/support/Process.h"

using namespace testing;

namespace
{

struct Resource
{
    uint32_t id;
    std::string text;
};
using ResourceTexts = std::vector<Resource>;

std::string VariableOf(uint32_t id)
{
    return "QUOVAR_RESOURCE_" + std::to_string(id);
}

/// Asks for the texts where the system lets a test choose them. True when the library reads them now.
bool Choose(const ResourceTexts& texts)
{
    bool chosen = true;
    for (const auto& [id, text] : texts)
    {
        os::SetEnvironment(VariableOf(id).c_str(), text);
        chosen = chosen && os::LoadStringResource(id).value_or("") == text;
    }
    return chosen;
}

void Withdraw(const ResourceTexts& texts)
{
    for (const Resource& resource : texts)
        UnsetEnvironment(VariableOf(resource.id).c_str());
}

/// Each test begins with an Init, which reads the resources afresh, so they need no reset between tests.
class Resources : public Api
{
public:
    explicit Resources(ResourceTexts texts) : m_texts(std::move(texts)) {}

protected:
    void SetUp() override { ASSERT_TRUE(Choose(m_texts)); }

    void TearDown() override
    {
        Withdraw(m_texts);
        Api::TearDown();
    }

    static void ExpectPlace(const Step& call, const std::string& function)
    {
        EXPECT_THAT(
            call, ThrowsMessage<CQuovarException>(MatchesPattern("[{]" + function + R"(:line\[[0-9]+\][}][{].+[}])")));
    }

    /// Lets a handler of each kind throw and closes the camera when it is lost. Returns what that logs.
    std::string LogOfFailures()
    {
        CaptureDebugOutput();
        OpenedCamera camera = OpenTriggered();
        CHandler& thrower = HandlerThat([] { throw 1; });
        camera.features->RegisterFeatureCallback("ReverseX", &thrower, nullptr);
        camera.stream->RegisterCaptureCallback(&thrower, nullptr);
        camera.device->RegisterDeviceOfflineCallback(&thrower, nullptr);
        camera.features->GetBoolFeature("ReverseX")->SetValue(true);
        camera.Start();
        Trigger();
        EXPECT_TRUE(thrower.WaitForCalls(2));
        simulator.Unplug(kMono);
        EXPECT_TRUE(thrower.WaitForCalls(3));
        camera.device->Close();
        simulator.Replug(kMono);
        return TakeCapturedDebugOutput();
    }

private:
    const ResourceTexts m_texts;
};

int registeredTests = 0;

template <class Case>
bool Register(const char* name, int line, const ResourceTexts& texts)
{
    const bool fits = Choose(texts);
    Withdraw(texts);
    if (fits)
    {
        RegisterTest("Resources", name, nullptr, nullptr, __FILE__, line,
                     [texts]() -> Resources* { return new Case(texts); });
        ++registeredTests;
    }
    return fits;
}

// Declares a test of the Resources fixture that runs where the library reads these texts.
#define RESOURCE_TEST(name, ...)                                                                                       \
    class name : public Resources                                                                                      \
    {                                                                                                                  \
    public:                                                                                                            \
        using Resources::Resources;                                                                                    \
        void TestBody() override;                                                                                      \
    };                                                                                                                 \
    [[maybe_unused]] const bool name##Fits = Register<name>(#name, __LINE__, {__VA_ARGS__});                           \
    void name::TestBody()

RESOURCE_TEST(NameTheProducersInTheirOrder, {101, "QvU3vProducer.cti;;QvUsbProducer.cti;"})
{
    factory.Init();
    EXPECT_THAT(SerialsOf(Discover()), ElementsAre(kTwoStreams, sim::kUsbMono.serial));
    EXPECT_THAT([&] { factory.OpenDeviceByIP(sim::kGevMono.ip, QV_ACCESS_CONTROL); }, FailsWithStatus(-3));
    EXPECT_THAT([&] { factory.GigEResetDevice(sim::kGevMono.mac, sim::kRestart); }, FailsWithStatus(-3));
}

RESOURCE_TEST(NameAProducerThatLoads, {101, "Missing.cti"})
{
    EXPECT_THAT([&] { factory.Init(); }, FailsWithStatus(-2));
}

RESOURCE_TEST(AreNeverEmpty, {101, ""})
{
    ExpectRefusals({{[&] { factory.Init(); }, -1, "WideCharToMultiByte is failed"}, {Discover, -13, "Not init API"}});
}

RESOURCE_TEST(SwitchTheLogOn, {102, "1"})
{
    const std::string log = LogOfFailures();
    for (const char* line :
         {"'CQVFeatureCallback::DoOnFeatureCallback':DoOnFeatureCallback Exception",
          "'CQVNewBufferCallback::DoOnNewBufferCallback':DoOnNewBufferCallback Exception",
          "'CQVDeviceOfflineCallback::DoOnDeviceOfflineCallback':DoOnDeviceOfflineCallback Exception",
          "'CQVStream::__CloseStream':To AcquisitionStop command failed",
          "'CQVDevice::__CloseAllStream':CloseStream Exception"})
        EXPECT_THAT(log, HasSubstr(line));
}

RESOURCE_TEST(LeaveTheLogOffForAnyOtherText, {102, "11"})
{
    EXPECT_EQ(LogOfFailures(), "");
}

RESOURCE_TEST(PutThePlaceIntoMessages, {103, "1"})
{
    OpenedCamera camera = Open();
    IQVFeatureControl& features = *camera.features;
    const Operations inner{
        {"CQVFactory::__Open", [&] { Open(); }},
        {"CQVDevice::OpenStream", [&] { camera.device->OpenStream(1); }},
        {"CQVDevice::ImportConfigFileW", [&] { camera.device->ImportConfigFileW(L""); }},
        {"CQVStream::__StartGrab", [&] { Open(kColor, QV_ACCESS_READONLY).Start(); }},
        {"CQVFeatureControl::GetFloatFeature", [&] { features.GetFloatFeature("Width"); }},
        {"CIntFeature::__SetValue", [&] { features.GetIntFeature("Width")->SetValue(0); }},
        {"CEnumFeature::__SetValue", [&] { features.GetEnumFeature("TriggerMode")->SetValue("?"); }},
        {"CRegisterFeature::__GetBuffer", [&] { features.GetRegisterFeature("UserData")->GetBuffer(nullptr, 0); }},
    };
    for (const auto& [function, call] : inner)
        ExpectPlace(call, function);

    Operations checked = FactoryOperations();
    checked.merge(DeviceOperations(camera.device));
    checked.merge(StreamOperations(camera.stream));
    factory.Uninit();
    for (const auto& [function, call] : checked)
        ExpectPlace(call, function);
}

RESOURCE_TEST(LeaveMessagesPlainForAnyOtherText, {103, "2"})
{
    OpenedCamera camera = Open();
    factory.Uninit();
    factory.Init();
    ExpectRefusals({{[&] { camera.device->FlushEvent(); }, -6, "Device object has been closed"}});
}

#undef RESOURCE_TEST

// A table that fits no test would leave its program with nothing to run, and CTest with nothing to report.
class NoTestFitsTheTable : public Test
{
    void TestBody() override { FAIL() << "This program's string table fits none of the tests"; }
};
[[maybe_unused]] const bool someTestFits = [] {
    if (registeredTests == 0)
        RegisterTest("ResourceTable", "FitsATest", nullptr, nullptr, __FILE__, __LINE__,
                     []() -> Test* { return new NoTestFitsTheTable; });
    return registeredTests > 0;
}();

} // namespace
