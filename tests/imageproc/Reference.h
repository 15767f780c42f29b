// Every step of PzImageProc in its plainest form: whole images, one pixel at a time.
#pragma once

#include "tests/imageproc/Picture.h"

namespace reference
{

/// 0 for red, 1 for green and 2 for blue.
int ColorAt(PzColorFilterLayout layout, int x, int y);

Picture ToRgb(const Picture& raw, uint32_t convertType, PzColorFilterLayout layout, bool flip);
Picture Process(const Picture& raw, const PzMonoProcessParam& param);
Picture Process(const Picture& raw, const PzColorProcessParam& param);

} // namespace reference
