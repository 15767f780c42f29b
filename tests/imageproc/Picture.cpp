/*
 * Makes the pictures of the tests and runs the library on them. Paint fills a picture from a
 * function of position and channel, At reads it back with mirrored borders, and Call gives the
 * library a result buffer of exact size and expects success.
 */
#include "tests/imageproc/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{

// Mirrors without repeating the border pixel: with size 4 the period is 6, so -1 gives 1 and 4
// gives 2. The parity of the index is kept when size exceeds 1, so a mosaic continues correctly.
int Reflect(int index, int size)
{
    const int period = std::max(1, 2 * (size - 1));
    const int phase = std::abs(index) % period;
    return phase < size ? phase : period - phase;
}

// The raw picture must have one channel, as the result's size is its byte count times channels.
template <class Function, class... Arguments>
Picture Call(Function function, const Picture& raw, int channels, Arguments... arguments)
{
    Picture result{raw.width, raw.height, channels, Bytes(raw.bytes.size() * channels)};
    EXPECT_EQ(function(raw.bytes.data(), result.bytes.data(), raw.width, raw.height, arguments...), PZ_SUCCESS);
    return result;
}

} // namespace

Picture Picture::Paint(int width, int height, int channels, const std::function<int(int x, int y, int c)>& level)
{
    // No spare capacity, so that the address sanitizer sees every access beyond the picture.
    Picture picture{width, height, channels, Bytes(static_cast<size_t>(width) * height * channels)};
    // Calls level row by row with the channel innermost, an order that random levels depend on.
    auto byte = picture.bytes.begin();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                *byte++ = static_cast<uint8_t>(std::clamp(level(x, y, c), 0, 255));
    return picture;
}

int Picture::At(int x, int y, int c) const
{
    return bytes[(Reflect(y, height) * width + Reflect(x, width)) * channels + c];
}

Picture ToRgb(const Picture& raw, uint32_t convertType, PzColorFilterLayout layout, bool flip)
{
    return Call(PzConvertRaw8ToRGB24, raw, 3, convertType, layout, flip);
}

Picture Process(const Picture& raw, const PzMonoProcessParam& param)
{
    return Call(PzProcessMonoImage, raw, 1, &param);
}

Picture Process(const Picture& raw, const PzColorProcessParam& param)
{
    return Call(PzProcessColorImage, raw, 3, &param);
}
