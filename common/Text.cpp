#include "common/Text.h"

#include "platform/os/Os.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

std::string FormatString(const char* format, ...)
{
    char buffer[1024] = {};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

std::vector<std::string> SplitString(std::string_view text, std::string_view delimiter)
{
    std::vector<std::string> pieces;
    for (size_t start = 0; start < text.size();)
    {
        const size_t end = std::min(text.find(delimiter, start), text.size());
        if (end > start)
            pieces.emplace_back(text.substr(start, end - start));
        start = end + delimiter.size();
    }
    return pieces;
}

std::string ToUpper(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool AnsiToWide(const std::string& in, std::wstring& out)
{
    auto wide = in.empty() ? std::nullopt : os::AnsiToWide(in);
    if (wide)
        out = std::move(*wide);
    return wide.has_value();
}
