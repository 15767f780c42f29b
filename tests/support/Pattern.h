// A regular expression that reads the same on every system: GoogleTest's own takes POSIX syntax on POSIX, and on
// Windows a far smaller one without brackets, braces or groups.
#pragma once

#include <gmock/gmock.h>

#include <string>

/// True when the whole text matches the ECMAScript expression.
bool MatchesEcmaScript(const std::string& text, const std::string& pattern);

/// The whole text matches the ECMAScript expression.
MATCHER_P(MatchesPattern, pattern, "matches " + testing::PrintToString(std::string(pattern)))
{
    return MatchesEcmaScript(std::string(arg), std::string(pattern));
}
