// What the POSIX and the Win32 side have in common. Not for use outside this folder.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os::portable
{

/// The pieces between any of the separators, without empty ones.
std::vector<std::string> Split(std::string_view text, std::string_view separators);

/// Reads a file that was opened in binary mode, turning CR LF into LF, and closes it. Nothing for null or a failed
/// read.
std::optional<std::string> ReadTextAndClose(std::FILE* file);

/// A short file name that this module has not given out before. Its creation must still be exclusive.
std::string NextScratchName(unsigned long processId);

} // namespace os::portable
