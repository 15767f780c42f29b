#pragma once

#include "common/LogWriter.h"

#include <gtest/gtest.h>

/// What the step logs, without time stamps. Only for POSIX, where the debugger output is standard error.
template <class Step>
std::string LogOf(Step step)
{
    CLogWriter& log = *CLogWriter::GetInstance();
    log.SetTimeStampEnabled(false);
    log.SetOutputMode(CLogWriter::kModeDebugger);
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(step());
    log.SetOutputMode(CLogWriter::kModeOff);
    return testing::internal::GetCapturedStderr();
}
