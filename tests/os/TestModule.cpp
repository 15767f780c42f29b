/*
 * Gives the module tests C-named functions that call the os layer from inside a loaded module and
 * answer through the caller's optional.
 */
#include "platform/os/Os.h"

#ifdef _WIN32
#define TEST_EXPORT extern "C" __declspec(dllexport)
#else
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

TEST_EXPORT void ModuleGetEnvironment(const char* name, std::optional<std::string>* value)
{
    *value = os::GetEnvironment(name);
}

TEST_EXPORT void ModuleLoadStringResource(uint32_t id, std::optional<std::string>* text)
{
    *text = os::LoadStringResource(id);
}
