/*
 * Runs a step with the shared log writer in debugger mode and returns the captured output;
 * afterwards the writer is off.
 */
#pragma once

#include "common/LogWriter.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

/// What the step logs, without time stamps.
template <class Step>
std::string LogOf(Step step)
{
    CLogWriter& log = *CLogWriter::GetInstance();
    log.SetTimeStampEnabled(false);
    log.SetOutputMode(CLogWriter::kModeDebugger);
    CaptureDebugOutput();
    EXPECT_NO_THROW(step());
    log.SetOutputMode(CLogWriter::kModeOff);
    return TakeCapturedDebugOutput();
}
