/*
 * Exercises how a device description reaches a node map: its URL is parsed, its bytes are read
 * from a port or a file and unpacked if need be, and the XML is built and connected. Free helpers
 * assemble zlib and ZIP bytes by hand, so that single header fields can be falsified. The fixture
 * gives the simulator's system module a chosen port, opens it and lets the analyzer load through
 * the handle. The analyzer has to be reset before that handle is closed.
 */
#include "TLClass/TLClassXML/Port.h"
#include "TLClass/TLClassXML/Uncompress.h"
#include "TLClass/TLClassXML/XMLLoader.h"
#include "common/Text.h"
#include "tests/tlclass/services/Fixtures.h"

#include <zlib.h>

using namespace GenTL;
using namespace testing;
using namespace std::string_literals;

namespace
{

// The result is a complete zlib stream: two header bytes, the deflated data and a four-byte
// checksum.
std::string ZlibData(const std::string& text)
{
    // The bound covers the worst case, so text that doesn't shrink still fits. On return size
    // holds the length really used, which the final cut relies on.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string packed(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                        static_cast<uLong>(text.size()), Z_BEST_SPEED),
              Z_OK);
    return packed.substr(0, size);
}

// The cast keeps the lowest byte of each shifted value, so 0x2A00 with width 4 gives the bytes 00
// 2A 00 00.
std::string LittleEndian(size_t value, int width)
{
    std::string bytes;
    for (int i = 0; i < width; ++i)
        bytes += static_cast<char>(value >> 8 * i);
    return bytes;
}

// Offsets into the header that Zipped writes: 4 signature bytes and 14 zeros put the packed size
// at 18, then two four-byte sizes put the name length at 26. The extra field's length follows at
// 28, and the header ends at 30.
constexpr size_t kCompressedSizeAt = 18;
constexpr size_t kSizeAt = 22;
constexpr size_t kNameLengthAt = 26;

/// The first entry of an archive, with a name and an extra field.
std::string Zipped(const std::string& text)
{
    const std::string wrapped = ZlibData(text);
    // A ZIP entry holds bare deflate data, so the 2 header bytes and 4 checksum bytes of the zlib
    // wrapper, 6 in all, are cut off.
    const std::string deflated = wrapped.substr(2, wrapped.size() - 6);
    // The 14 zeros stand where version, flags, method, time, date and CRC belong, so the entry
    // carries no real checksum. 7 and 5 are the lengths of "cam.xml" and "extra" and must change
    // with them.
    return "PK\x03\x04" + std::string(14, '\0') + LittleEndian(deflated.size(), 4) + LittleEndian(text.size(), 4) +
           LittleEndian(7, 2) + LittleEndian(5, 2) + "cam.xml" + "extra" + deflated;
}

// Always overwrites four bytes. At kNameLengthAt that covers both two-byte lengths, so 0xFFFFFFFF
// claims 65535 bytes each for the name and the extra field.
std::string Claiming(std::string archive, size_t offset, size_t value)
{
    return archive.replace(offset, 4, LittleEndian(value, 4));
}

/// Text that packs poorly, so that its second half refers far back to its first.
std::string Noise(size_t size)
{
    // The default seed makes the text the same in every run.
    std::minstd_rand random;
    std::string half(size / 2, '\0');
    for (char& c : half)
        c = static_cast<char>('a' + random() % 26);
    // For a size of 40000 the repeat lies 20000 bytes back, still inside deflate's window of 32
    // KiB. An odd size would lose one byte.
    return half + half;
}

std::string Content(const char* name, const std::string& bytes)
{
    return CXMLLoader::__GetXMLContent(name, {bytes.begin(), bytes.end()});
}

/// Loads through the port of the producer's system module.
class DescriptionLoading : public LoadedProducer
{
protected:
    // Runs before the base destructor closes the library, so the module's handle never outlives
    // it.
    ~DescriptionLoading() override { Close(); }

