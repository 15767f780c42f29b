// Counts the calls of operator new in the program that links AllocationCounter.cpp.
#pragma once

#include <cstdint>

/// The allocations that the calling thread has made so far.
uint64_t AllocationsOfThisThread();
