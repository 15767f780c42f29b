/*
 * Exercises export and import of a text file holding the streamable features of three node maps:
 * remote device, local device and stream. The file is a header with version and device model,
 * followed by one section for each map in that order. An import checks this envelope before it
 * changes a value, and afterwards returns a list of the lines it couldn't apply. Most tests run on
 * one-digit values, one in each map, so a short string shows the state of all three.
 */
#include "TLClass/TLClassFeature/FeatureFile.h"
#include "tests/tlclass/services/Fixtures.h"

using namespace testing;

namespace
{

const std::string kStreamable = Tag("Streamable", "Yes");
const std::string kHeader = "FileVersion: 1.0\nDeviceModelName: Cam 1\n";
// The shortest markers that an import accepts. The values 4, 5 and 6 differ from the fixture's 1,
// 2 and 3.
const std::string kSections = "</>\nWidth\t4\n</>\nResend\t5\n</>\nBuffers\t6\n";

std::string Section(const std::string& title, const std::string& lines)
{
    const std::string hyphens(51, '-');
    return "\n</" + hyphens + title + " features are as follows:" + hyphens + ">\n" +
           "# {05D8C294-F295-4dfb-9D01-096BD04049F4}\n# GenApi persistence file (version 3.0.0)\n# Device\n" + lines;
}

class FeatureFile : public Test
{
protected:
    std::string Export() const
    {
        std::ostringstream out;
        file.__WriteFeatureFile(out);
        return out.str();
    }

    std::vector<std::string> Import(const std::string& text) const
    {
        std::istringstream in(text);
        return file.__ReadFeatureFile(in);
    }

    // "123" means that nothing was changed, and "456" that all three sections were applied.
    std::string Values() const { return remote.Text("Width") + local.Text("Resend") + stream.Text("Buffers"); }

    // The model isn't streamable, so it appears in the header but not among the section's lines.
    CTestMap remote{Node("String", "DeviceModelName", Tag("Value", "Cam 1")) + Held("Width", 1, kStreamable) +
                    Node("String", "UserID", kStreamable + Tag("Value", "Left"))};
    CTestMap local{Held("Resend", 2, kStreamable)};
    CTestMap stream{Held("Buffers", 3, kStreamable)};
    CFeatureFile file{Borrowed(remote), Borrowed(local), Borrowed(stream)};
};

} // namespace

TEST_F(FeatureFile, TheFormatIsExactAndValuesStandAsTheyAre)
{
    // A value that looks like a marker is written without any escaping, so telling them apart is
    // left to the import.
    remote.Set("UserID", "a</b>");
    EXPECT_EQ(Export(), kHeader + Section("Remote device", "Width\t1\nUserID\ta</b>\n") +
                            Section("Local device", "Resend\t2\n") + Section("Stream", "Buffers\t3\n"));
}

TEST_F(FeatureFile, NoValueIsTakenForAMarker)
{
    remote.Set("DeviceModelName", "Cam </2>");
    for (const char* value : {"a</b>", "</", "</a></b>", "a\t</b>", "a\n</b>\n"})
    {
        remote.Set("UserID", value);
        const std::string text = Export();
        // Without this change the last check would hold even if the import did nothing.
        remote.Set("UserID", "changed");
        EXPECT_THAT(Import(text), IsEmpty());
        EXPECT_EQ(remote.Text("UserID"), value);
    }
}

TEST_F(FeatureFile, OlderAndHandWrittenHeadersAreAccepted)
{
    const std::string original = Export();
    // Covers an older version, carriage returns, a tab in place of the colon, swapped lines and a
    // stray note. The last header has no line end, so the first marker's own line supplies none
    // before it either.
    for (const char* header :
         {"FileVersion: 0.9\nDeviceModelName: Cam 1\n", "\r\n FileVersion:1.0\nDeviceModelName\tCam 1\n",
          "A note\nDeviceModelName : Cam 1\nFileVersion 1.0"})
    {
        EXPECT_THAT(Import(header + kSections), IsEmpty()) << header;
        EXPECT_EQ(Values(), "456") << header;
        // Puts the values back to 1, 2 and 3, so that each header has to prove itself anew.
        Import(original);
    }
}

