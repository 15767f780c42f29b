#pragma once

#include <cstdint>
#include <string>

/// Where an error or a log line comes from. It only points at literals, so passing it on costs nothing.
struct SourcePlace
{
    const char* file;
    int32_t line;
    const char* signature; ///< The function as the compiler describes it.

    /// "Class::Function". Inside a lambda it is the function that holds the lambda.
    std::string Function() const;
};

#ifdef _MSC_VER
#define QV_HERE (SourcePlace{__FILE__, __LINE__, __FUNCTION__})
#else
#define QV_HERE (SourcePlace{__FILE__, __LINE__, __PRETTY_FUNCTION__})
#endif
