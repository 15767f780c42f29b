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
// Over such memory many ranges mean nothing, so a write may be refused, but only by a node on the value's way: the
// node written and what its pValue, pValueCopy, pValueIndexed, pValueDefault, pCommandValue and pPort lead to. The
// refusal has to name one of them and say that it is not writable, that the value which reached it lies outside its
// range or off its increment, or beyond what it can hold (a 64-bit integer, or a single-precision float register), that
// it reports an error, or that its port is not connected; where it gives numbers, they have to exclude the value. A
// node on the way may also say that a calculation of its own has no result, where a variable over such memory gives a
// shift by thousands of bits or a division by zero; those refusals are listed. A converter or swiss knife has to lie on
// the way (but for the port), one of whose formulas has an operator of the kind that failed, and the numbers given must
// have no result. A write that succeeds has to read back as written where no formula lies on its way, for there the
// node map decides alone; what a formula's register reads back is the device's business, so those that differ, or
// cannot be read back at all, are only listed.
#include "tests/genapi/Exercise.h"
#include "tests/genapi/MemoryPort.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>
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
namespace fs = std::filesystem;

/// 64-bit integers hold -2^63 up to 2^63 - 1.
constexpr double kTwoToThe63 = 0x1p63;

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

/// The elements of a description that declare nodes, found by name in the text, so that the way of a value is known
/// without asking the node map that takes it.
class CDeclarations
{
public:
    explicit CDeclarations(std::string_view xml)
    {
        // Elements that bear a name without declaring a node.
        static const std::set<std::string_view> kNotNodes = {"pVariable", "Constant", "Expression", "EnumEntry"};
        for (size_t start = xml.find('<'); start != std::string_view::npos; start = xml.find('<', start + 1))
        {
            const size_t tagEnd = xml.find('>', start);
            if (tagEnd == std::string_view::npos)
                break;
            const std::string_view tag = xml.substr(start + 1, tagEnd - start - 1);
            const std::string_view kind = tag.substr(0, tag.find_first_of(" \t\r\n/"));
            const std::string_view name = Attribute(tag, "Name");
            if (name.empty() || kNotNodes.contains(kind) || m_nodes.contains(name))
                continue;
            const size_t bodyEnd = tag.ends_with('/') ? tagEnd : xml.find("</" + std::string(kind), tagEnd);
            m_nodes[name] = {kind, xml.substr(tagEnd + 1, std::min(bodyEnd, xml.size()) - tagEnd - 1)};
        }
    }

    /// The node and every node that a value written to it reaches, each with the kind of its declaration.
    std::map<std::string_view, std::string_view> Way(std::string_view name) const
    {
        // A command's value comes from its pCommandValue.
        static const std::vector<std::string_view> kLinks = {"pValue",        "pValueCopy", "pValueIndexed",
                                                             "pValueDefault", "pPort",      "pCommandValue"};
        return Walk(name, kLinks);
    }

    /// Whether the way of a value written to the node passes a formula: a converter or a swiss knife.
    bool HasFormula(std::string_view name) const { return !Computing(name).empty(); }

    /// The formulas of those nodes, their markup undone.
    std::vector<std::string> Formulas(std::string_view name) const
    {
        std::vector<std::string> formulas;
        for (const std::string_view body : Computing(name))
            for (const std::string_view element : {"Formula", "FormulaTo", "FormulaFrom", "Expression"})
                for (const std::string_view text : Contents(body, element))
                    formulas.push_back(Unmarked(text));
        return formulas;
    }

private:
    struct Declaration
    {
        std::string_view kind, body;
    };

    /// The bodies of the nodes on the way, but for its port, that compute.
    std::vector<std::string_view> Computing(std::string_view name) const
    {
        static const std::vector<std::string_view> kLinks = {"pValue", "pValueCopy", "pValueIndexed", "pValueDefault",
                                                             "pCommandValue"};
        static const std::set<std::string_view> kComputing = {"Converter", "IntConverter", "SwissKnife",
                                                              "IntSwissKnife"};
        std::vector<std::string_view> bodies;
        for (const auto& [node, kind] : Walk(name, kLinks))
            if (kComputing.contains(kind))
                bodies.push_back(m_nodes.find(node)->second.body);
        return bodies;
    }

