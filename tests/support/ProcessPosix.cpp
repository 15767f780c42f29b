#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>

void UnsetEnvironment(const char* name)
{
    unsetenv(name);
}

void CaptureDebugOutput()
{
    testing::internal::CaptureStderr();
}

std::string TakeCapturedDebugOutput()
{
    return testing::internal::GetCapturedStderr();
}