    void Open(const sim::Port& port)
    {
        Close();
        // The scene is edited while no handle is open, so the module that is opened next starts
        // with this port.
        simulator.Edit(sim::Transport::Gev, [&](sim::Scene& scene) { scene.systemPort = port; });
        ASSERT_EQ(lib.TLOpen(&handle), GC_ERR_SUCCESS);
    }

    void Close()
    {
        // The analyzer lets go of its node map first, because that map reads through the handle
        // closed below. The exchange nulls the handle, so the destructor may call Close again
        // without closing twice.
        analyzer.Reset();
        if (handle != nullptr)
            lib.TLClose(std::exchange(handle, nullptr));
    }

    std::string Load(const sim::Port& port)
    {
        Open(port);
        analyzer.LoadXMLFromPortHandle(handle);
        return analyzer.GetXML();
    }

    static sim::Port Serving(const char* name, const std::string& bytes)
    {
        // The length goes into the URL in hexadecimal: 300 bytes end it with ";12c". The second
        // URL has a form that the parser refuses, so a load that turned to it would fail.
        const std::string url = FormatString("local:%s;%x;%x", name, static_cast<unsigned>(sim::kDescriptionAddress),
                                             static_cast<unsigned>(bytes.size()));
        return {.description = bytes, .urls = std::vector{url, "http://never/used.xml"s}};
    }

    sim::Port PointingAt(const char* file) const { return {.urls = std::vector{"File:" + Path(file).string() + "?V"}}; }

    const std::string xml = simulator.Description(sim::Transport::Gev, sim::Kind::System);
    TL_HANDLE handle = nullptr;
    CXMLAnalyzer analyzer{&lib};
};

} // namespace

// Local names come back in upper case and numbers are hexadecimal, with or without "0x" or a final
// "h". An empty number reads as 0, and so does -1. The last length, 0x4000000, is exactly 64 MiB
// and still accepted.
TEST(DescriptionUrl, ALocalOneGivesNameAddressAndLength)
{
    const std::tuple<const char*, const char*, uint64_t, uint64_t> cases[] = {
        {"local:///Cam.zip;10000;2A00?SchemaVersion=1.0.0", "CAM.ZIP", 0x10000, 0x2A00},
        {"Local:cam.xml;0xFFFFFFFF00000000; 0x2a00h", "CAM.XML", 0xFFFFFFFF00000000, 0x2A00},
        {"LOCAL:CAM.XML;;0;400;", "CAM.XML", 0, 0x400},
        {"LOCAL:.XML;-1;?", ".XML", 0, 0},
        {"LOCAL:CAM.XML;0;4000000", "CAM.XML", 0, 64 << 20},
    };
    for (const auto& [url, name, address, length] : cases)
    {
        EXPECT_THAT(CXMLLoader::__AnalyzeUrl(url), FieldsAre(XML_URL_INFO::Local, name, address, length, "")) << url;
    }
}

TEST(DescriptionUrl, AFilesPathKeepsItsLetterCase)
{
    EXPECT_THAT(CXMLLoader::__AnalyzeUrl("fIlE:C:/Xml/Cam.Zip?"),
                FieldsAre(XML_URL_INFO::File, "", 0U, 0U, "C:/Xml/Cam.Zip"));
    // The query is cut off before the path is converted. What three slashes mean depends on the
    // platform, hence the comparison with the helper's result.
    EXPECT_EQ(CXMLLoader::__AnalyzeUrl("FILE:///C:/xml/cam.xml?a.txt").fileName, os::PathFromFileUrl("C:/xml/cam.xml"));
}