    std::map<std::string_view, std::string_view> Walk(std::string_view name,
                                                      const std::vector<std::string_view>& links) const
    {
        std::map<std::string_view, std::string_view> way;
        std::vector<std::string_view> open = {name};
        while (!open.empty())
        {
            const std::string_view next = open.back();
            open.pop_back();
            const auto found = m_nodes.find(next);
            if (!way.emplace(next, found == m_nodes.end() ? "" : found->second.kind).second || found == m_nodes.end())
                continue;
            for (const std::string_view link : links)
                for (const std::string_view target : Contents(found->second.body, link))
                    open.push_back(Trimmed(target));
        }
        return way;
    }

    /// What each `element` in `body` holds, up to its closing tag.
    static std::vector<std::string_view> Contents(std::string_view body, std::string_view element)
    {
        std::vector<std::string_view> contents;
        const std::string opening = '<' + std::string(element);
        const std::string closing = "</" + std::string(element);
        for (size_t at = body.find(opening); at != std::string_view::npos; at = body.find(opening, at + 1))
        {
            const size_t contentStart = body.find('>', at);
            const std::string_view tag = body.substr(at + 1, contentStart - at - 1);
            if (contentStart == std::string_view::npos || tag.substr(0, tag.find(' ')) != element)
                continue; // A longer tag that begins alike.
            const size_t contentEnd = body.find(closing, contentStart);
            contents.push_back(body.substr(contentStart + 1, contentEnd - contentStart - 1));
        }
        return contents;
    }

    /// A formula's text without CDATA marks and with its entities replaced.
    static std::string Unmarked(std::string_view text)
    {
        static const std::pair<std::string_view, std::string_view> kMarks[] = {
            {"<![CDATA[", ""}, {"]]>", ""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
        std::string plain(text);
        for (const auto& [mark, replacement] : kMarks)
            for (size_t at = plain.find(mark); at != std::string::npos; at = plain.find(mark, at + replacement.size()))
                plain.replace(at, mark.size(), replacement);
        return plain;
    }

    static std::string_view Attribute(std::string_view tag, std::string_view attribute)
    {
        for (const char quote : {'"', '\''})
        {
            const std::string opening = ' ' + std::string(attribute) + '=' + quote;
            if (const size_t start = tag.find(opening); start != std::string_view::npos)
            {
                const size_t value = start + opening.size();
                return tag.substr(value, tag.find(quote, value) - value);
            }
        }
        return {};
    }

    static std::string_view Trimmed(std::string_view text)
    {
        const size_t first = text.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos)
            return {};
        return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    }

    std::map<std::string_view, Declaration, std::less<>> m_nodes;
};

/// The words of `text` that stand for a "#" of `pattern`, where `text` has its form word by word: "#" stands for any
/// one word, "#," for one that ends in a comma (kept without it), and a last "*" for whatever follows.
std::optional<std::vector<std::string_view>> Captures(std::string_view text, std::string_view pattern)
{
    const auto next = [](std::string_view& words) {
        const size_t end = words.find(' ');
        const std::string_view word = words.substr(0, end);
        words = end == std::string_view::npos ? std::string_view() : words.substr(end + 1);
        return word;
    };
    std::vector<std::string_view> captures;
    while (!pattern.empty())
    {
        const std::string_view wanted = next(pattern);
        if (wanted == "*")
            return captures;
        if (text.empty())
            return std::nullopt;
        const std::string_view word = next(text);
        if (wanted == "#" && word.find(',') == std::string_view::npos)
            captures.push_back(word);
        else if (wanted == "#," && word.ends_with(','))
            captures.push_back(word.substr(0, word.size() - 1));
        else if (word != wanted)
            return std::nullopt;
    }
    return text.empty() ? std::optional(captures) : std::nullopt;
}

/// A number as the node map prints it: whole where it reads as a 64-bit integer, and a double otherwise.
struct SNumber
{
    bool whole = true;
    int64_t integer = 0;
    double real = 0;

