// check_descriptions DIR: holds every NAME.xml in a folder to the table NAME.tsv beside it, and then writes each of its
// features.
//
// A row has five columns: what the port holds ("hash" or "ones"), a feature, its type, its access mode, and its value
// or "-".
//
// The writes go to a fresh map over the "hash" memory, each verified: the minimum, the maximum, a middle value on the
// increment of every writable integer and float, both values of every boolean, every entry of every enumeration, and
// for each of these the value that it reads where that lies in its range; and every command is executed.
//
// Over such memory many ranges mean nothing, so a write may be refused, but only by a node that the write reads or
// writes on its way: the node written, what its value goes to (pValue, pValueCopy, pValueIndexed, pValueDefault,
// pCommandValue, and the ports of registers), what places a register (pAddress, a nested IntSwissKnife, pIndex and its
// pOffset, pLength, pPort), the variables of formulas, what decides access or range, and the error node (pError), and
// so on from each of these. A node that the value goes to may say that it is not writable, that the value which
// reached it lies outside its range or off its increment, or beyond what it can hold (a 64-bit integer, or a
// single-precision float register), that it has no such entry, or that it reports an error; where it gives numbers,
// they have to exclude the value. A register that reads its length (pLength) may also say that the length is one that
// it cannot use. Any node on the way may say why it cannot be read: that it holds a value that is none of its entries
// (which the number has to be), that its port is not connected, or, where the value does not go to it, that it is not
// readable. A node on the way may also say that a calculation of its own has no result, where a variable over such
// memory gives a shift by thousands of bits, a division by zero or a value beyond 64 bits; those refusals are listed.
// For a shift or a division, one of the node's formulas has to have an operator of that kind, and the numbers given
// must have no result. A write that succeeds has to read back as written where no formula lies on the value's way to
// the device, for there the node map decides alone; what a formula's register reads back is the device's business, so
// those that differ, or cannot be read back at all, are only listed.
#include "tests/genapi/Exercise.h"
#include "tests/genapi/MemoryPort.h"
#include "tests/genapi/Refusals.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>

namespace
{
using namespace GenApi;
using namespace Refusals;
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

/// What the node reads before anything is written to it, where that lies in its range, followed by `values`.
template <class T, class Get>
std::vector<T> WithHeld(IValue& node, Get get, T min, T max, std::vector<T> values)
{
    try
    {
        if (IsReadable(node.GetNode()->GetAccessMode()))
            if (const T held = get(); min <= held && held <= max)
                values.insert(values.begin(), held);
    }
    catch (const GenICam::GenericException&) // It may be writable only.
    {
    }
    return values;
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
    const auto get = [&node] { return node.GetValue(false, true); };
    return ExactTrialsOf(
        WithHeld<int64_t>(node, get, min, max, values), [&node](int64_t value) { node.SetValue(value); }, get);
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
    const auto values = [&](std::vector<double> ends) { return WithHeld(node, get, min, max, std::move(ends)); };
    if (!(min < max))
        return TrialsOf<double>(values({min, max}), set, get, keeps);
    const double middle = min / 2 + max / 2;
    if (increment > 0)
        return TrialsOf<double>(values({min, max, min + std::floor((middle - min) / increment) * increment}), set, get,
                                keeps);

    // Without an increment, what a float can hold is known only from what it reads: over an integer, the value nearest
    // the middle. Where that lies in the range, it has to be written and read back as itself. A read that fails after
    // the write is the outcome of reading back, not a refusal of the write.
    std::vector<Trial> trials = TrialsOf<double>(values({min, max}), set, get, keeps);
    struct SNearest
    {
        double value = 0;
        std::exception_ptr unread;
    };
    const auto nearest = std::make_shared<SNearest>();
    const auto inRange = [min, max](double value) { return min <= value && value <= max; };
    trials.push_back({Text(middle),
                      [&node, middle, get, inRange, nearest] {
                          *nearest = {};
                          node.SetValue(middle);
                          try
                          {
                              nearest->value = get();
                          }
                          catch (const GenICam::GenericException&)
                          {
                              nearest->unread = std::current_exception();
                              return;
                          }
                          if (inRange(nearest->value))
                              node.SetValue(nearest->value);
                      },
                      [get, keeps, inRange, nearest] {
                          if (nearest->unread)
                              std::rethrow_exception(nearest->unread);
                          const double found = get();
                          return inRange(nearest->value) && keeps(nearest->value, found) ? "" : Text(found);
                      }});
    return trials;
}

std::vector<Trial> BooleanTrials(IBoolean& node)
{
    const auto get = [&node] { return node.GetValue(false, true); };
    return ExactTrialsOf<bool>(
        WithHeld<bool>(node, get, false, true, {false, true}), [&node](bool value) { node.SetValue(value); }, get);
}

/// Each entry by its name, whatever its access mode, and then the value that the enumeration holds where that is an
/// entry's.
std::vector<Trial> EnumerationTrials(IEnumeration& node)
{
    NodeList_t entries;
    node.GetEntries(entries);
    const auto get = [&node] { return node.GetIntValue(false, true); };
    std::vector<Trial> trials;
    std::set<int64_t> values;
    for (INode* entry : entries)
    {
        auto& enumEntry = dynamic_cast<IEnumEntry&>(*entry);
        const int64_t value = enumEntry.GetValue();
        values.insert(value);
        trials.push_back({enumEntry.GetSymbolic(), [&node, name = enumEntry.GetSymbolic()] { node.FromString(name); },
                          [get, value] {
                              const int64_t found = get();
                              return found == value ? "" : Text(found);
                          }});
    }
    const std::vector<int64_t> held =
        WithHeld<int64_t>(node, get, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), {});
    if (!held.empty() && values.contains(held.front()))
    {
        std::vector<Trial> back = ExactTrialsOf(
            held, [&node](int64_t value) { node.SetIntValue(value); }, get);
        trials.insert(trials.begin(), back.begin(), back.end());
    }
    return trials;
}

