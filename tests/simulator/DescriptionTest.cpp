/*
 * Loads the GenICam descriptions of the simulated modules and checks that their features agree
 * with the registers, the scene and each other. CFeatures joins the two sides: it fetches the XML
 * through the port's URL, builds a node map from it, and serves as the port through which the map
 * reads and writes registers. The tests open a Consumer, put a CFeatures on one of its handles,
 * and change things through the features or the simulator to see the effect on the other side. A
 * CFeatures owns neither the handle nor the functions, so the consumer must stay open while it is
 * used.
 */
#include "platform/genapi/GenApi.h"
#include "platform/os/Os.h"
#include "tests/simulator/Consumer.h"

#include <zlib.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace sim
{
namespace
{

using namespace GenApi;

// Unpacks the first entry of a ZIP archive by its local header alone. The header must hold the
// sizes, and the compressed size is read from 16 bits, so the entry has to pack to less than 64
// KiB.
std::string Unzip(std::string archive)
{
    // Reads two bytes, low byte first: 0x34 0x12 gives 0x1234. An archive that is too short throws
    // from at().
    const auto field = [&](size_t at) { return uInt{Bytef(archive.at(at))} | uInt{Bytef(archive.at(at + 1))} << 8; };
    std::string text(field(22) | field(24) << 16, '\0');
    z_stream zip{};
    zip.next_in = reinterpret_cast<Bytef*>(&archive.at(30 + field(26) + field(28)));
    // The data starts after the 30 fixed bytes of the header, the file name and the extra field,
    // whose lengths stand at 26 and 28.
    zip.avail_in = field(18);
    zip.next_out = reinterpret_cast<Bytef*>(text.data());
    zip.avail_out = static_cast<uInt>(text.size());
    // Negative window bits mean raw deflate data, as a ZIP entry has no zlib header.
    inflateInit2(&zip, -MAX_WBITS);
    EXPECT_EQ(inflate(&zip, Z_FINISH), Z_STREAM_END);
    inflateEnd(&zip);
    return text;
}

/// The node map of a module, fetched from its port as any consumer would.
class CFeatures final : IPort
{
public:
    CFeatures(const Consumer& consumer, PORT_HANDLE port) : m_api(consumer.api), m_port(port)
    {
        url = Consumer::Text([&](char* text, size_t* size) {
            return m_api.GCGetPortURLInfo(port, 0, URL_INFO_URL, nullptr, text, size);
        });
        name = Consumer::Text([&](char* text, size_t* size) {
            return m_api.GCGetPortInfo(port, PORT_INFO_PORTNAME, nullptr, text, size);
        });
        map._LoadXMLFromString(Fetch().c_str());
        // Fails when the description has no port node of the name that the port itself reports.
        EXPECT_TRUE(map._Connect(this, name.c_str()));
    }

    // Throws the same exception for a missing feature and for one of another type, since the cast
    // gives null for both.
    template <class T = IValue>
    T& Get(const char* feature)
    {
        auto* node = dynamic_cast<T*>(map._GetNode(feature));
        if (!node)
            throw std::invalid_argument(feature);
        return *node;
    }
    std::string operator[](const char* feature) { return Get(feature).ToString().c_str(); }
    void Set(const char* feature, const char* value) { Get(feature).FromString(value); }
    int64_t Int(const char* feature) { return Get<IInteger>(feature).GetValue(); }

    /// Reads every feature under a category, and writes it back where it can.
    void Exercise(IValue& feature, std::set<EInterfaceType>& types)
    {
        // Each level of the recursion adds its name, so a failure shows the path of categories
        // down to the feature.
        SCOPED_TRACE(feature.GetNode()->GetName().c_str());
        // Stays empty for a plain feature, which ends the recursion.
        FeatureList_t members;
        if (auto* category = dynamic_cast<ICategory*>(&feature))
            category->GetFeatures(members);
        else if (IsAvailable(feature.GetAccessMode()))
            types.insert(feature.GetNode()->GetPrincipalInterfaceType());
        for (IValue* member : members)
            Exercise(*member, types);
        // Commands are left out, because writing one could execute it.
        if (!members.empty() || dynamic_cast<ICommand*>(&feature) || !IsReadable(feature.GetAccessMode()))
            return;
        // Writing back the value just read tries the write path without changing the setting.
        const auto value = feature.ToString(true);
        if (IsWritable(feature.GetAccessMode()))
            feature.FromString(value);
    }

    std::string url;
    std::string name;
    CNodeMapRef map;

private:
    std::string Fetch()
    {
        if (url.starts_with("file:///"))
        {
            std::ostringstream text;
            text << std::ifstream(os::PathFromFileUrl(url.substr(8, url.find('?') - 8))).rdbuf();
            return text.str();
        }
        // A local URL ends in a hexadecimal address and length. For local:a.zip;8000;1A2B this
        // makes room for 0x1A2B = 6699 bytes and reads them from 0x8000. Each number ends at the
        // first character that is not a hexadecimal digit, so a query after the length does no
        // harm.
        std::string bytes(std::stoull(url.substr(url.rfind(';') + 1), nullptr, 16), '\0');
        Read(bytes.data(), std::stoll(url.substr(url.find(';') + 1), nullptr, 16), std::ssize(bytes));
        return url.find(".zip") == std::string::npos ? bytes : Unzip(bytes);
    }

    // The port itself is always open, so the access mode of a feature comes from its description
    // and the registers.
    EAccessMode GetAccessMode() const override { return RW; }
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        size_t size = length;
        EXPECT_OK(m_api.GCReadPort(m_port, address, buffer, &size));
    }
    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        size_t size = length;
        EXPECT_OK(m_api.GCWritePort(m_port, address, buffer, &size));
    }

    const Api& m_api;
    PORT_HANDLE m_port;
};

