// What only a POSIX system lets a test arrange: other string resources, a log to read, UTF-8 paths and a full disk.
#include "tests/api/Operations.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

using namespace testing;

namespace
{

constexpr const char* kProducers = "QUOVAR_RESOURCE_101";
constexpr const char* kLogSwitch = "QUOVAR_RESOURCE_102";
constexpr const char* kMessageForm = "QUOVAR_RESOURCE_103";

class Resources : public Api
{
protected:
    void TearDown() override
    {
        // The settings last until the next Init, and later tests may run in this process.
        for (const char* name : {kProducers, kLogSwitch, kMessageForm})
            unsetenv(name);
        factory.Uninit();
        factory.Init();
        Api::TearDown();
    }

    void InitWith(const char* resource, const char* text)
    {
        factory.Uninit();
        setenv(resource, text, 1);
        factory.Init();
    }

    static void ExpectPlace(const Step& call, const std::string& function)
    {
        EXPECT_THAT(call,
                    ThrowsMessage<CQuovarException>(MatchesRegex("[{]" + function + R"(:line\[[0-9]+\][}][{].+[}])")));
    }

    /// Lets a handler of each kind throw and closes the camera when it is lost. Returns what that logs.
    std::string LogOfFailures()
    {
        internal::CaptureStderr();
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
        return internal::GetCapturedStderr();
    }
};

TEST_F(Resources, NameTheProducersInTheirOrder)
{
    InitWith(kProducers, "QvU3vProducer.cti;;QvUsbProducer.cti;");
    EXPECT_THAT(SerialsOf(Discover()), ElementsAre(kTwoStreams, sim::kUsbMono.serial));
    EXPECT_THAT([&] { factory.OpenDeviceByIP(sim::kGevMono.ip, QV_ACCESS_CONTROL); }, FailsWithStatus(-3));
    EXPECT_THAT([&] { factory.GigEResetDevice(sim::kGevMono.mac, sim::kRestart); }, FailsWithStatus(-3));

    // Only an Init that initialises reads them.
    setenv(kProducers, "Missing.cti", 1);
    factory.Init();
    factory.Uninit();
    EXPECT_THAT([&] { factory.Init(); }, FailsWithStatus(-2));
    ExpectRefusals(
        {{[&] { InitWith(kProducers, ""); }, -1, "WideCharToMultiByte is failed"}, {Discover, -13, "Not init API"}});
}

TEST_F(Resources, SwitchTheLogOn)
{
    InitWith(kLogSwitch, "1");
    const std::string log = LogOfFailures();
    for (const char* line :
         {"'CQVFeatureCallback::DoOnFeatureCallback':DoOnFeatureCallback Exception",
          "'CQVNewBufferCallback::DoOnNewBufferCallback':DoOnNewBufferCallback Exception",
          "'CQVDeviceOfflineCallback::DoOnDeviceOfflineCallback':DoOnDeviceOfflineCallback Exception",
          "'CQVStream::__CloseStream':To AcquisitionStop command failed",
          "'CQVDevice::__CloseAllStream':CloseStream Exception"})
        EXPECT_THAT(log, HasSubstr(line));

    InitWith(kLogSwitch, "11");
    EXPECT_EQ(LogOfFailures(), "");
}

TEST_F(Resources, PutThePlaceIntoMessages)
{
    InitWith(kMessageForm, "1");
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

    InitWith(kMessageForm, "2");
    ExpectRefusals({{[&] { camera.device->FlushEvent(); }, -6, "Device object has been closed"}});
}

TEST_F(ConfigFile, NarrowPathsAreUtf8)
{
    OpenedCamera camera = Open();
    camera.device->ExportConfigFileW((folder.wstring() + L"/\u00E9").c_str());
    EXPECT_THAT(Read(folder.string() + "/\xC3\xA9"), StartsWith("FileVersion: 1.0\n"));

    const std::string malformed = folder.string() + "/\xE9";
    ExpectRefusals({{[&] { camera.device->ExportConfigFile(malformed.c_str()); }, -1, "Failed to resolve file path"},
                    {[&] { camera.device->ImportConfigFile(malformed.c_str()); }, -1, "Failed to resolve file path"}});
}

TEST_F(ConfigFile, FullDiskIsReportedAndLeavesTheOldFileWhole)
{
    OpenedCamera camera = Open();
    const std::string old = Read(QUOVAR_SAVED_SETTINGS);
    Import(camera, old);

    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t usualLimit = std::exchange(limit.rlim_cur, 100);
    const auto usualHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    const int32_t status = StatusOf([&] { camera.device->ExportConfigFile(path.c_str()); });
    limit.rlim_cur = usualLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, usualHandler);

    EXPECT_EQ(status, -1);
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

} // namespace