// The extension is judged without the query, and a length one above 64 MiB is too much. The last
// length has 17 digits and would wrap round to 1 if the overflow went unnoticed.
TEST(DescriptionUrl, OtherFormsAndImmodestLengthsAreRefused)
{
    for (const std::string url :
         {"", "cam.xml", "http://host/%s.xml", "file:", "file:///cam.txt?a.xml", "local:", "local:cam.xml;0",
          "local:cam.xml;0;400;1", "local:cam.txt;0;400", "local:xml;0;400", "local:cam.xml;0;4000001",
          "local:cam.xml;0;FFFFFFFFFFFFFFFF", "local:cam.xml;0;10000000000000001"})
    {
        // The URL has to appear in the message letter for letter, even where it contains "%s".
        EXPECT_THAT([&] { CXMLLoader::__AnalyzeUrl(url); },
                    FailsWith<CUnexpectedError>("{XML format error: " + url + "}"));
    }
}

TEST(DescriptionArchive, TheNameDecidesWhetherBytesAreUnpacked)
{
    const std::string text = Noise(40000);
    // Only the first entry is unpacked, and its text is kept whole, past the NUL. Zlib data and
    // plain XML are cut at the first NUL instead; in the unpacked archive that is the byte right
    // after the signature.
    EXPECT_TRUE(Content("cam.Zip", Zipped(text + "\0rest"s) + Zipped("second entry")) == text + "\0rest"s);
    EXPECT_TRUE(Content("cam.zip", ZlibData(text + "\0rest"s)) == text);
    EXPECT_EQ(Content("cam.xml", Zipped(text)), "PK\x03\x04");
}

TEST(DescriptionArchive, WhatCannotBeUnpackedIsHandedOnAndReported)
{
    const std::string text = Noise(1000);
    const std::string archive = Zipped(text);
    const char* const zip = "Unable to uncompress ZIP file";
    const char* const zlib = "Unable to uncompress XML data";
    // The header takes 30 bytes, so 29 leave it incomplete. The last three cases lack the ZIP
    // signature and are therefore tried as zlib data, which the expected line shows.
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {"half a header", archive.substr(0, 29), zip},
        {"one byte short", archive.substr(0, archive.size() - 1), zip},
        {"data beyond the end", Claiming(archive, kCompressedSizeAt, 0xFFFFFFFF), zip},
        {"name beyond the end", Claiming(archive, kNameLengthAt, 0xFFFFFFFF), zip},
        {"larger than it claims", Claiming(archive, kSizeAt, text.size() - 1), zip},
        {"claims too much", Claiming(archive, kSizeAt, kMaxDescriptionSize + 1), zip},
        {"sizes left zero", Claiming(Claiming(archive, kCompressedSizeAt, 0), kSizeAt, 0), zip},
        {"nothing", "", zlib},
        {"plain text", text, zlib},
        {"over a hundredfold", ZlibData(std::string(100000, 'x')), zlib},
    };
    for (const auto& [fault, bytes, line] : cases)
    {
        internal::CaptureStdout();
        const std::string content = Content("cam.zip", bytes);
        EXPECT_THAT(internal::GetCapturedStdout(), StartsWith(line)) << fault;
        // The bytes come back unchanged, so a file that is misnamed as an archive can still be
        // parsed as XML.
        EXPECT_TRUE(content == bytes) << fault;
    }
}

TEST(DescriptionArchive, ZlibDataDoesNotInflateBeyondTheLimit)
{
    // The padding raises the hundredfold bound above the limit, so that only the limit can stop it.
    std::string bomb = ZlibData(std::string(kMaxDescriptionSize + 1, 'x')) + std::string(1 << 20, '\0');
    const size_t size = bomb.size();
    UncompressString(bomb);
    EXPECT_EQ(bomb.size(), size);
}

TEST_F(DescriptionLoading, EverySourceGivesAConnectedNodeMap)
{
    Store("Mixed.Xml", xml);
    Store("Mixed.Zip", Zipped(xml));
    int index = 0;
    // Junk behind a NUL must vanish, and plain XML under a ZIP name must load as it is.
    for (const sim::Port& port :
         {Serving("a.xml", xml), Serving("a.xml", xml + "\0\0junk"s), Serving("a.zip", Zipped(xml)),
          Serving("a.zip", ZlibData(xml)), Serving("a.zip", xml), PointingAt("Mixed.Xml"), PointingAt("Mixed.Zip")})
    {
        SCOPED_TRACE(index++);
        EXPECT_TRUE(Load(port) == xml);
        // The value has to be fetched through the port, so it shows that the map is connected and
        // not merely built.
        EXPECT_EQ(dynamic_cast<GenApi::IValue&>(*analyzer.GetNodeMap()->_GetNode("TLType")).ToString(), "GEV");
    }
}

