// The frame around every exported function.
#pragma once

#include "simulator/Producer.h"

#ifdef _WIN32
#define SIM_EXPORT extern "C" __declspec(dllexport)
#else
#define SIM_EXPORT extern "C" __attribute__((visibility("default")))
#endif

/// Holds an exported function to the signature that consumers call it with.
#define SIM_CHECK_SIGNATURE(name) static_assert(std::is_same_v<decltype(&::name), GenTL::P##name>);

namespace sim
{

/// A call as the hook gets to see it.
struct Entry
{
    Function function;
    Arguments arguments{};
    const char* id = nullptr;
};

/// Runs a body that returns a status or nothing, and lets no exception out.
template <class Body>
GC_ERROR Enter(const Entry& entry, Body body)
{
    try
    {
        Producer().Admit(entry.function, entry.arguments, entry.id);
        if constexpr (std::is_void_v<decltype(body())>)
        {
            body();
            return GC_ERR_SUCCESS;
        }
        else
        {
            return body();
        }
    }
    catch (const Refusal& refusal)
    {
        return Producer().Refuse(entry.function, refusal);
    }
    catch (const std::exception&)
    {
        return Fail(GC_ERR_ERROR, "The system refused memory or a file");
    }
}

/// Gives the body the module of the call's handle, under the producer's lock.
template <class T, class Body>
GC_ERROR WithModule(const Entry& entry, Body body)
{
    return Enter(entry, [&] {
        const Lock lock = Producer().LockAll();
        return body(Producer().Get<T>(entry.arguments.handle));
    });
}

} // namespace sim
