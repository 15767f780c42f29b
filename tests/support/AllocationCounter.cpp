/*
 * Replaces the global allocation functions so that each thread counts its own allocations. All
 * forms of new end in the non-throwing one, which counts, and all forms of delete end in free,
 * which does not lower the count.
 */
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local uint64_t t_allocations = 0;
}

uint64_t AllocationsOfThisThread()
{
    return t_allocations;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++t_allocations;
    // malloc(0) may return null, which would look like a failure.
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new(std::size_t size)
{
    // Already counted by the call, even if it fails.
    if (void* memory = operator new(size, std::nothrow))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

// The sanitizers' runtimes do not route the remaining forms through the three above, as the standard library does.

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}

void operator delete(void* memory, std::size_t) noexcept
{
    operator delete(memory);
}

void operator delete[](void* memory) noexcept
{
    operator delete(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    operator delete(memory);
}
