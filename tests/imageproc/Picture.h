#pragma once

#include "platform/imageproc/PzImageProc.h"

#include <cstdint>
#include <functional>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct Picture
{
    /// Levels are limited to 0 to 255.
    static Picture Paint(int width, int height, int channels, const std::function<int(int x, int y, int c)>& level);

    /// Mirrors coordinates that lie outside.
    int At(int x, int y, int c = 0) const;

    int width;
    int height;
    int channels;
    Bytes bytes;
};

// The library's functions on pictures. A status other than success fails the test.

Picture ToRgb(const Picture& raw, uint32_t convertType, PzColorFilterLayout layout, bool flip);
Picture Process(const Picture& raw, const PzMonoProcessParam& param);
Picture Process(const Picture& raw, const PzColorProcessParam& param);
