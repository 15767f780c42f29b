// The text form of a bag.
#include "platform/genapi/FeatureBag.h"

#include "platform/genapi/Number.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace GenApi
{
namespace
{
struct Escape
{
    char plain;
    std::string_view written;
};
constexpr Escape kEscapes[] = {{'\n', "\\x0A"}, {'\r', "\\x0D"}, {'\\', "\\x5C"}};

const Escape* LeadingEscape(std::string_view text)
{
    for (const Escape& escape : kEscapes)
        if (text.starts_with(escape.written))
            return &escape;
    return nullptr;
}

std::string Escaped(std::string_view text)
{
    std::string escaped;
    for (; !text.empty(); text.remove_prefix(1))
    {
        std::string_view written = text.substr(0, 1);
        for (const Escape& escape : kEscapes)
            if (text.front() == escape.plain && (escape.plain != '\\' || LeadingEscape(text)))
                written = escape.written;
        escaped += written;
    }
    return escaped;
}

std::string Unescaped(std::string_view text)
{
    std::string plain;
    while (!text.empty())
    {
        const Escape* const escape = LeadingEscape(text);
        plain += escape ? escape->plain : text.front();
        text.remove_prefix(escape ? escape->written.size() : 1);
    }
    return plain;
}
} // namespace

std::ostream& operator<<(std::ostream& out, const CFeatureBag& bag)
{
    out << "# {05D8C294-F295-4dfb-9D01-096BD04049F4}\n"
        << "# GenApi persistence file (version 3.0.0)\n"
        << "# " << Escaped(bag.m_name) << '\n';
    for (const CFeatureBag::Line& line : bag.m_lines)
        out << Escaped(line.name) << '\t' << Escaped(line.value) << '\n';
    return out;
}

std::istream& operator>>(std::istream& in, CFeatureBag& bag)
{
    bag = {};
    for (std::string text; in.good() && in.peek() != std::istream::traits_type::eof() && std::getline(in, text);)
    {
        std::string_view line = text;
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (line.empty() || line.starts_with('#'))
            continue;

        // An editor may have turned the TAB into a blank.
        const size_t gap = line.find(line.find('\t') == std::string_view::npos ? ' ' : '\t');
        const std::string_view value = gap == std::string_view::npos ? "" : line.substr(gap + 1);
        bag.m_lines.push_back({Unescaped(Trimmed(line.substr(0, gap))), Unescaped(value)});
    }
    return in;
}
} // namespace GenApi
