#include "platform/os/Portable.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace os::portable
{

std::vector<std::string> Split(std::string_view text, std::string_view separators)
{
    std::vector<std::string> pieces;
    for (size_t begin = 0; begin < text.size();)
    {
        const size_t end = std::min(text.find_first_of(separators, begin), text.size());
        if (end > begin)
            pieces.emplace_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return pieces;
}

std::optional<std::string> ReadTextAndClose(std::FILE* file)
{
    if (!file)
        return std::nullopt;
    const auto closeFile = [](std::FILE* opened) { std::fclose(opened); };
    const std::unique_ptr<std::FILE, decltype(closeFile)> owner(file, closeFile);

    std::string text;
    int previous = EOF;
    for (int current = std::getc(file); current != EOF; current = std::getc(file))
    {
        if (previous == '\r' && current == '\n')
            text.pop_back();
        text.push_back(static_cast<char>(current));
        previous = current;
    }
    if (std::ferror(file))
        return std::nullopt;
    return text;
}

std::string NextScratchName(unsigned long processId)
{
    static std::atomic<unsigned> count;
    return ".quovar-" + std::to_string(processId) + "-" + std::to_string(++count) + ".tmp";
}

} // namespace os::portable