std::vector<Trial> CommandTrials(ICommand& node)
{
    return {{"Execute", [&node] { node.Execute(); }, [] { return std::string(); }}};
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
    if (auto* const command = dynamic_cast<ICommand*>(&node))
        return CommandTrials(*command);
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
        std::cout << m_writes << " writes, " << m_refused << " refused (" << m_noResult << " by a formula that has no "
                  << "result, " << m_unexplained << " without a reason), " << m_listed
                  << " read back otherwise through a formula, " << m_wrongWrites << " wrong\n";
        return m_rows != 0 && m_wrong == 0 && m_writes != m_refused && m_unexplained == 0 && m_wrongWrites == 0;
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
        const CDeclarations declarations(xml);
        for (INode* node : Exercise::NodesOf(*map))
        {
            std::vector<Trial> trials;
            if (!Attempt(*node, "the range", [&] { trials = TrialsOf(*node); }))
                continue;
            const std::string name = node->GetName();
            const Way way = declarations.WayOf(name);
            const bool throughFormula = declarations.HasFormula(name);
            for (const Trial& trial : trials)
                CheckWrite(*node, trial, way, throughFormula);
        }
    }

    void CheckWrite(INode& node, const Trial& trial, const Way& way, bool throughFormula)
    {
        bool writable = false;
        if (!Attempt(node, "the access mode", [&] { writable = IsWritable(node.GetAccessMode()); }) || !writable)
            return;
        ++m_writes;
        std::optional<std::string> refusal;
        if (!Attempt(node, trial.value, trial.write, &refusal))
        {
            if (!refusal)
                return; // What is no GenICam exception has been reported.
            ++m_refused;
            const ERefusal judged = Judge(*refusal, way);
            if (judged == ERefusal::Explained)
                return;
            ++(judged == ERefusal::NoResult ? m_noResult : m_unexplained);
            std::cout << m_file << ": hash " << node.GetName() << ": writing " << trial.value << " was refused "
                      << (judged == ERefusal::NoResult ? "by a formula" : "without a reason") << ": " << *refusal
                      << '\n';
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
        ++(throughFormula ? m_listed : m_wrongWrites);
        std::cout << m_file << ": hash " << node.GetName() << ": wrote " << trial.value << ", read " << found
                  << (throughFormula ? " through a formula" : "") << '\n';
    }

    /// False where `work` fails with a GenICam exception, whose text goes to `refusal`; anything else is wrong and goes
    /// into the report.
    template <class Work>
    bool Attempt(INode& node, const std::string& what, Work work, std::optional<std::string>* refusal = nullptr)
    {
        try
        {
            work();
            return true;
        }
        catch (const GenICam::GenericException& failure)
        {
            if (refusal)
                *refusal = failure.what();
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
    size_t m_noResult = 0;
    size_t m_unexplained = 0;
    size_t m_listed = 0;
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
