// What a description costs to load and to keep, and what a feature costs to read.
#include "bench/Figures.h"
#include "platform/genapi/GenApi.h"
#include "tests/genapi/MemoryPort.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <mutex>
#include <thread>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace
{
/// Ten nodes in the mix of real cameras, and with as much prose. '@' stands for the number of the block.
constexpr std::string_view kBlock = R"(
  <Integer Name="SensorSetting@" NameSpace="Custom">
    <ToolTip>Sets one of the values that govern how the sensor is read out, in the units of the sensor.</ToolTip>
    <Description>Sets one of the values that govern how the sensor is read out, in the units of the sensor. The range depends on the present mode, and the value cannot be changed while images are being acquired.</Description>
    <DisplayName>Sensor Setting @</DisplayName>
    <Visibility>Expert</Visibility>
    <pIsImplemented>SensorSetting@Inquiry</pIsImplemented>
    <pIsLocked>TLParamsLocked</pIsLocked>
    <Streamable>Yes</Streamable>
    <pValue>SensorSetting@Register</pValue>
    <Min>0</Min>
    <pMax>SensorSetting@Maximum</pMax>
    <Representation>Linear</Representation>
  </Integer>
  <IntReg Name="SensorSetting@Register">
    <Address>0x@00</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>Device</pPort>
    <pInvalidator>SensorMode@Register</pInvalidator>
    <Sign>Unsigned</Sign>
    <Endianess>BigEndian</Endianess>
  </IntReg>
  <MaskedIntReg Name="SensorSetting@Inquiry">
    <Address>0x@04</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>Device</pPort>
    <Bit>0</Bit>
    <Sign>Unsigned</Sign>
    <Endianess>BigEndian</Endianess>
  </MaskedIntReg>
  <IntSwissKnife Name="SensorSetting@Maximum">
    <pVariable Name="MODE">SensorMode@Register</pVariable>
    <Formula>(MODE = 0) ? 4095 : (1 &lt;&lt; MODE) - 1</Formula>
  </IntSwissKnife>
  <Float Name="SensorSetting@Abs" NameSpace="Custom">
    <ToolTip>Sets one of the values that govern how the sensor is read out, in microseconds.</ToolTip>
    <Description>Sets one of the values that govern how the sensor is read out, in microseconds. The device rounds it to the nearest value that the sensor can realise in the present mode.</Description>
    <DisplayName>Sensor Setting @ (Abs)</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>SensorSetting@Converter</pValue>
    <Unit>us</Unit>
  </Float>
  <Converter Name="SensorSetting@Converter">
    <FormulaTo>FROM / 2.5</FormulaTo>
    <FormulaFrom>TO * 2.5</FormulaFrom>
    <pValue>SensorSetting@</pValue>
    <Slope>Increasing</Slope>
  </Converter>
  <Enumeration Name="SensorMode@" NameSpace="Custom">
    <ToolTip>Chooses whether the sensor is read out for speed or for the least noise.</ToolTip>
    <Description>Chooses whether the sensor is read out for speed or for the least noise. This changes the range of the settings that belong to the mode.</Description>
    <DisplayName>Sensor Mode @</DisplayName>
    <EnumEntry Name="Fast" NameSpace="Custom">
      <ToolTip>The sensor is read out as fast as it can be.</ToolTip>
      <Value>0</Value>
    </EnumEntry>
    <EnumEntry Name="Quiet" NameSpace="Custom">
      <ToolTip>The sensor is read out with the least noise.</ToolTip>
      <pIsAvailable>SensorSetting@Inquiry</pIsAvailable>
      <Value>1</Value>
    </EnumEntry>
    <pValue>SensorMode@Register</pValue>
  </Enumeration>
  <IntReg Name="SensorMode@Register">
    <Address>0x@08</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>Device</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>BigEndian</Endianess>
  </IntReg>)";

// Each block has ten nodes, counting the two enumeration entries.
constexpr int kBlocks = 300; // 3,000 nodes in about 1 MB.

// The port and the lock come once in front because every block refers to them; all other
// references stay within a block. The number also forms the addresses: block 7 has its registers
// at 0x700, 0x704 and 0x708, and block 12 starts at 0x1200, so no two blocks overlap.
std::string Description(int blocks)
{
    std::string xml = R"(<RegisterDescription><Port Name="Device"/>)"
                      R"(<Integer Name="TLParamsLocked"><Value>0</Value></Integer>)";
    for (int block = 0; block < blocks; ++block)
        for (const char c : kBlock)
            xml += c == '@' ? std::to_string(block) : std::string(1, c);
    return xml + "</RegisterDescription>";
}

// The reference for loading a description: parsing alone, without building nodes. The document is
// created and destroyed in each iteration, so both count. load_buffer parses a copy, which leaves
// the text intact for the next iteration.
void ParseXml(benchmark::State& state)
{
    const std::string xml = Description(kBlocks);
    for ([[maybe_unused]] auto _ : state)
    {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(xml.data(), xml.size()));
    }
}

