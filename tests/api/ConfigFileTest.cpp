// Saving a camera's settings to a file and applying them again.
#include "tests/api/Fixture.h"

#include <set>
#include <variant>

using namespace testing;

namespace
{

using Value = std::variant<int64_t, double, bool, std::string>;

/// A streamable feature with two values that it does not have by default, or the two of a switch.
struct Setting
{
    std::string name;
    Value saved;
    Value changed;
    // Which gain the row means; it has to be selected before the value is read or written. Null
    // for features that need no selection.
    const char* gainSelector = nullptr;
};

using namespace std::string_literals;

// The two regions exclude each other: neither offset fits beside the other's size.
const Setting kSettings[] = {
    {"UserText", " two  words: \xC3\xA9"s, "other"s},
    {"Width", int64_t{2400}, int64_t{48}},
    {"Height", int64_t{48}, int64_t{2000}},
    {"OffsetX", int64_t{48}, int64_t{2400}},
    {"OffsetY", int64_t{2000}, int64_t{48}},
    {"ReverseX", true, false},
    {"PixelFormat", "BayerBG12"s, "Mono10"s},
    {"AcquisitionFrameRate", 100.0 / 3, 7.0},
    {"TriggerMode", "On"s, "Off"s},
    {"TriggerSource", "Line0"s, "Software"s},
    {"ExposureTime", 12345.678901234567, 10.0},
    {"Gain", 0.1, 24.0, "All"},
    {"Gain", 1.5, 23.0, "Red"},
    {"Gain", 2.5, 22.0, "Green"},
    {"Gain", 3.5, 21.0, "Blue"},
    {"GainSelector", "Green"s, "Red"s},
    {"ChunkModeActive", true, false},
    {"LinkLabel", ""s, "link"s},
    {"LinkCommandRetryCount", int64_t{7}, int64_t{0}},
    {"LinkCommandTimeout", 1.25, 9000.0},
    {"LinkHeartbeatEnable", false, true},
    {"LinkPriority", "High"s, "Normal"s},
    {"StreamLabel", "# stream"s, "x"s},
    {"StreamTransferSize", int64_t{3072}, int64_t{1024}},
    {"StreamTransferTimeout", 99.5, 1.0},
    {"StreamResendEnable", false, true},
    {"StreamPriority", "High"s, "Normal"s},
};

// The prefix decides whose control holds the feature: LinkPriority belongs to the device,
// StreamLabel to the stream, and Width to the camera. A new camera feature whose name starts with
// Link or Stream would be looked up in the wrong place.
QVSmartPtr<IQVFeatureControl> ControlOf(OpenedCamera& camera, const std::string& name)
{
    if (name.starts_with("Link"))
        return camera.device->GetFeatureControl();
    return name.starts_with("Stream") ? camera.stream->GetFeatureControl() : camera.features;
}

// The feature's type at run time picks the alternative of the variant. Comparing two values
// compares the alternative as well, so int64_t 7 and double 7.0 are not equal.
Value Get(OpenedCamera& camera, const std::string& name)
{
    auto control = ControlOf(camera, name);
    switch (control->GetFeatureType(name.c_str()))
    {
    case QV_FEATURE_TYPE_INTEGER:
        return control->GetIntFeature(name.c_str())->GetValue();
    case QV_FEATURE_TYPE_FLOAT:
        return control->GetFloatFeature(name.c_str())->GetValue();
    case QV_FEATURE_TYPE_BOOLEAN:
        return control->GetBoolFeature(name.c_str())->GetValue();
    case QV_FEATURE_TYPE_ENUMERATION:
        return std::string(control->GetEnumFeature(name.c_str())->GetValue());
    default:
        return std::string(control->GetStringFeature(name.c_str())->GetValue());
    }
}

// The value must hold the alternative that fits the feature's type; std::get throws
// std::bad_variant_access for a table row with the wrong one.
void Set(OpenedCamera& camera, const std::string& name, const Value& value)
{
    auto control = ControlOf(camera, name);
    switch (control->GetFeatureType(name.c_str()))
    {
    case QV_FEATURE_TYPE_INTEGER:
        return control->GetIntFeature(name.c_str())->SetValue(std::get<int64_t>(value));
    case QV_FEATURE_TYPE_FLOAT:
        return control->GetFloatFeature(name.c_str())->SetValue(std::get<double>(value));
    case QV_FEATURE_TYPE_BOOLEAN:
        return control->GetBoolFeature(name.c_str())->SetValue(std::get<bool>(value));
    case QV_FEATURE_TYPE_ENUMERATION:
        return control->GetEnumFeature(name.c_str())->SetValue(std::get<std::string>(value).c_str());
    default:
        return control->GetStringFeature(name.c_str())->SetValue(std::get<std::string>(value).c_str());
    }
}

// Writes one column of the table, saved or changed, in table order. The order matters for the
// gains: the rows select All, Red, Green and Blue in turn, and the GainSelector row after them
// sets the final selection, Green for the saved column.
void SetAll(OpenedCamera& camera, Value Setting::*column)
{
    // Both offsets go to zero first, since a large size does not fit beside the old offset. Going
    // from changed to saved, Width 2400 would otherwise meet OffsetX 2400 before the row that
    // lowers it to 48.
    for (const char* offset : {"OffsetX", "OffsetY"})
        Set(camera, offset, int64_t{0});
    for (const Setting& setting : kSettings)
    {
        if (setting.gainSelector != nullptr)
            Set(camera, "GainSelector", std::string(setting.gainSelector));
        Set(camera, setting.name, setting.*column);
    }
}

void ExpectAllSaved(OpenedCamera& camera)
{
    // The loop moves the selector to read the gains, so the selection found on entry is remembered
    // here. Rows without a selector put it back, which lets the GainSelector row compare what the
    // import left and not what the loop set.
    const Value selected = Get(camera, "GainSelector");
    for (const Setting& setting : kSettings)
    {
        Set(camera, "GainSelector", setting.gainSelector != nullptr ? std::string(setting.gainSelector) : selected);
        EXPECT_EQ(Get(camera, setting.name), setting.saved) << setting.name;
    }
}

/// What SavedSettings.txt sets, in its order.
std::vector<Value> SampleValues(OpenedCamera& camera)
{
    std::vector<Value> values;
    for (const char* name :
         {"UserText", "Width", "PixelFormat", "ExposureTime", "LinkPriority", "StreamTransferSize", "StreamLabel"})
        values.push_back(Get(camera, name));
    return values;
}

// Same order as the names in SampleValues. The comparison covers type and value, so the integers
// must be int64_t and the texts std::string.
const std::vector<Value> kSampleValues{"Line 3, left"s, int64_t{320},  "Mono12"s, 1250.5,
                                       "High"s,         int64_t{2048}, "last"s};

// Each path gets its own round: set all, export, change all, import, compare. The changed column
// differs from the saved one in each row, so a feature that the import skips is noticed.
TEST_F(ConfigFile, ImportGivesBackEveryStreamableFeatureByNarrowAndWidePaths)
{
    OpenedCamera camera = Open(kColor);
    // The narrow path holds an accented letter as two UTF-8 bytes. The wide one adds a character
    // beyond 16 bits, which takes two units where wchar_t is that small.
    const std::string narrow = folder.string() + "/r\xC3\xA9glages.txt";
    const std::wstring wide = folder.wstring() + L"/\u8A2D\u5B9A \U0001F4F7.txt";
    SetAll(camera, &Setting::saved);
    camera.device->ExportConfigFile(narrow.c_str());
    camera.device->ExportConfigFileW(wide.c_str());
    // Checked before anything is changed: an export has to visit the gains one by one and must
    // still leave the settings and the selection as they were.
    ExpectAllSaved(camera);

    SetAll(camera, &Setting::changed);
    camera.device->ImportConfigFile(narrow.c_str());
    ExpectAllSaved(camera);

    SetAll(camera, &Setting::changed);
    camera.device->ImportConfigFileW(wide.c_str());
    ExpectAllSaved(camera);
}

TEST_F(ConfigFile, ExportWritesTheEnvelopeAndTheStreamableFeaturesOnly)
{
    OpenedCamera camera = Open();
    camera.device->ExportConfigFile(path.c_str());

    // Splits a file in two: a line with a TAB gives the feature name before it, and other lines
    // that are not # comments form the envelope. Width, a TAB and 320 yields Width. The set folds
    // the repeated Gain lines into one name.
    const auto sortLines = [](const std::string& file, std::set<std::string>& names) {
        Texts envelope;
        std::ifstream text(file);
        for (std::string line; std::getline(text, line);)
        {
            if (const size_t tab = line.find('\t'); tab != std::string::npos)
                names.insert(line.substr(0, tab));
            else if (!line.starts_with('#'))
                envelope.push_back(line);
        }
        return envelope;
    };
    std::set<std::string> exported, streamable;
    // Each call fills a set of its own, so it does not matter which argument is evaluated first.
    EXPECT_EQ(sortLines(path, exported), sortLines(QUOVAR_SAVED_SETTINGS, streamable));
    for (const Setting& setting : kSettings)
        streamable.insert(setting.name);
    // The sets must be equal both ways: a streamable feature that is missing fails the test, and
    // so does an extra one that should not have been written.
    EXPECT_EQ(exported, streamable);
}

TEST_F(ConfigFile, CameraThatMarksNoFeatureStreamableKeepsNoneOfItsOwn)
{
    const std::string mark = "<Streamable>Yes</Streamable>";
    std::string description = simulator.Description(sim::Transport::Gev, sim::Kind::RemotePort);
    // After an erase the search resumes at the same place, because the text behind the mark has
    // moved up to it.
    for (size_t at = description.find(mark); at != std::string::npos; at = description.find(mark, at))
        description.erase(at, mark.size());
    simulator.EditCamera(kMono, [&](sim::Camera& camera) { camera.remotePort.description = description; });
    OpenedCamera camera = Open();
    camera.device->ExportConfigFile(path.c_str());
    const std::string text = Read(path);
    // The heading divides the file. Before it stands the camera's part, which must keep its own
    // heading but have no TAB and so no feature; behind it the local device's features are still
    // written.
    const size_t local = text.find("Local device features");
    EXPECT_THAT(text.substr(0, local), AllOf(HasSubstr("Remote device features"), Not(HasSubstr("\t"))));
    EXPECT_THAT(text.substr(local), HasSubstr("LinkPriority\t"));

    // Changed after the export, so an import that touched the camera's features would show up as
    // another width.
    camera.features->GetIntFeature("Width")->SetValue(48);
    camera.device->ImportConfigFile(path.c_str());
    EXPECT_EQ(camera.features->GetIntFeature("Width")->GetValue(), 48);
}

TEST_F(ConfigFile, FileOfEitherSystemIsImported)
{
    const std::string lineFeeds = Read(QUOVAR_SAVED_SETTINGS);
    // A carriage return already in the file would be doubled by the conversion below.
    ASSERT_THAT(lineFeeds, Not(HasSubstr("\r")));
    std::string returns;
    for (const char c : lineFeeds)
        returns += c == '\n' ? "\r\n" : std::string(1, c);

    // Four forms of one file must give the same settings: line feeds, carriage returns with line
    // feeds, an older version number without the blank after its colon, and a second blank after a
    // key.
    for (const std::string& file :
         {lineFeeds, returns, Replaced(lineFeeds, ": 1.0", ":0.9"), Replaced(lineFeeds, "Name: ", "Name:  ")})
    {
        OpenedCamera camera = Open();
        Import(camera, file);
        EXPECT_EQ(SampleValues(camera), kSampleValues);
        camera.device->Close();
        simulator.Unplug(kMono);
        simulator.Replug(kMono);
    }
}

// Both user IDs contain the characters that open a closing marker. The feature is first marked
// streamable in the description, as otherwise the export would not write it.
TEST_F(ConfigFile, MarkerInsideAValueIsPlainText)
{
    const std::string node = "<String Name=\"DeviceUserID\">";
    EditDescription(sim::Kind::RemotePort, node, node + "<Streamable>Yes</Streamable>");
    OpenedCamera camera = Open();
    for (const std::string userId : {"a</b>", "</"})
    {
        Set(camera, "DeviceUserID", userId);
        camera.device->ExportConfigFile(path.c_str());
        const std::string file = Read(path);
        EXPECT_THAT(file, HasSubstr("\nDeviceUserID\t" + userId));
        // An editor may have turned the TAB into a blank.
        for (const std::string& edited : {file, Replaced(file, "\nDeviceUserID\t", "\nDeviceUserID ")})
        {
            // Set to something else before each import, so the expected ID can only come from the
            // file.
            Set(camera, "DeviceUserID", "other"s);
            Import(camera, edited);
            // Read from the simulated camera itself, so the check does not depend on the library's
            // own reading of the value.
            EXPECT_EQ(simulator.GetCamera(kMono).userId, userId);
        }
    }
}

// The importer compares the model in the header with that of the camera, so a name that is empty
// or starts with separators must come out of the header just as it went in.
TEST_F(ConfigFile, EveryModelNameReadsBack)
{
    // The header parts a key from its value by blanks, TABs and colons.
    for (const char* model : {"", " QV", "\t:QV"})
    {
        SCOPED_TRACE(model);
        simulator.EditCamera(kMono, [&](sim::Camera& camera) { camera.model = model; });
        OpenedCamera camera = Open();
        Set(camera, "Width", int64_t{320});
        camera.device->ExportConfigFile(path.c_str());
        // The export holds 320. Moving to 640 first shows that the import has really been applied
        // and not merely accepted.
        Set(camera, "Width", int64_t{640});
        camera.device->ImportConfigFile(path.c_str());
        EXPECT_EQ(Get(camera, "Width"), Value{int64_t{320}});
        camera.device->Close();
    }
}

TEST_F(ConfigFile, WrongEnvelopeChangesNothing)
{
    // Each row but the last spoils the good file in one place. Cutting the last '>' leaves a
    // broken closing marker, reported with its line; cutting from the last "</" removes the marker
    // altogether, which counts as a wrong format.
    const std::string good = Read(QUOVAR_SAVED_SETTINGS);
    const std::pair<std::string, const char*> files[] = {
        {Replaced(good, "QV-500M-GE", "QV 9"),
         "The device model(QV 9) in file is not the same as that in the device(QV-500M-GE)"},
        {Replaced(good, "1.0", "1.1"), "The file with version 1.1 is not supported. Please select a file with version "
                                       "smaller than or equal to 1.0"},
        {Replaced(good, "FileVersion", "FileVersions"), "Can not find FileVersion"},
        {Replaced(good, "QV-500M-GE", ""), "Can not find DeviceModelName"},
        {good.substr(0, good.rfind('>')), "Failed to parse the 19th line"},
        {good.substr(0, good.rfind("</")), "Invalid feature file format"},
        {good + "</more>\nWidth\t8\n", "Invalid feature file format"},
        {"", "Invalid feature file format"},
    };
    OpenedCamera camera = Open();
    // Recording starts once the camera is open, so writes made while opening do not count. At the
    // end the list must be empty for all eight files together.
    simulator.StartRecording();
    for (const auto& file : files)
    {
        EXPECT_THAT([&] { Import(camera, file.first); },
                    AllOf(FailsWithStatus(-1), FailsWith<CQuovarException>(file.second)));
    }
    EXPECT_THAT(simulator.Calls(sim::Function::GCWritePort), IsEmpty());
}

TEST_F(ConfigFile, UnknownFeaturesAreReportedTogetherAndTheRestIsApplied)
{
    OpenedCamera camera = Open();
    // Gives the error text of an import, or an empty string if it succeeds, so that the messages
    // of different files can be compared.
    const auto messageOf = [&](const std::string& file) -> std::string {
        try
        {
            Import(camera, file);
            return "";
        }
        catch (const CQuovarException& error)
        {
            EXPECT_EQ(error.GetErrorCode(), -1);
            return error.what();
        }
    };
    const std::string good = Read(QUOVAR_SAVED_SETTINGS);
    const std::string first = Replaced(good, "Width", "Focus\t1\nWidth");
    const std::string both = messageOf(first + "Zoom\t2\n");
    // Focus stands before Width and Zoom at the very end. The sample values must still be there in
    // full, so the import goes on past an unknown name and reports afterwards.
    EXPECT_EQ(SampleValues(camera), kSampleValues);

    EXPECT_THAT(both, AllOf(HasSubstr("Focus"), HasSubstr("Zoom")));
    // The message for two unknown features is the two single messages inside one pair of braces:
    // {A} and {B} joined give {A}{B}, and removing the inner }{ leaves {AB}.
    EXPECT_EQ(both, Replaced(messageOf(first) + messageOf(good + "Zoom\t2\n"), "}{", ""));
}

TEST_F(ConfigFile, NeedsAFileThatCanBeOpened)
{
    OpenedCamera camera = Open();
    IQVDevice& device = *camera.device;
    const char* const noPath = "argument should not be NULL";
    const char* const noFile = "Can't open file path";
    // An empty narrow path is refused as a missing argument with -5, while an empty wide path
    // passes that check and fails on opening with -1; for the wide calls a null pointer gives -5.
    ExpectRefusals({{[&] { device.ExportConfigFile(""); }, -5, noPath},
                    {[&] { device.ImportConfigFile(""); }, -5, noPath},
                    {[&] { device.ExportConfigFileW(nullptr); }, -5, noPath},
                    {[&] { device.ImportConfigFileW(nullptr); }, -5, noPath},
                    {[&] { device.ExportConfigFileW(L""); }, -1, noFile},
                    {[&] { device.ImportConfigFileW(L""); }, -1, noFile},
                    {[&] { device.ExportConfigFile((path + "/below").c_str()); }, -1, noFile},
                    {[&] { device.ImportConfigFile(path.c_str()); }, -1, noFile},
                    {[&] { device.ExportConfigFile(folder.string().c_str()); }, -1, noFile},
                    {[&] { device.ImportConfigFile(folder.string().c_str()); }, -1, noFile}});
}

TEST_F(ConfigFile, NeedsEveryStreamOpenAndIdle)
{
    auto device = OpenDevice(kTwoStreams);
    // The wide calls get an empty path, which alone would give -1. The -7 shows that the state of
    // the streams is checked before the path.
    const auto expectRefused = [&](const char* ofExport, const char* ofImport) {
        ExpectRefusals({{[&] { device->ExportConfigFile(path.c_str()); }, -7, ofExport},
                        {[&] { device->ExportConfigFileW(L""); }, -7, ofExport},
                        {[&] { device->ImportConfigFile(path.c_str()); }, -7, ofImport},
                        {[&] { device->ImportConfigFileW(L""); }, -7, ofImport}});
    };
    // Stream 1 is grabbing while stream 0 is still closed, so both reasons for refusal apply and
    // the unopened stream is the one reported. Once stream 0 is open as well, the running capture
    // is named.
    device->OpenStream(1)->StartGrab();
    expectRefused("Can't export configuration files before stream opened",
                  "Can't import configuration file before stream opened");
    device->OpenStream(0);
    expectRefused("Can't export config file after capture started", "Can't import config file after capture started");
}

TEST_F(ConfigFile, ExportFromALostCameraLeavesTheOldFile)
{
    OpenedCamera camera = Open();
    const std::string old = Read(QUOVAR_SAVED_SETTINGS);
    // The import leaves its text at the path, where it serves as the old file. The failing export
    // must neither empty nor replace it.
    Import(camera, old);
    simulator.Unplug(kMono);
    EXPECT_THAT([&] { camera.device->ExportConfigFile(path.c_str()); }, FailsWithStatus(-4));
    EXPECT_EQ(Read(path), old);
}

TEST_F(ConfigFile, HandlerThatAnImportFiresMayCloseTheDevice)
{
    OpenedCamera camera = Open();
    // The handler closes the device in the middle of the import, when Width is written. The import
    // has to end with an exception, and the device must really be closed afterwards.
    camera.features->RegisterFeatureCallback("Width", &HandlerThat([&] { camera.device->Close(); }), nullptr);
    EXPECT_THAT([&] { Import(camera, Read(QUOVAR_SAVED_SETTINGS)); }, Throws<CQuovarException>());
    EXPECT_THAT(simulator.OpenItems(sim::Kind::Device), IsEmpty());
}

} // namespace
