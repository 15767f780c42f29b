#pragma once

#include <string>
#include <string_view>
#include <vector>

/// printf into a string, cut at 1023 characters.
std::string FormatString(const char* format, ...);

/// The pieces between the delimiters, without the empty ones. The delimiter must not be empty.
std::vector<std::string> SplitString(std::string_view text, std::string_view delimiter);

/// Turns a to z into A to Z, whatever the locale.
std::string ToUpper(std::string text);

/// False, with the output unchanged, for an empty text and for one that the ANSI code page cannot convert.
bool AnsiToWide(const std::string& in, std::wstring& out);
