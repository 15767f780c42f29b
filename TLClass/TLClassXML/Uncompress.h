// Unpacks descriptions. They come from devices on the network, so every length in them is checked before use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// No description is larger, packed or unpacked.
constexpr size_t kMaxDescriptionSize = size_t{64} << 20;

/// False only when an exception ended the attempt. Data that merely cannot be unpacked comes out as it went in.
bool UncompressXMLData(const std::vector<char>& in, std::vector<char>& out);

/// Replaces a ZIP archive by its first entry, and zlib data by its text. Anything else stays as it is, and a line on
/// standard output says so.
void UncompressString(std::string& data);

/// Inflates the entry whose header opens the archive. `out` may be the archive itself, and is kept on failure.
bool UnzipFirstEntry(const std::string& archive, std::string& out);
