#include "tests/genapi/Refusals.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>
#include <initializer_list>
#include <limits>
#include <optional>
#include <set>

namespace Refusals
{
namespace
{
/// 64-bit integers hold -2^63 up to 2^63 - 1.
constexpr double kTwoToThe63 = 0x1p63;

/// The links that a write follows, with a nested IntSwissKnife among them: it is a link to the node that it declares.
const std::vector<std::string_view> kWayLinks = {
    "pValue",       "pValueCopy",    "pValueIndexed", "pValueDefault", "pCommandValue", "pAddress",
    "pIndex",       "IntSwissKnife", "pLength",       "pPort",         "pVariable",     "pIsImplemented",
    "pIsAvailable", "pIsLocked",     "pMin",          "pMax",          "pInc",          "pError"};

/// The links along which the value itself goes, but for the port.
const std::vector<std::string_view> kValueLinks = {"pValue", "pValueCopy", "pValueIndexed", "pValueDefault",
                                                   "pCommandValue"};
/// The same with the port, where a register's value goes.
const std::vector<std::string_view> kWrittenLinks = {"pValue",        "pValueCopy",    "pValueIndexed",
                                                     "pValueDefault", "pCommandValue", "pPort"};

/// The nodes that calculate with formulas.
const std::set<std::string_view> kComputing = {"Converter", "IntConverter", "SwissKnife", "IntSwissKnife"};

std::string_view Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string_view Attribute(std::string_view tag, std::string_view attribute)
{
    for (const char quote : {'"', '\''})
    {
        const std::string opening = ' ' + std::string(attribute) + '=' + quote;
        if (const size_t start = tag.find(opening); start != std::string_view::npos)
        {
            const size_t value = start + opening.size();
            return Trimmed(tag.substr(value, tag.find(quote, value) - value));
        }
    }
    return {};
}

/// One element of a body: what its opening tag holds and what it holds up to its closing tag.
struct SElement
{
    std::string_view tag, content;
};

/// Each `element` in `body`.
std::vector<SElement> Elements(std::string_view body, std::string_view element)
{
    std::vector<SElement> elements;
    const std::string opening = '<' + std::string(element);
    const std::string closing = "</" + std::string(element);
    for (size_t at = body.find(opening); at != std::string_view::npos; at = body.find(opening, at + 1))
    {
        const size_t contentStart = body.find('>', at);
        const std::string_view tag = body.substr(at + 1, contentStart - at - 1);
        if (contentStart == std::string_view::npos || tag.substr(0, tag.find_first_of(" \t\r\n")) != element)
            continue; // A longer tag that begins alike.
        const size_t contentEnd = body.find(closing, contentStart);
        elements.push_back({tag, body.substr(contentStart + 1, contentEnd - contentStart - 1)});
    }
    return elements;
}

/// A formula's text without CDATA marks and with its entities replaced.
std::string Unmarked(std::string_view text)
{
    static const std::pair<std::string_view, std::string_view> kMarks[] = {
        {"<![CDATA[", ""}, {"]]>", ""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    std::string plain(text);
    for (const auto& [mark, replacement] : kMarks)
        for (size_t at = plain.find(mark); at != std::string::npos; at = plain.find(mark, at + replacement.size()))
            plain.replace(at, mark.size(), replacement);
    return plain;
}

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

/// An entry's value as a description gives it, in decimal or in hexadecimal.
std::optional<int64_t> WholeIn(std::string_view text)
{
    text = Trimmed(text);
    const bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X"))
    {
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t magnitude = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
}

/// Whether one of the node's entries has the value.
bool IsEntryOf(const SReached& node, const SNumber& value)
{
    return std::any_of(node.bodies.begin(), node.bodies.end(), [&](std::string_view body) {
        const auto elements = Elements(body, "EnumEntry");
        return std::any_of(elements.begin(), elements.end(), [&](const SElement& entry) {
            const auto given = Elements(entry.content, "Value");
            return std::any_of(given.begin(), given.end(), [&](const SElement& number) {
                const auto whole = WholeIn(number.content);
                return whole && Compare(value, {true, *whole}) == 0;
            });
        });
    });
}

/// Whether a formula of the node has an operator whose text holds one of `operators`.
bool HasOperator(const SReached& node, std::initializer_list<std::string_view> operators)
{
    if (!kComputing.contains(node.kind))
        return false;
    for (const std::string_view body : node.bodies)
        for (const std::string_view element : {"Formula", "FormulaTo", "FormulaFrom", "Expression"})
            for (const SElement& formula : Elements(body, element))
                if (const std::string text = Unmarked(formula.content);
                    std::any_of(operators.begin(), operators.end(),
                                [&](std::string_view op) { return text.find(op) != std::string::npos; }))
                    return true;
    return false;
}

/// A calculation of the node's own that has no result: over memory that holds anything, a variable may give a shift by
/// thousands of bits, a division by zero or a value beyond 64 bits. For a shift or a division, a formula of the node
/// has to have an operator of that kind; a value beyond 64 bits may also come from a node that takes a whole number
/// of a float. The numbers given have to have no result.
ERefusal JudgeCalculation(std::string_view calculation, const SReached& node)
{
    const auto verdict = [](bool hasNoResult) { return hasNoResult ? ERefusal::NoResult : ERefusal::Unexplained; };
    if (Captures(calculation, "Division by zero in a formula"))
        return verdict(HasOperator(node, {"/", "%", "**"}));
    if (const auto count = NumbersIn(calculation, "Shift by # bits in a formula"))
        return verdict(HasOperator(node, {"<<", ">>"}) &&
                       (Compare((*count)[0], {}) < 0 || Compare((*count)[0], {true, 63}) > 0));
    if (const auto value = NumbersIn(calculation, "# does not fit an integer"))
        return verdict(IsBeyondInteger((*value)[0]));
    return ERefusal::Unexplained;
}

/// Whether a node that the write reads, such as its error node, says why it cannot be read: it holds a value that is
/// none of its entries, its port is not connected, or, where the value does not go to it, it is not readable now.
bool CannotBeRead(std::string_view reason, const SReached& node)
{
    if (const auto held = NumbersIn(reason, "holds #, which is none of its entries"))
        return node.kind == "Enumeration" && !IsEntryOf(node, (*held)[0]);
    return Captures(reason, "is not connected") || (!node.isWritten && Captures(reason, "is not readable"));
}
} // namespace

CDeclarations::CDeclarations(std::string_view xml)
{
    // Elements that bear a name without declaring a node.
    static const std::set<std::string_view> kNotNodes = {"pVariable", "Constant", "Expression", "EnumEntry"};
    const auto bodyOf = [&](std::string_view tag, std::string_view kind, size_t tagEnd) {
        const size_t bodyEnd = tag.ends_with('/') ? tagEnd : xml.find("</" + std::string(kind), tagEnd);
        return xml.substr(tagEnd + 1, std::min(bodyEnd, xml.size()) - tagEnd - 1);
    };
    std::string_view structure; // The own elements of the last StructReg, which its entries share.
    size_t structureEnd = 0;
    for (size_t start = xml.find('<'); start != std::string_view::npos; start = xml.find('<', start + 1))
    {
        const size_t tagEnd = xml.find('>', start);
        if (tagEnd == std::string_view::npos)
            break;
        const std::string_view tag = xml.substr(start + 1, tagEnd - start - 1);
        const std::string_view kind = tag.substr(0, tag.find_first_of(" \t\r\n/"));
        if (kind == "StructReg")
        {
            const std::string_view whole = bodyOf(tag, kind, tagEnd);
            structureEnd = tagEnd + 1 + whole.size();
            structure = whole.substr(0, whole.find("<StructEntry"));
        }
        const std::string_view name = Attribute(tag, "Name");
        if (name.empty() || kNotNodes.contains(kind))
            continue;

        // A name that is declared again, as that of a node nested in another node, stands for each declaration.
        Declaration& declaration = m_nodes.try_emplace(name, Declaration{kind, {}, {}}).first->second;
        const std::string_view own = bodyOf(tag, kind, tagEnd);
        declaration.bodies.push_back(own);
        const bool isShared = kind == "StructEntry" && start < structureEnd;
        for (const std::string_view body : {own, isShared ? structure : std::string_view()})
            for (const std::string_view element : kWayLinks)
                for (const SElement& link : Elements(body, element))
                {
                    declaration.links.push_back(
                        {element, element == "IntSwissKnife" ? Attribute(link.tag, "Name") : Trimmed(link.content)});
                    if (const std::string_view offset = Attribute(link.tag, "pOffset"); !offset.empty())
                        declaration.links.push_back({element, offset});
                }
    }
}

Way CDeclarations::WayOf(std::string_view name) const
{
    Way way = Walk(name, kWayLinks);
    for (const auto& [written, ignored] : Walk(name, kWrittenLinks))
        way.at(written).isWritten = true;
    return way;
}

bool CDeclarations::HasFormula(std::string_view name) const
{
    const Way way = Walk(name, kValueLinks);
    return std::any_of(way.begin(), way.end(), [](const auto& node) { return kComputing.contains(node.second.kind); });
}

Way CDeclarations::Walk(std::string_view name, const std::vector<std::string_view>& elements) const
{
    Way way;
    std::vector<std::string_view> open = {name};
    while (!open.empty())
    {
        const std::string_view next = open.back();
        open.pop_back();
        const auto found = m_nodes.find(next);
        const auto [reached, isNew] = way.try_emplace(next);
        if (!isNew || found == m_nodes.end())
            continue;
        reached->second.kind = found->second.kind;
        reached->second.bodies = found->second.bodies;
        for (const Link& link : found->second.links)
            if (std::find(elements.begin(), elements.end(), link.element) != elements.end())
                open.push_back(link.target);
    }
    return way;
}

ERefusal Judge(std::string_view refusal, const Way& way)
{
    constexpr std::string_view kPrefix = "Node \"";
    const size_t nameEnd = refusal.find("\" ", kPrefix.size());
    if (!refusal.starts_with(kPrefix) || nameEnd == std::string_view::npos)
        return ERefusal::Unexplained;
    const auto found = way.find(refusal.substr(kPrefix.size(), nameEnd - kPrefix.size()));
    if (found == way.end())
        return ERefusal::Unexplained;
    const SReached& node = found->second;
    const std::string_view reason = refusal.substr(nameEnd + 2);
    if (constexpr std::string_view kNoResult = "has no result: "; reason.starts_with(kNoResult))
        return JudgeCalculation(reason.substr(kNoResult.size()), node);

    const auto verdict = [](bool excludes) { return excludes ? ERefusal::Explained : ERefusal::Unexplained; };
    if (CannotBeRead(reason, node))
        return ERefusal::Explained;
    // What remains is refused by a node for the value that reaches it.
    if (!node.isWritten)
        return ERefusal::Unexplained;

    // A register whose length is read from such memory may be given one that it cannot use.
    static const std::string_view kLengthReasons[] = {"has the absurd length #", "cannot hold a number in # bytes",
                                                      "cannot hold a float in # bits",
                                                      "names a bit outside its register"};
    const bool lengthIsRead = std::any_of(node.bodies.begin(), node.bodies.end(),
                                          [](std::string_view body) { return !Elements(body, "pLength").empty(); });
    if (lengthIsRead && std::any_of(std::begin(kLengthReasons), std::end(kLengthReasons),
                                    [&](std::string_view form) { return Captures(reason, form).has_value(); }))
        return ERefusal::Explained;

    // Where a node's range or increment, or what it can hold, excludes the value that reached it.
    if (const auto numbers = NumbersIn(reason, "takes values from # to #, not #"))
        return verdict(IsOutside((*numbers)[2], (*numbers)[0], (*numbers)[1]));
    if (const auto numbers = NumbersIn(reason, "takes values in steps of # from #, not #"))
        return verdict(IsOffTheSteps((*numbers)[2], (*numbers)[1], (*numbers)[0]));
    if (const auto numbers = NumbersIn(reason, "cannot hold #"))
        return verdict(node.kind == "FloatReg" ? IsBeyondSingle((*numbers)[0]) : IsBeyondInteger((*numbers)[0]));

    // Where its access excludes the value, or where it reports the device's error.
    static const std::string_view kReasons[] = {
        "is not writable",        "has no entry *",      "does not offer the entry # at present",
        "has no available entry", "reports the error *",
    };
    return verdict(std::any_of(std::begin(kReasons), std::end(kReasons),
                               [&](std::string_view form) { return Captures(reason, form).has_value(); }));
}
} // namespace Refusals
