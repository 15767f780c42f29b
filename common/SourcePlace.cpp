#include "common/SourcePlace.h"

#include <string_view>

std::string SourcePlace::Function() const
{
    std::string name = signature;
    for (const std::string_view noise : {"(anonymous namespace)::", "{anonymous}::", "`anonymous-namespace'::"})
    {
        for (size_t at = name.find(noise); at != std::string::npos; at = name.find(noise))
            name.erase(at, noise.size());
    }

    // The name ends where the parameters or a lambda begin, and starts after the return type.
    name = name.substr(0, name.find('('));
    name = name.substr(0, name.find("::<lambda"));
    return name.substr(name.find_last_of(" *&") + 1);
}
