// The input is a configuration file for a small device of the model "Cam 1".
#include "TLClass/TLClassFeature/FeatureFile.h"
#include "tests/fuzz/Require.h"
#include "tests/genapi/MemoryPort.h"

#include <sstream>

namespace
{

// The two maxima depend on each other's feature: with OffsetX at 8 the maximum of Width is 64 - 8
// = 56, so whether a value fits depends on what was set before it. GainReg holds one gain per
// selector entry: Red at 0x10, Blue at 0x10 + 1 * 4 = 0x14.
constexpr const char* kRemote = R"(
<String Name="DeviceModelName"><ImposedAccessMode>RO</ImposedAccessMode><Value>Cam 1</Value></String>
<StringReg Name="UserID"><Streamable>Yes</Streamable>
  <Address>0x40</Address><Length>16</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></StringReg>
<Integer Name="Width"><Streamable>Yes</Streamable><Value>8</Value><Min>8</Min><pMax>MaxWidth</pMax><Inc>8</Inc></Integer>
<Integer Name="OffsetX"><Streamable>Yes</Streamable><Value>0</Value><Min>0</Min><pMax>MaxOffset</pMax></Integer>
<IntSwissKnife Name="MaxWidth"><pVariable Name="X">OffsetX</pVariable><Formula>64-X</Formula></IntSwissKnife>
<IntSwissKnife Name="MaxOffset"><pVariable Name="W">Width</pVariable><Formula>64-W</Formula></IntSwissKnife>
<Enumeration Name="GainSelector"><Streamable>Yes</Streamable>
  <EnumEntry Name="Red"><Value>0</Value></EnumEntry><EnumEntry Name="Blue"><Value>1</Value></EnumEntry>
  <Value>0</Value><pSelected>Gain</pSelected></Enumeration>
<Float Name="Gain"><Streamable>Yes</Streamable><pValue>GainReg</pValue><Min>0</Min><Max>23.9</Max></Float>
<FloatReg Name="GainReg"><Address>0x10</Address><pIndex Offset="4">GainSelector</pIndex>
  <Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></FloatReg>
<Command Name="Save"><pValue>SaveReg</pValue><CommandValue>1</CommandValue></Command>
<IntReg Name="SaveReg"><Address>0</Address><Length>4</Length><AccessMode>WO</AccessMode><pPort>Device</pPort></IntReg>)";

constexpr const char* kLocal = R"(
<Boolean Name="Resend"><Streamable>Yes</Streamable><pValue>ResendBit</pValue></Boolean>
<MaskedIntReg Name="ResendBit">
  <Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Bit>3</Bit></MaskedIntReg>
<Register Name="Key"><Streamable>Yes</Streamable>
  <Address>8</Address><Length>3</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></Register>)";

constexpr const char* kStream = R"(
<IntReg Name="Timeout"><Streamable>Yes</Streamable>
  <Address>0</Address><Length>2</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Signed</Sign></IntReg>)";

struct Module
{
    explicit Module(const std::string& nodes)
    {
        map->_LoadXMLFromString(R"(<RegisterDescription><Port Name="Device"/>)" + nodes + "</RegisterDescription>");
        map->_Connect(&port, "Device");
    }

    // Declared before the map, which is given its address, so that it is built first and destroyed
    // last. For the same reason a Module must stay where it is: the map of a copy would still be
    // connected to the port of the original.
    CMemoryPort port;
    NodeMapPtr map = std::make_shared<GenApi::CNodeMapRef>();
};

struct Device
{
    std::vector<std::string> Import(const std::string& text) const
    {
        std::istringstream in(text);
        return file.__ReadFeatureFile(in);
    }

    std::string Export() const
    {
        std::ostringstream out;
        file.__WriteFeatureFile(out);
        return out.str();
    }

    Module remote{kRemote};
    Module local{kLocal};
    Module stream{kStream};
    // Has to come after the three modules, because members are initialised in the order of their
    // declaration and this one takes their maps.
    CFeatureFile file{remote.map, local.map, stream.map};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(data, data + size);
    Device device;
    try
    {
        // The returned list is not looked at here: the checks below start from whatever state an
        // accepted file leaves.
        device.Import(input);
    }
    catch (const std::runtime_error&)
    {
        // Counts the writes that reached the three ports. Width, OffsetX and GainSelector keep
        // their values in the node map, so a change to one of these would not show here.
        Require(device.remote.port.writes + device.local.port.writes + device.stream.port.writes == 0,
                "a refused file changes nothing");
        return 0;
    }

    // Writing the register itself gets round the range of Gain, and an import rightly refuses such a value.
    if (input.find("GainReg") != std::string::npos)
        return 0;

    // The twin starts from the defaults, so its own export can match only if this text carried
    // over every exported value that differs from them.
    const std::string exported = device.Export();
    Device twin;
    Require(twin.Import(exported).empty(), "whatever state a file leaves can be exported and imported");
    Require(twin.Export() == exported, "an import gives back every value");
    return 0;
}
