// check_descriptions DIR: holds every NAME.xml in a folder to the table NAME.tsv beside it, and then writes each of its
// features.
//
// A row has five columns: what the port holds ("hash" or "ones"), a feature, its type, its access mode, and its value
// or "-".
//
// The writes go to a fresh map over the "hash" memory: the minimum, the maximum and a middle value on the increment of
// every writable integer, float, boolean and enumeration, each verified. Over such memory many ranges mean nothing, so
// a write may be refused with a GenICam exception; one that succeeds must read back as the value written.
#include "tests/genapi/Exercise.h"
#include "tests/genapi/MemoryPort.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>

namespace
{
using namespace GenApi;
namespace fs = std::filesystem;

struct Row
{
    std::string memory, feature, type, access, value;
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open " + path.string());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<Row> ReadTable(const fs::path& path)
{
    std::vector<Row> rows;
    std::istringstream table(ReadFile(path));
    for (std::string line; std::getline(table, line);)
    {
        if (line.ends_with('\r'))
            line.pop_back();
        if (line.empty())
            continue;
        Row& row = rows.emplace_back();
        std::istringstream columns(line);
        for (std::string* column : {&row.memory, &row.feature, &row.type, &row.access, &row.value})
            std::getline(columns, *column, '\t');
    }
    return rows;
}

/// A node map does not tell which of its ports are for chunks and events, so this looks at the text.
bool IsDevicePort(const std::string& xml, const std::string& name)
{
    for (size_t start = xml.find("<Port"); start != std::string::npos; start = xml.find("<Port", start + 1))
    {
        const std::string tag = xml.substr(start, xml.find('>', start) - start);
        if (tag.find('"' + name + '"') == std::string::npos && tag.find('\'' + name + '\'') == std::string::npos)
            continue;
        const std::string body = tag.ends_with('/') ? "" : xml.substr(start, xml.find("</Port", start) - start);
        return body.find("ChunkID>") == std::string::npos && body.find("EventID>") == std::string::npos;
    }
    return false;
}

bool IsClose(const std::string& found, const std::string& expected)
{
    const auto parse = [](const std::string& text) {
        double value = std::nan("");
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    const double a = parse(found);
    const double b = parse(expected);
    return a == b || (std::isfinite(a - b) && std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b)));
}

/// Empty where the row holds.
std::string Mismatch(const CNodeMapRef& map, const Row& row)
{
    static const std::map<EInterfaceType, std::string> kTypes = {
        {intfIInteger, "int"},     {intfIFloat, "float"},   {intfIBoolean, "bool"},     {intfIEnumeration, "enum"},
        {intfICommand, "command"}, {intfIString, "string"}, {intfIRegister, "register"}};
    static const char* const kModes[] = {"NI", "NA", "WO", "RO", "RW"};

    INode* const node = map._GetNode(row.feature);
    if (!node)
        return "no such node";
    const auto type = kTypes.find(node->GetPrincipalInterfaceType());
    if (type == kTypes.end() || type->second != row.type)
        return "another type";
    try
    {
        if (const char* const mode = kModes[node->GetAccessMode()]; mode != row.access)
            return mode;
        if (row.value == "-")
            return {};
        const std::string value = dynamic_cast<IValue&>(*node).ToString();
        return value == row.value || (row.type == "float" && IsClose(value, row.value)) ? "" : '"' + value + '"';
    }
    catch (const GenICam::GenericException& failure)
    {
        return failure.what();
    }
}

/// Loads `xml` over memory of that pattern, with every port of the device connected.
std::unique_ptr<CNodeMapRef> MapOver(const std::string& xml, CMemoryPort& port)
{
    auto map = std::make_unique<CNodeMapRef>();
    map->_LoadXMLFromString(xml);
    for (const INode* node : Exercise::NodesOf(*map))
        if (node->GetPrincipalInterfaceType() == intfIPort && IsDevicePort(xml, node->GetName()))
            map->_Connect(&port, node->GetName());
    return map;
}

/// One value that a write check tries on a node, as text for the report, and how to write and compare it.
struct Trial
{
    std::string value;
    std::function<void()> write;
    std::function<std::string()> mismatch; ///< Empty where the node reads back what was written.
};

std::string Text(int64_t value)
{
    return std::to_string(value);
}

std::string Text(bool value)
{
    return value ? "true" : "false";
}

std::string Text(double value)
{
    std::ostringstream text;
    text.precision(17);
    text << value;
    return text.str();
}

/// Each value has to read back as one that `keeps` it.
template <class T, class Set, class Get, class Keeps>
std::vector<Trial> TrialsOf(const std::vector<T>& values, Set set, Get get, Keeps keeps)
{
    std::vector<Trial> trials;
    for (const T value : values)
        trials.push_back({Text(value), [=] { set(value); },
                          [=] {
                              const T found = get();
                              return keeps(value, found) ? "" : Text(found);
                          }});
    return trials;
}

template <class T, class Set, class Get>
std::vector<Trial> ExactTrialsOf(const std::vector<T>& values, Set set, Get get)
{
    return TrialsOf(values, set, get, std::equal_to<T>());
}

std::vector<Trial> IntegerTrials(IInteger& node)
{
    const int64_t min = node.GetMin();
    const int64_t max = node.GetMax();
    const auto increment = static_cast<uint64_t>(std::max<int64_t>(node.GetInc(), 1));
    std::vector<int64_t> values = {min, max};
    if (min < max)
    {
        const uint64_t steps = (static_cast<uint64_t>(max) - static_cast<uint64_t>(min)) / 2 / increment;
        values.push_back(static_cast<int64_t>(static_cast<uint64_t>(min) + steps * increment));
    }
    return ExactTrialsOf(
        values, [&node](int64_t value) { node.SetValue(value); }, [&node] { return node.GetValue(false, true); });
}

std::vector<Trial> FloatTrials(IFloat& node)
{
    const double min = node.GetMin();
    const double max = node.GetMax();
    const double increment = node.HasInc() ? node.GetInc() : 0;
    const auto set = [&node](double value) { node.SetValue(value); };
    const auto get = [&node] { return node.GetValue(false, true); };
    // A float keeps its value to half its increment, and a single-precision register to its own precision.
    const auto keeps = [increment](double written, double found) {
        return std::abs(found - written) <= increment / 2 + std::ldexp(std::abs(written), -23);
    };
    if (!(min < max))
        return TrialsOf<double>({min, max}, set, get, keeps);
    const double middle = min / 2 + max / 2;
    if (increment > 0)
        return TrialsOf<double>({min, max, min + std::floor((middle - min) / increment) * increment}, set, get, keeps);

    // Without an increment, what a float can hold is known only from what it reads: over an integer, the value nearest
    // the middle. That has to lie in the range, and to be written and read back as itself.
    std::vector<Trial> trials = TrialsOf<double>({min, max}, set, get, keeps);
    const auto nearest = std::make_shared<double>();
    trials.push_back({Text(middle),
                      [&node, middle, min, max, nearest] {
                          node.SetValue(middle);
                          *nearest = node.GetValue(false, true);
                          if (!(min <= *nearest && *nearest <= max))
                              throw std::range_error("the middle reads back as " + Text(*nearest));
                          try
                          {
                              node.SetValue(*nearest);
                          }
                          catch (const GenICam::GenericException& failure)
                          {
                              throw std::range_error("the middle reads back as " + Text(*nearest) +
                                                     ", which is refused: " + failure.what());
                          }
                      },
                      [get, keeps, nearest] {
                          const double found = get();
                          return keeps(*nearest, found) ? "" : Text(found);
                      }});
    return trials;
}

std::vector<Trial> BooleanTrials(IBoolean& node)
{
    return ExactTrialsOf<bool>(
        {false, true}, [&node](bool value) { node.SetValue(value); }, [&node] { return node.GetValue(false, true); });
}

std::vector<Trial> EnumerationTrials(IEnumeration& node)
{
    NodeList_t entries;
    node.GetEntries(entries);
    std::vector<int64_t> values;
    for (INode* entry : entries)
        if (IsAvailable(entry->GetAccessMode()))
            values.push_back(dynamic_cast<IEnumEntry&>(*entry).GetValue());
    std::sort(values.begin(), values.end());
    if (values.empty())
        return {};
    return ExactTrialsOf<int64_t>(
        {values.front(), values.back(), values[values.size() / 2]}, [&node](int64_t value) { node.SetIntValue(value); },
        [&node] { return node.GetIntValue(false, true); });
}

std::vector<Trial> TrialsOf(INode& node)
{
    if (auto* const integer = dynamic_cast<IInteger*>(&node))
        return IntegerTrials(*integer);
    if (auto* const real = dynamic_cast<IFloat*>(&node))
        return FloatTrials(*real);
    if (auto* const flag = dynamic_cast<IBoolean*>(&node))
        return BooleanTrials(*flag);
    if (auto* const enumeration = dynamic_cast<IEnumeration*>(&node))
        return EnumerationTrials(*enumeration);
    return {};
}

class CChecker
{
public:
    void CheckFile(const fs::path& path)
    {
        m_file = path.filename().string();
        std::vector<Row> rows;
        size_t held = 0;
        const bool finished = Survives([&] {
            rows = ReadTable(fs::path(path).replace_extension(".tsv"));
            const std::string xml = ReadFile(path);
            CheckMemory(xml, "hash", CMemoryPort::Hash, rows, held);
            CheckMemory(xml, "ones", CMemoryPort::Ones, rows, held);
            CheckWrites(xml);
        });
        m_rows += rows.size();
        m_wrong += std::max<size_t>(rows.size() - held, finished ? 0 : 1);
    }

