/*
 * Compiles the expression on each call; a malformed one throws std::regex_error.
 */
#include "tests/support/Pattern.h"

#include <regex>

bool MatchesEcmaScript(const std::string& text, const std::string& pattern)
{
    return std::regex_match(text, std::regex(pattern));
}