/// Each iteration loads the same amount of XML, in `pieces` descriptions.
void LoadDescriptions(benchmark::State& state, int blocks, int pieces)
{
    // The blocks should divide evenly by the pieces, or less XML is loaded than the name says.
    // Here 1200 blocks in 4 pieces give 300 each, parsed from the same text into a fresh node map
    // every time.
    const std::string xml = Description(blocks / pieces);
    for ([[maybe_unused]] auto _ : state)
        for (int piece = 0; piece < pieces; ++piece)
            GenApi::CNodeMapRef()._LoadXMLFromString(xml);
}

#ifdef __GLIBC__
void KeepNodeMap(benchmark::State& state)
{
    // glibc counts large blocks that it maps directly apart from those in its arenas, so the
    // memory in use is the sum of both fields.
    const auto heapInUse = [] { return static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd); };
    const std::string xml = Description(kBlocks);
    for ([[maybe_unused]] auto _ : state)
    {
        // Read after the XML text was built, so that the text itself is not counted as memory of
        // the node map.
        const double before = heapInUse();
        GenApi::CNodeMapRef map;
        map._LoadXMLFromString(xml);
        // Measured while the map is still alive. Every iteration overwrites the counter, so the
        // last one is reported.
        state.counters["perXmlByte"] = (heapInUse() - before) / static_cast<double>(xml.size());
    }
}
// Registered only with glibc, whose mallinfo2 it needs. Elsewhere the figure stays in the table as
// not measured.
BENCHMARK(KeepNodeMap);
#endif

/// The C library skips atomic instructions in a process that has never had a second thread.
void BecomeThreaded()
{
    // A thread that ends at once is enough, as only its having existed matters.
    std::thread([] {}).join();
}

void LockRecursiveMutex(benchmark::State& state)
{
    // ReadCachedInteger does the same, so that both sides of their ratio are measured under the
    // same conditions.
    BecomeThreaded();
    std::recursive_mutex mutex;
    for ([[maybe_unused]] auto _ : state)
    {
        // Locks and unlocks once per iteration, with no other thread competing for the mutex.
        const std::lock_guard lock(mutex);
        benchmark::ClobberMemory();
    }
}

void ReadCachedInteger(benchmark::State& state)
{
    BecomeThreaded();
    // Declared before the map, so the port is destroyed after the map that is connected to it.
    CMemoryPort port;
    GenApi::CNodeMapRef map;
    map._LoadXMLFromString(Description(kBlocks));
    map._Connect(&port, "Device");
    // The cast to a reference throws if the node does not offer IInteger, so a wrong kind of node
    // cannot be measured by mistake.
    auto& integer = dynamic_cast<GenApi::IInteger&>(*map._GetNode("SensorSetting7Register"));
    // The first read happens before anything is counted or timed, so that fetching the value
    // through the port is not charged to the cached reads.
    integer.GetValue();

    // Counts the allocations of exactly one read, outside the timed loop. The counter belongs to
    // this thread, so other threads do not disturb it.
    const uint64_t before = AllocationsOfThisThread();
    integer.GetValue();
    const uint64_t allocations = AllocationsOfThisThread() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(integer.GetValue());
}

BENCHMARK(ParseXml);
// The second argument becomes part of the name, as in LoadDescriptions/1MB, by which the figures
// below find it.
BENCHMARK_CAPTURE(LoadDescriptions, 1MB, kBlocks, 1);
// One description of 1200 blocks against four of 300 in the next line: about the same amount of
// XML, so the ratio shows how the cost grows with the size of a single description.
BENCHMARK_CAPTURE(LoadDescriptions, 4MB, 4 * kBlocks, 1);
BENCHMARK_CAPTURE(LoadDescriptions, 4x1MB, 4 * kBlocks, 4);
BENCHMARK(LockRecursiveMutex);
BENCHMARK(ReadCachedInteger);

// AddFigure returns true, so the chain reaches every call. For four times the size, linear loading
// costs 4 against 4 * 1, a ratio of 1, and quadratic loading 16 against 4, a ratio of 4; the limit
// of 2 lies between. The figures without a reference compare a counter directly with its target:
// at most 3 bytes of heap per byte of XML, and no allocation at all in a cached read.
[[maybe_unused]] const bool kFigures =
    AddFigure({"Loading a description of 1 MB / parsing its XML", "LoadDescriptions/1MB", "ParseXml", 4}) &&
    AddFigure({"Loading a description of 4 MB / four of 1 MB (1 is linear, 4 quadratic)", "LoadDescriptions/4MB",
               "LoadDescriptions/4x1MB", 2}) &&
    AddFigure({"Memory of a node map / size of its XML", "KeepNodeMap", "", 3, "perXmlByte"}) &&
    AddFigure({"Reading a cached integer / locking and unlocking a recursive mutex", "ReadCachedInteger",
               "LockRecursiveMutex", 5}) &&
    AddFigure({"Allocations in reading a cached integer", "ReadCachedInteger", "", 0, "allocations"});
} // namespace