    bool Conclude() const
    {
        std::cout << m_rows << " rows, " << m_wrong << " wrong\n";
        std::cout << m_writes << " writes, " << m_refused << " refused, " << m_wrongWrites << " wrong\n";
        return m_rows != 0 && m_wrong == 0 && m_writes != m_refused && m_wrongWrites == 0;
    }

private:
    void CheckMemory(const std::string& xml, const std::string& memory, CMemoryPort::Pattern pattern,
                     const std::vector<Row>& rows, size_t& held) const
    {
        CMemoryPort port(pattern);
        const std::unique_ptr<CNodeMapRef> owned = MapOver(xml, port);
        const CNodeMapRef& map = *owned;
        const NodeList_t nodes = Exercise::NodesOf(map);
        for (const Row& row : rows)
        {
            if (row.memory != memory)
                continue;
            if (const std::string found = Mismatch(map, row); found.empty())
                ++held;
            else
                std::cout << m_file << ": " << memory << ' ' << row.feature << ": expected " << row.type << ' '
                          << row.access << ' ' << row.value << ", found " << found << '\n';
        }
        for (INode* node : nodes)
            Exercise::Read(node);
    }

    void CheckWrites(const std::string& xml)
    {
        CMemoryPort port(CMemoryPort::Hash);
        const std::unique_ptr<CNodeMapRef> map = MapOver(xml, port);
        for (INode* node : Exercise::NodesOf(*map))
        {
            std::vector<Trial> trials;
            if (!Attempt(*node, "the range", [&] { trials = TrialsOf(*node); }))
                continue;
            for (const Trial& trial : trials)
                CheckWrite(*node, trial);
        }
    }