    double Real() const { return whole ? static_cast<double>(integer) : real; }
};

std::optional<SNumber> NumberIn(std::string_view word)
{
    const char* const end = word.data() + word.size();
    SNumber number;
    if (const auto result = std::from_chars(word.data(), end, number.integer);
        result.ec == std::errc() && result.ptr == end)
        return number;
    number.whole = false;
    const auto result = std::from_chars(word.data(), end, number.real);
    return result.ec == std::errc() && result.ptr == end ? std::optional(number) : std::nullopt;
}

/// The numbers that stand for the "#" of `pattern` in `text`.
std::optional<std::vector<SNumber>> NumbersIn(std::string_view text, std::string_view pattern)
{
    const auto words = Captures(text, pattern);
    if (!words)
        return std::nullopt;
    std::vector<SNumber> numbers;
    for (const std::string_view word : *words)
        if (const auto number = NumberIn(word))
            numbers.push_back(*number);
        else
            return std::nullopt;
    return numbers;
}

/// Exact, where a double cannot hold every integer.
std::partial_ordering Compare(const SNumber& left, const SNumber& right)
{
    if (left.whole == right.whole)
        return left.whole ? left.integer <=> right.integer : left.real <=> right.real;
    if (!left.whole)
        return 0 <=> Compare(right, left);
    if (std::isnan(right.real))
        return std::partial_ordering::unordered;
    if (right.real >= kTwoToThe63)
        return std::partial_ordering::less;
    if (right.real < -kTwoToThe63)
        return std::partial_ordering::greater;
    const double whole = std::trunc(right.real);
    const auto truncated = static_cast<int64_t>(whole);
    return left.integer != truncated ? left.integer <=> truncated : 0.0 <=> right.real - whole;
}

/// Whether `value` lies outside the range from `min` to `max`: below, above, or not a number at all.
bool IsOutside(const SNumber& value, const SNumber& min, const SNumber& max)
{
    return (!value.whole && std::isnan(value.real)) || Compare(value, min) < 0 || Compare(value, max) > 0;
}

/// Whether `value` lies off the steps of `increment` from `min`, either way.
bool IsOffTheSteps(const SNumber& value, const SNumber& min, const SNumber& increment)
{
    if (value.whole && min.whole && increment.whole)
    {
        if (increment.integer <= 1)
            return false;
        const auto from = static_cast<uint64_t>(min.integer);
        const auto to = static_cast<uint64_t>(value.integer);
        const uint64_t distance = value.integer >= min.integer ? to - from : from - to;
        return distance % static_cast<uint64_t>(increment.integer) != 0;
    }
    const double step = increment.Real();
    const double distance = value.Real() - min.Real();
    return step > 0 && std::isfinite(step) && std::isfinite(distance) && std::fmod(distance, step) != 0;
}

/// Whether a 64-bit integer cannot hold `value`: it holds -2^63 to 2^63 - 1.
bool IsBeyondInteger(const SNumber& value)
{
    return !value.whole && !(value.real >= -kTwoToThe63 && value.real < kTwoToThe63);
}

/// Whether a single-precision float cannot hold `value`, which it can where it is infinite.
bool IsBeyondSingle(const SNumber& value)
{
    return std::isfinite(value.Real()) && std::abs(value.Real()) > std::numeric_limits<float>::max();
}

/// What a judge knows of a value's way.
struct SWay
{
    std::map<std::string_view, std::string_view> nodes; ///< Each with the kind of its declaration.
    std::vector<std::string> formulas;                  ///< Of the converters and swiss knives on it.
};

/// How a refusal stands to the rule of a verified write.
enum class ERefusal : uint8_t
{
    Explained,  ///< A node on the way names its access, its range, its increment, its error or its port.
    NoResult,   ///< A formula on the way has no result for the value, as the description says.
    Unexplained ///< Anything else.
};

/// Whether a formula on the way has an operator whose text holds one of `operators`.
bool HasOperator(const SWay& way, std::initializer_list<std::string_view> operators)
{
    return std::any_of(way.formulas.begin(), way.formulas.end(), [&](const std::string& formula) {
        return std::any_of(operators.begin(), operators.end(),
                           [&](std::string_view op) { return formula.find(op) != std::string::npos; });
    });
}

/// A calculation without a result: over memory that holds anything, a variable may give a shift by thousands of bits or
/// a division by zero. It is tied to an operator of that kind in a formula on the way, and to numbers that have none.
ERefusal JudgeCalculation(std::string_view calculation, const SWay& way)
{
    const auto verdict = [](bool hasNoResult) { return hasNoResult ? ERefusal::NoResult : ERefusal::Unexplained; };
    if (Captures(calculation, "Division by zero in a formula"))
        return verdict(HasOperator(way, {"/", "%", "**"}));
    if (const auto count = NumbersIn(calculation, "Shift by # bits in a formula"))
        return verdict(HasOperator(way, {"<<", ">>"}) &&
                       (Compare((*count)[0], {}) < 0 || Compare((*count)[0], {true, 63}) > 0));
    if (const auto value = NumbersIn(calculation, "# does not fit an integer"))
        return verdict(!way.formulas.empty() && IsBeyondInteger((*value)[0]));
    return ERefusal::Unexplained;
}

ERefusal Judge(std::string_view refusal, const SWay& way)
{
    constexpr std::string_view kPrefix = "Node \"";
    const size_t nameEnd = refusal.find("\" ", kPrefix.size());
    if (!refusal.starts_with(kPrefix) || nameEnd == std::string_view::npos)
        return ERefusal::Unexplained;
    const auto node = way.nodes.find(refusal.substr(kPrefix.size(), nameEnd - kPrefix.size()));
    if (node == way.nodes.end())
        return ERefusal::Unexplained;
    const std::string_view reason = refusal.substr(nameEnd + 2);
    if (constexpr std::string_view kNoResult = "has no result: "; reason.starts_with(kNoResult))
        return JudgeCalculation(reason.substr(kNoResult.size()), way);
    const auto verdict = [](bool excludes) { return excludes ? ERefusal::Explained : ERefusal::Unexplained; };

    // Where a node's range or increment, or what it can hold, excludes the value that reached it.
    if (const auto numbers = NumbersIn(reason, "takes values from # to #, not #"))
        return verdict(IsOutside((*numbers)[2], (*numbers)[0], (*numbers)[1]));
    if (const auto numbers = NumbersIn(reason, "takes values in steps of # from #, not #"))
        return verdict(IsOffTheSteps((*numbers)[2], (*numbers)[1], (*numbers)[0]));
    if (const auto numbers = NumbersIn(reason, "cannot hold #"))
        return verdict(node->second == "FloatReg" ? IsBeyondSingle((*numbers)[0]) : IsBeyondInteger((*numbers)[0]));

    // Where its access excludes the value, where it reports the device's error, or where its port is not connected.
    static const std::string_view kReasons[] = {
        "is not writable",        "has no entry *",      "does not offer the entry # at present",
        "has no available entry", "reports the error *", "is not connected",
    };
    return verdict(std::any_of(std::begin(kReasons), std::end(kReasons),
                               [&](std::string_view form) { return Captures(reason, form).has_value(); }));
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
            const SWay way = {declarations.Way(name), declarations.Formulas(name)};
            const bool throughFormula = declarations.HasFormula(name);
            for (const Trial& trial : trials)
                CheckWrite(*node, trial, way, throughFormula);
        }
    }

    void CheckWrite(INode& node, const Trial& trial, const SWay& way, bool throughFormula)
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