TEST_F(DescriptionLoading, AFailureHasItsMessageAndLeavesNothingBehind)
{
    fs::create_directory(Path("Folder.xml"));
    // A truncated archive is handed on as it is and so fails only as XML. The last description
    // parses, but its port has another name, so a map that was already built must be dropped.
    const std::pair<sim::Port, std::string> cases[] = {
        {{.urls = std::vector<std::string>()}, "{UrlNum <= 0}"},
        {PointingAt("Missing.xml"), "{Failed to read XML from file}"},
        {PointingAt("Folder.xml"), "{Failed to read XML from file}"},
        {Serving("a.xml", ""), "{CNodeMapRef::_LoadXMLFromString failed}"},
        {Serving("a.zip", Zipped(xml).substr(0, 100)), "{CNodeMapRef::_LoadXMLFromString failed}"},
        {Serving("a.xml", Tag("RegisterDescription", Node("Port", "Another"))), "{CNodeMapRef::_connect failed}"},
    };
    for (const auto& each : cases)
    {
        EXPECT_THAT([&] { Load(each.first); }, FailsWith<CUnexpectedError>(each.second));
        EXPECT_EQ(analyzer.GetNodeMap(), nullptr);
    }
}

TEST_F(DescriptionLoading, EveryProducerCallIsChecked)
{
    Open({});
    simulator.StartRecording();
    analyzer.LoadXMLFromPortHandle(handle);
    // An undisturbed load gives the number of producer calls, and then each one fails in turn. A
    // call whose status were ignored would let a round pass without an exception. The assertion
    // keeps the loop from being empty.
    const size_t calls = simulator.CallCount();
    ASSERT_GT(calls, 0U);
    for (size_t n = 1; n <= calls; ++n)
    {
        simulator.FailNthCall(n, GC_ERR_DEVICE_LOST);
        EXPECT_THROW(analyzer.LoadXMLFromPortHandle(handle), CDeviceOfflineError) << n;
    }
}

TEST_F(DescriptionLoading, ANodeMapThatOutlivesItsModuleNoLongerReachesTheProducer)
{
    Load({});
    const NodeMapPtr map = analyzer.GetNodeMap();
    Close();
    // The test still holds the map after the module is closed. Reading must fail before the stale
    // handle reaches the producer, which would otherwise record a misuse.
    EXPECT_THROW(dynamic_cast<GenApi::IValue&>(*map->_GetNode("TLType")).ToString(), CInvalidHandleError);
    EXPECT_THAT(simulator.Misuses(), IsEmpty());
}

TEST_F(DescriptionLoading, AShortTransferIsNoSuccess)
{
    // With a limit of 4, a read of 4 bytes succeeds and one of 5 stops short, although the
    // producer's call itself reports no error.
    Open({.transferLimit = 4});
    CPort port(handle, &lib);
    char bytes[8] = {};
    port.Read(bytes, sim::kDescriptionAddress, 4);
    EXPECT_THAT([&] { port.Read(bytes, sim::kDescriptionAddress, 5); },
                FailsWith<CUnexpectedError>("{The port transferred 4 of 5 bytes}"));

    // The selector takes index 0 once there is an interface.
    bool8_t changed = 0;
    lib.TLUpdateInterfaceList(handle, &changed, uint64_t{kPatienceMs});
    const char zeros[8] = {};
    EXPECT_THAT([&] { port.Write(zeros, sim::FindRegister(sim::Kind::System, "InterfaceSelector").address, 8); },
                FailsWith<CUnexpectedError>("{The port transferred 4 of 8 bytes}"));
}