    void CheckWrite(INode& node, const Trial& trial)
    {
        bool writable = false;
        if (!Attempt(node, "the access mode", [&] { writable = IsWritable(node.GetAccessMode()); }) || !writable)
            return;
        ++m_writes;
        if (!Attempt(node, trial.value, trial.write))
        {
            ++m_refused;
            return;
        }
        std::string found;
        bool readable = false;
        if (!Attempt(node, "the access mode", [&] { readable = IsReadable(node.GetAccessMode()); }) || !readable)
            return;
        if (!Attempt(node, "reading " + trial.value + " back", [&] { found = trial.mismatch(); }))
            found = "a refusal";
        if (found.empty())
            return;
        ++m_wrongWrites;
        std::cout << m_file << ": hash " << node.GetName() << ": wrote " << trial.value << ", read " << found << '\n';
    }

    /// False where `work` fails with a GenICam exception; anything else is wrong and goes into the report.
    template <class Work>
    bool Attempt(INode& node, const std::string& what, Work work)
    {
        try
        {
            work();
            return true;
        }
        catch (const GenICam::GenericException&)
        {
            return false;
        }
        catch (const std::exception& failure)
        {
            ++m_wrongWrites;
            std::cout << m_file << ": hash " << node.GetName() << ": " << what << " threw " << failure.what() << '\n';
        }
        catch (...)
        {
            ++m_wrongWrites;
            std::cout << m_file << ": hash " << node.GetName() << ": " << what << " threw something unknown\n";
        }
        return false;
    }

    template <class Work>
    bool Survives(Work work) const
    {
        try
        {
            work();
            return true;
        }
        catch (const GenICam::GenericException& failure)
        {
            std::cout << m_file << ": " << failure.what() << '\n';
        }
        catch (const std::exception& failure)
        {
            std::cout << m_file << ": " << failure.what() << '\n';
        }
        return false;
    }

    std::string m_file;
    size_t m_rows = 0;
    size_t m_wrong = 0;
    size_t m_writes = 0;
    size_t m_refused = 0;
    size_t m_wrongWrites = 0;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: check_descriptions DIR\n";
        return 2;
    }

    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(argv[1], error))
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path());
    if (error)
        std::cout << argv[1] << ": " << error.message() << '\n';
    std::sort(files.begin(), files.end());

    CChecker checker;
    for (const fs::path& file : files)
        checker.CheckFile(file);
    return checker.Conclude() ? 0 : 1;
}