using Descriptions = SimulatorTest;
using testing::HasSubstr;

TEST_F(Descriptions, AllLoadAndAgreeWithTheirRegisters)
{
    std::vector<std::string> cameraUrls;
    for (const Target& target : kTargets)
    {
        Consumer consumer(simulator, target);
        consumer.Open();
        std::set<std::string> portNames;
        for (PORT_HANDLE port : {consumer.system, consumer.iface, consumer.device, consumer.remote, consumer.stream})
        {
            CFeatures features(consumer, port);
            SCOPED_TRACE(features.url);
            portNames.insert(features.name);
            std::set<EInterfaceType> types;
            features.Exercise(features.Get("Root"), types);
            // The system and the interface are only read and written back. The count of types and
            // the saving of settings below are for the other three modules.
            if (port == consumer.system || port == consumer.iface)
                continue;
            EXPECT_THAT(types, SizeIs(7));

            // Settings stored from a module must load into the same module again.
            CFeatureBag bag;
            EXPECT_GE(bag.StoreToBag(features.map._Ptr), 5);
            EXPECT_TRUE(bag.LoadFromBag(features.map._Ptr));
        }
        EXPECT_THAT(portNames, SizeIs(5));
        cameraUrls.push_back(CFeatures(consumer, consumer.remote).url);
    }
    // The cameras offer their descriptions in three different ways, in the order of kTargets, so
    // Fetch has gone through each of its branches.
    EXPECT_THAT(cameraUrls, ElementsAre(HasSubstr(".zip;"), HasSubstr(".xml;"), HasSubstr("file:///")));
}