TEST_F(FeatureFile, ABrokenEnvelopeHasItsMessageAndChangesNothing)
{
    const std::string model = "DeviceModelName: Cam 1\n";
    // Sections that are missing, blank or too many all break the format. Empty lines count towards
    // line numbers: after the leading one come two header lines, a marker and "Width", so "</---"
    // is the 6th. The version is judged before the model, as the file with version 1.1 and no
    // model shows.
    const std::pair<std::string, const char*> cases[] = {
        {"", "Invalid feature file format"},
        {kSections, "Invalid feature file format"},
        {kHeader + "</>\nWidth\t4\n</>\nResend\t5\n", "Invalid feature file format"},
        {kHeader + "</>\nWidth\t4\n</>\n \r\n</>\nBuffers\t6\n", "Invalid feature file format"},
        {kHeader + kSections + "</>\nMore\t7\n", "Invalid feature file format"},
        {"\n" + kHeader + "</>\nWidth\t4\n</---\nResend\t5\n", "Failed to parse the 6th line"},
        {model + kSections, "Can not find FileVersion"},
        {"FileVersions: 1.0\n" + model + kSections, "Can not find FileVersion"},
        {"FileVersion: \n" + model + kSections, "Can not find FileVersion"},
        {"FileVersion: 1.0\nDeviceModelName" + kSections, "Can not find DeviceModelName"},
        {"FileVersion: 1.1\n" + kSections, "The file with version 1.1 is not supported. Please select a file with "
                                           "version smaller than or equal to 1.0"},
        {"FileVersion: 1.0\nDeviceModelName: Cam 10\n" + kSections,
         "The device model(Cam 10) in file is not the same as that in the device(Cam 1)"},
    };
    for (const auto& each : cases)
    {
        EXPECT_THAT([&] { Import(each.first); }, FailsWith<std::runtime_error>(each.second)) << each.first;
        EXPECT_EQ(Values(), "123") << each.first;
    }
}

TEST_F(FeatureFile, WhatCannotBeAppliedIsListedInOrderAndTheRestIsApplied)
{
    EXPECT_THAT(Import(kHeader + "</>\nFirst\t1\nWidth\t4\n</>\nResend\tmany\n</>\nLast\t1\nBuffers\t6"),
                ElementsAre(HasSubstr("First"), HasSubstr("Resend"), HasSubstr("Last")));
    // "Resend" keeps its 2, while the lines after each failure still take effect, even the last
    // one without a line end.
    EXPECT_EQ(Values(), "426");
}

TEST_F(FeatureFile, NeedsADeviceWithThreeNodeMapsAndAModel)
{
    using Error = std::runtime_error;
    std::stringstream text;
    EXPECT_THAT([&] { DoExportConfigFile({}, text); }, FailsWith<Error>("Invalid device"));
    EXPECT_THAT([&] { DoImportConfigFile({}, text); }, FailsWith<Error>("Invalid device"));

    // A node map object without a description: the pointer is valid, but there are no nodes behind
    // it. That gives a different message from a null pointer, which is reported first.
    const auto unbuilt = std::make_shared<GenApi::CNodeMapRef>();
    const NodeMapPtr built = Borrowed(local);
    EXPECT_THAT([&] { CFeatureFile(unbuilt, built, nullptr); }, FailsWith<Error>("Invalid feature node maps"));
    EXPECT_THAT([&] { CFeatureFile(built, unbuilt, built); }, FailsWith<Error>("Invalid feature node map"));
    // The map has nodes but no "DeviceModelName", which is noticed only when the header is
    // written.
    EXPECT_THAT([&] { CFeatureFile(built, built, built).__WriteFeatureFile(text); },
                FailsWith<Error>("Failed to get device model"));
}
