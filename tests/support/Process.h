// What tests change in their own process or read from it, the same way on every system.
#pragma once

#include <string>

/// Removes the variable from the environment that os::GetEnvironment reads.
void UnsetEnvironment(const char* name);

/// Starts collecting what the process writes to the debugger output, which is standard error on POSIX. One capture at
/// a time.
void CaptureDebugOutput();
/// Ends the capture and gives what it collected.
std::string TakeCapturedDebugOutput();