TEST_F(Descriptions, OfTheHostModulesFollowTheScene)
{
    Consumer consumer(simulator);
    CFeatures system(consumer, consumer.system);
    EXPECT_EQ(system.Get<IInteger>("InterfaceSelector").GetMax(), 1);
    // Read while the selector is still at its first value. The next two lines move it to the
    // second interface and read an address from there.
    EXPECT_EQ(system.Int("GevInterfaceDefaultIPAddress"), Ip(192, 168, 10, 1));
    system.Set("InterfaceSelector", "1");
    EXPECT_EQ(system.Int("GevInterfaceMACAddress"), 0x0251560000A1);

    CFeatures adapter(consumer, consumer.iface);
    EXPECT_EQ(adapter["DeviceSerialNumber"], kGevMono.serial);
    adapter.Set("DeviceUpdateListMode", "LimitedBroadcast");
    // The new mode needs another search before the list holds the camera from the other subnet,
    // which then stands at index 1.
    consumer.Search();
    adapter.Set("DeviceSelector", "1");
    EXPECT_EQ(adapter.Int("GevDeviceIPAddress"), Ip(10, 0, 0, 13));

    consumer.Open();
    // The name is written through the camera's port and read back through the device module, which
    // has a description of its own.
    CFeatures(consumer, consumer.remote).Set("DeviceUserID", "Renamed");
    CFeatures device(consumer, consumer.device);
    EXPECT_EQ(device["DeviceUserID"], "Renamed");
    EXPECT_EQ(device.Int("GevDeviceGateway"), Ip(192, 168, 10, 254));

    simulator.Edit(Transport::Gev, [](Scene& scene) { scene.cameras.clear(); });
    consumer.Search();
    // With no camera left there is nothing to select, so the selector must be unavailable and not
    // merely empty.
    EXPECT_EQ(adapter.Get("DeviceSelector").GetAccessMode(), NA);
}

TEST_F(Descriptions, OfTheCameraTieItsFeaturesTogether)
{
    Consumer consumer(simulator, kTargets[1]);
    consumer.Open();
    CFeatures camera(consumer, consumer.remote);
    camera.Set("OffsetX", "48");
    camera.Set("PixelFormat", "BayerGB12");
    camera.Set("ChunkModeActive", "1");
    // The offset takes its share of the sensor, so the largest width shrinks by the same 48.
    EXPECT_EQ(camera.Get<IInteger>("Width").GetMax(), kSensorWidth - 48);
    EXPECT_EQ(camera["PixelColorFilter"], "BayerGB");
    // The expected size is that of a frame rendered in the camera's present format, so offset,
    // pixel format and chunks must all be counted.
    EXPECT_EQ(camera.Int("PayloadSize"), std::ssize(RenderFrame(simulator.FormatOf(kU3vColor.serial), 0)));
    EXPECT_NE(camera.Int("ColorCorrectionParam"), 0);

    camera.Set("Gain", "6");
    camera.Set("GainSelector", "Blue");
    // Blue has a gain of its own, still 0. The 6 went to the gain selected before, where Peek
    // finds it.
    EXPECT_EQ(camera.Get<IFloat>("Gain").GetValue(), 0);
    EXPECT_EQ(simulator.Peek(kU3vColor.serial, "Gain"), 6);

    // The lock stands for a running acquisition, during which the frame size must not change.
    camera.Set("TLParamsLocked", "1");
    EXPECT_EQ(camera.Get("Width").GetAccessMode(), RO);
}

TEST_F(Descriptions, DecodeTheCamerasEvent)
{
    for (const Target& target : kTargets)
    {
        Consumer consumer(simulator, target);
        const Api& api = consumer.api;
        consumer.Open();
        EVENT_HANDLE event = nullptr;
        EXPECT_OK(api.GCRegisterEvent(consumer.device, EVENT_REMOTE_DEVICE, &event));
        simulator.FireEvent(target.camera.serial, 1234);

        uint8_t message[64], value[64];
        uint64_t id = 0;
        // The size of 4 is too small on purpose. The refused call must report the size needed and
        // leave the message in the queue for the second one.
        size_t size = 4, valueSize = sizeof value, idSize = sizeof id;
        EXPECT_EQ(api.EventGetData(event, message, &size, 0), GC_ERR_BUFFER_TOO_SMALL);
        EXPECT_GT(size, 4U);
        // The refused call has overwritten the size, so it is set to the whole buffer again.
        size = sizeof message;
        EXPECT_OK(api.EventGetData(event, message, &size, 0)) << "the refused wait took the message";
        EXPECT_OK(api.EventGetDataInfo(event, message, size, EVENT_DATA_NUMID, nullptr, &id, &idSize));
        EXPECT_OK(api.EventGetDataInfo(event, message, size, EVENT_DATA_VALUE, nullptr, value, &valueSize));
        EXPECT_OK(api.GCUnregisterEvent(consumer.device, EVENT_REMOTE_DEVICE));

        CFeatures camera(consumer, consumer.remote);
        // The adapter hands the node map the event's id and data, so the feature gets 1234 from
        // the message.
        CEventAdapterGeneric(camera.map._Ptr).DeliverMessage(value, static_cast<uint32_t>(valueSize), id);
        EXPECT_EQ(camera.Int("EventTestValue"), 1234);
    }
}

