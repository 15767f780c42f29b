#pragma once

#include <cstdio>
#include <cstdlib>

/// Makes a broken promise a crash, which is all that a fuzzer notices.
inline void Require(bool holds, const char* promise)
{
    if (holds)
        return;
    std::fprintf(stderr, "It does not hold that %s.\n", promise);
    std::abort();
}
