// The three feature controls and the seven types of feature.
#include "tests/api/Fixture.h"

#include <array>
#include <numeric>

using namespace testing;

namespace
{

using Features = Api;

// Returns the names as plain strings for gMock to compare. GetFeatureNameList throws when there is
// no usable root, and the refusal test below calls this for that exception alone.
Texts NamesOf(IQVFeatureControl& control)
{
    Orvesta::qvstring_vector names;
    control.GetFeatureNameList(names);
    return TextsOf(names);
}

// Runs one write of each type against the three controls. Each row of the table pairs a control
// with the port its writes must arrive at, so a control wired to another module's port fails on
// the kind, even where the value reads back correctly.
TEST_F(Features, EveryTypeIsWrittenToAndReadFromThePortOfEachControl)
{
    OpenedCamera camera = Open();
    struct
    {
        QVSmartPtr<IQVFeatureControl> control;
        sim::Kind port;
        const char *integer, *real, *choice, *entry, *flag, *text, *block, *command;
    } controls[] = {
        {camera.features, sim::Kind::RemotePort, "Width", "ExposureTime", "TriggerMode", "On", "ReverseX", "UserText",
         "UserData", "TriggerSoftware"},
        {camera.device->GetFeatureControl(), sim::Kind::Device, "LinkCommandRetryCount", "LinkCommandTimeout",
         "LinkPriority", "High", "LinkHeartbeatEnable", "LinkLabel", "LinkUserData", "LinkStatisticsReset"},
        {camera.stream->GetFeatureControl(), sim::Kind::Stream, "StreamTransferSize", "StreamTransferTimeout",
         "StreamPriority", "High", "StreamResendEnable", "StreamLabel", "StreamUserData", "StreamStatisticsReset"},
    };
    for (auto& each : controls)
    {
        SCOPED_TRACE(sim::NameOf(each.port));
        IQVFeatureControl& control = *each.control;
        // Checks the type code, then makes the write with recording on. ElementsAre holds a single
        // matcher, so the write must cause exactly one GCWritePort call, on this row's port and at
        // the address of the feature's register. Reads made inside the step, such as GetMax, do
        // not count, as GCWritePort calls alone are looked at.
        const auto expectWrite = [&](const char* name, uint32_t type, const Step& write) {
            EXPECT_EQ(control.GetFeatureType(name), type) << name;
            simulator.StartRecording();
            write();
            EXPECT_THAT(simulator.Calls(sim::Function::GCWritePort),
                        ElementsAre(AllOf(Field(&sim::Call::kind, each.port),
                                          Field(&sim::Call::address, sim::FindRegister(each.port, name).address))));
        };

        auto integer = control.GetIntFeature(each.integer);
        expectWrite(each.integer, 0x10000000, [&] { integer->SetValue(integer->GetMax()); });
        EXPECT_EQ(integer->GetValue(), integer->GetMax());
        // Asking for the same name again must give a pointer that compares equal to the first one.
        EXPECT_TRUE(control.GetIntFeature(each.integer) == integer);

        // 12.5 has an exact binary form, so it can be compared without a tolerance after the round
        // trip.
        expectWrite(each.real, 0x20000000, [&] { control.GetFloatFeature(each.real)->SetValue(12.5); });
        EXPECT_EQ(control.GetFloatFeature(each.real)->GetValue(), 12.5);

        expectWrite(each.choice, 0x30000000, [&] { control.GetEnumFeature(each.choice)->SetValue(each.entry); });
        EXPECT_EQ(control.GetEnumFeature(each.choice)->GetValue(), each.entry);

        auto flag = control.GetBoolFeature(each.flag);
        // The new value is derived from the present one, so the write changes the flag whatever
        // its default is in each description.
        const bool before = flag->GetValue();
        expectWrite(each.flag, 0x40000000, [&] { flag->SetValue(!before); });
        EXPECT_NE(flag->GetValue(), before);

        expectWrite(each.text, 0x50000000, [&] { control.GetStringFeature(each.text)->SetValue("a text"); });
        EXPECT_EQ(control.GetStringFeature(each.text)->GetValue(), "a text");

        // The written bytes run from 1 to 16 while the other two arrays start as zeros, so
        // equality can come about only through a transfer. The arrays match the 16-byte length of
        // the three registers, and a transfer of another length is refused.
        std::array<uint8_t, 16> written{}, read{}, raw{};
        std::iota(written.begin(), written.end(), uint8_t{1});
        auto block = control.GetRegisterFeature(each.block);
        expectWrite(each.block, 0x60000000, [&] { block->SetBuffer(written.data(), block->GetLength()); });
        block->GetBuffer(read.data(), 16);
        EXPECT_EQ(read, written);

        expectWrite(each.command, 0x70000000, [&] { control.GetCommandFeature(each.command)->Execute(); });

        // Each port has scratch memory of its own, which the one before has not touched.
        size_t size = raw.size();
        control.ReadPort(sim::kScratch.address, raw.data(), &size);
        EXPECT_THAT(raw, Each(0));
        control.WritePort(sim::kScratch.address, written.data(), &size);
        control.ReadPort(sim::kScratch.address, raw.data(), &size);
        EXPECT_EQ(raw, written);
        // A raw port access hands on the producer's own GenTL code. A write through a feature
        // gives a library status instead, as the last test shows with -14 for GC_ERR_TIMEOUT.
        EXPECT_THAT([&] { control.ReadPort(sim::kRegisterSpace, raw.data(), &size); },
                    FailsWithStatus(GenTL::GC_ERR_INVALID_ADDRESS));
    }
}

TEST_F(Features, LimitsUnitsAndEntriesComeFromTheDescription)
{
    // Edits must come before Open, because they take effect for later openings. This one swaps the
    // unit of Gain for an increment, which gives one float feature with a unit and no increment,
    // and one the other way round.
    EditDescription(sim::Kind::RemotePort, "<Unit>dB</Unit>", "<Inc>0.5</Inc>");
    auto camera = Open().features;

    auto width = camera->GetIntFeature("Width");
    // Width is fetched before the offset moves to 48 and its limits are read afterwards, so 2400
    // is the maximum that holds with that offset in place.
    camera->GetIntFeature("OffsetX")->SetValue(48);
    EXPECT_THAT((std::array{width->GetMin(), width->GetMax(), width->GetInc()}), ElementsAre(8, 2400, 4));

    // Gathers the facts in one tuple, with the unit copied into a string the tuple owns. A feature
    // without an increment reports HasInc as false and GetInc as 0 rather than failing.
    const auto facts = [&](const char* name) {
        auto real = camera->GetFloatFeature(name);
        return std::tuple(real->GetMin(), real->GetMax(), real->HasInc(), real->GetInc(), std::string(real->GetUnit()));
    };
    EXPECT_THAT(facts("ExposureTime"), FieldsAre(10, 1e6, false, 0, "us"));
    EXPECT_THAT(facts("Gain"), FieldsAre(0, 24, true, 0.5, ""));

    EXPECT_THAT(TextsOf(camera->GetEnumFeature("PixelFormat")->GetEnumEntryList()),
                ElementsAre("Mono8", "Mono10", "Mono12", "Mono14", "Mono16"));
    EXPECT_EQ(camera->GetStringFeature("UserText")->GetStringMaxLength(), 32);
}

TEST_F(Features, AccessTestsFollowTheNode)
{
    auto camera = Open().features;
    // The order is implemented, readable, writable.
    const auto access = [&](const char* name) {
        return std::array{camera->IsImplemented(name), camera->IsReadable(name), camera->IsWritable(name)};
    };
    EXPECT_THAT(access("Width"), ElementsAre(true, true, true));
    EXPECT_THAT(access("SensorWidth"), ElementsAre(true, true, false));
    EXPECT_THAT(access("AcquisitionStart"), ElementsAre(true, false, true));
    EXPECT_THAT(access("EventTestValue"), ElementsAre(true, false, false));
    // A feature that is described but not implemented answers false to all three questions. A name
    // the description lacks is different: IsReadable and IsWritable then throw -12, as the refusal
    // test checks.
    EXPECT_THAT(access("ColorCorrectionParam"), ElementsAre(false, false, false));
    // Names are case-sensitive, and IsImplemented answers false for an unknown one instead of
    // throwing.
    EXPECT_FALSE(camera->IsImplemented("width"));
}

TEST_F(Features, NamesAreAppendedDepthFirstWithoutTheInvisibleOnes)
{
    // The edits add up, since each works on the result of the one before. Hiding a category must
    // also drop the features below it: none of the contents of DeviceInformation is expected in
    // the list.
    EditDescription(sim::Kind::Device, "<Category Name=\"DeviceInformation\">",
                    "<Category Name=\"DeviceInformation\"><Visibility>Invisible</Visibility>");
    EditDescription(sim::Kind::Device, "<String Name=\"LinkLabel\">",
                    "<String Name=\"LinkLabel\"><Visibility>Invisible</Visibility>");
    // Guru is a visibility level too, but not Invisible, so LinkPriority must stay in the list.
    EditDescription(sim::Kind::Device, "<Enumeration Name=\"LinkPriority\">",
                    "<Enumeration Name=\"LinkPriority\"><Visibility>Guru</Visibility>");
    // Makes LinkPriority reachable by two paths. The walk finishes everything under LinkControl
    // before it takes the new sibling, so the name appears once in the middle and again at the
    // end: duplicates are kept.
    EditDescription(sim::Kind::Device, "<pFeature>LinkControl</pFeature>",
                    "<pFeature>LinkControl</pFeature><pFeature>LinkPriority</pFeature>");

    // The entry put in beforehand must survive, as the call appends and does not clear the list.
    Orvesta::qvstring_vector names;
    names.push_back("earlier");
    OpenDevice()->GetFeatureControl()->GetFeatureNameList(names);
    EXPECT_THAT(TextsOf(names),
                ElementsAre("earlier", "LinkCommandRetryCount", "LinkCommandTimeout", "LinkHeartbeatEnable",
                            "LinkPriority", "LinkEventCount", "LinkStatisticsReset", "LinkUserData", "LinkPriority"));
}

TEST_F(Features, NamesNeedARootThatIsACategory)
{
    const std::string root = "<Category Name=\"Root\">";
    const std::string top = "<Category Name=\"Top\">";
    // The device module is left with no node called Root, while the remote port gets one that is
    // an integer. Both cases must end in the same refusal, and neither may keep the device from
    // opening.
    EditDescription(sim::Kind::Device, root, top);
    EditDescription(sim::Kind::RemotePort, root, "<Integer Name=\"Root\"><Value>1</Value></Integer>" + top);
    auto device = OpenDevice();
    ExpectRefusals({{[&] { NamesOf(*device->GetFeatureControl()); }, -1, "Root Node can't be found"},
                    {[&] { NamesOf(*device->GetRemoteFeatureControl()); }, -1, "Root Node can't be found"}});
}

TEST_F(Features, WrongNamesTypesAndBuffersAreRefused)
{
    // Sets a value for which GetValue fails with -1. Its text is the same as for a null buffer, so
    // the status of -5 is what tells the two apart.
    simulator.Poke(kMono, "TriggerSource", 9);
    auto camera = Open().features;
    auto block = camera->GetRegisterFeature("UserData");
    // One byte more than the register's 16, so the call that claims 17 bytes has that much memory
    // behind it.
    uint8_t bytes[17] = {};
    const std::string missing = "The feature Nope is not implemented";
    // ExpectRefusals compares the whole message, so this wording has to stay exactly as the
    // library throws it.
    const std::string type = "Type Error: you should put in an correct type feature that belonging to ";
    // Root exists but is a category, so it has no feature type and gives -1, not the -12 of an
    // unknown name or the -10 of a wrong type. SetBuffer(nullptr, 15) is wrong in two ways and
    // must report the pointer, which fixes the order of those checks.
    ExpectRefusals({
        {[&] { camera->GetFeatureType("Nope"); }, -12, missing},
        {[&] { camera->IsReadable("Nope"); }, -12, missing},
        {[&] { camera->IsWritable("Nope"); }, -12, missing},
        {[&] { camera->GetIntFeature("Nope"); }, -12, missing},
        {[&] { camera->GetFeatureType("Root"); }, -1, "Type is undefined"},
        {[&] { camera->GetIntFeature("Root"); }, -1, "Type is undefined"},
        {[&] { camera->GetIntFeature("Gain"); }, -10, type + "integer"},
        {[&] { camera->GetFloatFeature("Width"); }, -10, type + "float"},
        {[&] { camera->GetEnumFeature("Width"); }, -10, type + "enumeration"},
        {[&] { camera->GetBoolFeature("Width"); }, -10, type + "boolean"},
        {[&] { camera->GetStringFeature("Width"); }, -10, type + "string"},
        {[&] { camera->GetCommandFeature("Width"); }, -10, type + "command"},
        {[&] { camera->GetRegisterFeature("WidthReg"); }, -10, type + "register"},
        {[&] { camera->GetEnumFeature("TriggerSource")->GetValue(); }, -1, "NULL pointer dereferenced"},
        {[&] { block->GetBuffer(nullptr, 16); }, -5, "NULL pointer dereferenced"},
        {[&] { block->SetBuffer(nullptr, 15); }, -5, "NULL pointer dereferenced"},
        {[&] { block->GetBuffer(bytes, 17); }, -5, "Buffer length does not match"},
        {[&] { block->SetBuffer(bytes, 15); }, -5, "Buffer length does not match"},
    });
}

TEST_F(Features, RegisterWhoseLengthCannotBeReadRefusesEveryTransferAsAnAccess)
{
    // Replaces the constant length by a reference to a write-only integer, so the register exists
    // but asking for its length is an access error. With a readable length a null buffer gives -5;
    // here it must give -8.
    EditDescription(sim::Kind::RemotePort, "<Register Name=\"UserData\"><Address>0x400</Address><Length>16</Length>",
                    "<Integer Name=\"UserDataLength\"><ImposedAccessMode>WO</ImposedAccessMode><Value>16</Value>"
                    "</Integer><Register Name=\"UserData\"><Address>0x400</Address><pLength>UserDataLength</pLength>");
    auto block = Open().features->GetRegisterFeature("UserData");
    uint8_t bytes[16] = {};
    // The length is read before the buffer is looked at.
    for (const Step& transfer :
         std::initializer_list<Step>{[&] { block->GetLength(); }, [&] { block->GetBuffer(nullptr, 16); },
                                     [&] { block->SetBuffer(nullptr, 16); }, [&] { block->GetBuffer(bytes, 16); }})
        EXPECT_THAT(transfer, FailsWithStatus(-8));
}

TEST_F(Features, RefusalsOfTheNodeAndThePortKeepTheirKind)
{
    auto camera = Open().features;
    auto width = camera->GetIntFeature("Width");
    // Width starts at 8 and goes up in steps of 4. So 4 lies below the minimum, and 10 is within
    // the range but falls between 8 and 12; both count as out of range.
    EXPECT_THAT([&] { width->SetValue(4); }, FailsWithStatus(-11, "Width"));
    EXPECT_THAT([&] { width->SetValue(10); }, FailsWithStatus(-11, "Width"));
    EXPECT_THAT([&] { camera->GetFloatFeature("Gain")->SetValue(25); }, FailsWithStatus(-11, "Gain"));
    // An unknown entry is a bad argument, -5, and the message names the entry rather than the
    // feature.
    EXPECT_THAT([&] { camera->GetEnumFeature("TriggerMode")->SetValue("Maybe"); }, FailsWithStatus(-5, "Maybe"));
    EXPECT_THAT([&] { camera->GetIntFeature("SensorWidth")->SetValue(8); }, FailsWithStatus(-8, "SensorWidth"));
    EXPECT_THAT([&] { camera->GetIntFeature("EventTestValue")->GetValue(); }, FailsWithStatus(-8, "EventTestValue"));

    // 16 is a valid width, 8 plus two steps of 4, so the failure can come only from the port. The
    // value read afterwards must still be 640: a write that failed may not leave its value behind
    // in the feature.
    simulator.FailNext(sim::Function::GCWritePort, GenTL::GC_ERR_TIMEOUT);
    EXPECT_THAT([&] { width->SetValue(16); }, FailsWithStatus(-14, "Simulated fault"));
    EXPECT_EQ(width->GetValue(), 640);
    simulator.Unplug(kMono);
    EXPECT_THAT([&] { width->SetValue(16); }, FailsWithStatus(-4));
}

} // namespace