TEST_F(Descriptions, CanBeReplaced)
{
    std::string xml = simulator.Description(Transport::Usb, Kind::RemotePort);
    // The last closing tag is that of the root element, so the new feature lands just inside it.
    xml.insert(xml.rfind("</"), R"(<Integer Name="Added"><Value>7</Value></Integer>)");
    simulator.EditCamera(kUsbMono.serial, [&](Camera& camera) {
        camera.remotePort.description = xml;
        camera.streamPort.urls.emplace();
    });
    Consumer consumer(simulator, kTargets[2]);
    consumer.Open();
    EXPECT_EQ(CFeatures(consumer, consumer.remote).Int("Added"), 7);
    // Starts at 1, so that the 0 expected below has to come from the producer.
    uint32_t urls = 1;
    EXPECT_OK(consumer.api.GCGetNumPortURLs(consumer.stream, &urls));
    EXPECT_EQ(urls, 0U);
}

// Brings its own simulator, because that of SimulatorTest is built without the option, and so
// repeats the leak check.
class WithoutDeviceNames : public testing::Test
{
protected:
    void TearDown() override { EXPECT_THAT(simulator.Leaks(), IsEmpty()); }

    const CSimulator simulator{CSimulator::WithoutDeviceNames};
};

TEST_F(WithoutDeviceNames, TheProducerTellsThemOnlyAsDeviceInformation)
{
    Consumer consumer(simulator);
    CFeatures adapter(consumer, consumer.iface);
    // The exception comes from Get, and shows that the description does not have the feature at
    // all.
    EXPECT_THROW(adapter["DeviceSerialNumber"], std::invalid_argument);
    EXPECT_THROW(adapter["DeviceUserID"], std::invalid_argument);
    EXPECT_EQ(adapter["DeviceVersion"], kDeviceVersion);

    consumer.Open();
    const std::string id = DeviceIdOf(kGevMono);
    const Api& api = consumer.api;
    const auto fromInterface = [&](DEVICE_INFO_CMD command, INFO_DATATYPE* type, char* text, size_t* size) {
        return api.IFGetDeviceInfo(consumer.iface, id.c_str(), command, type, text, size);
    };
    const auto fromDevice = [&](DEVICE_INFO_CMD command, INFO_DATATYPE* type, char* text, size_t* size) {
        return api.DevGetInfo(consumer.device, command, type, text, size);
    };
    const std::pair<DEVICE_INFO_CMD, std::string> expected[] = {{DEVICE_INFO_USER_DEFINED_NAME, kGevMono.userId},
                                                                {DEVICE_INFO_SERIAL_NUMBER, kGevMono.serial},
                                                                {DEVICE_INFO_VERSION, kDeviceVersion}};
    // The lambdas differ in type, and std::function gives them a common one, so that the interface
    // and the open device answer the same questions.
    for (const auto& query : {std::function(fromInterface), std::function(fromDevice)})
    {
        for (const auto& [command, text] : expected)
        {
            SCOPED_TRACE(command);
            INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
            size_t size = 0;
            EXPECT_OK(query(command, &type, nullptr, &size));
            EXPECT_EQ(type, INFO_DATATYPE_STRING);
            // The size counts the closing null: a text of 3 characters needs 4. The test stops
            // here if it is wrong, as the buffer below is built from it.
            ASSERT_EQ(size, text.size() + 1);
            std::vector<char> buffer(size, 'x');
            // One byte short is the closest case that must be refused. It has a variable of its
            // own, so size stays right for the last query.
            size_t room = size - 1;
            EXPECT_EQ(query(command, nullptr, buffer.data(), &room), GC_ERR_BUFFER_TOO_SMALL);
            EXPECT_OK(query(command, &type, buffer.data(), &size));
            EXPECT_EQ(buffer.data(), text);
        }
    }
}

} // namespace
} // namespace sim
