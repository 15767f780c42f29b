/*
 * Computes the bytes of simulated camera frames. RenderFrame visits the pixels row by row, asks
 * TrueColor for the colour, reduces it to one byte with Sample and stores that with StorePixel.
 * StampFrame then overwrites the first pixels with the frame ID and fills in the chunk trailer.
 * Nothing is kept between calls, so a format and an ID decide the bytes, and a rendered payload
 * can be stamped again for another ID.
 */
#include "simulator/Picture.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace sim
{
namespace
{

const PixelFormat& PixelFormatOf(const FrameFormat& format)
{
    const PixelFormat* found = FindPixelFormat(format.pixelFormat);
    if (!found)
        throw std::invalid_argument("No simulated camera offers this pixel format");
    return *found;
}

// The grey weights add up to 256, so white stays 255 after the shift and no sum leaves the byte.
uint8_t Sample(const PixelFormat& pixels, Rgb color, uint32_t x, uint32_t y)
{
    if (!pixels.filter)
        return static_cast<uint8_t>((77 * color.r + 150 * color.g + 29 * color.b) >> 8);
    // The filter position comes from the frame's own x and y, not the scrolled ones, so offsets
    // never shift the pattern. Pixel (3, 2) reads entry 1, which is G in RGGB.
    const char filter = pixels.filter[y % 2 * 2 + x % 2];
    return filter == 'R' ? color.r : filter == 'G' ? color.g : color.b;
}

// The index counts pixels, not bytes. At 12 bits, 0xAB becomes 0xABAB >> 4 = 0xABA and is stored
// as BA 0A.
void StorePixel(const PixelFormat& pixels, uint8_t* image, size_t index, uint8_t value)
{
    if (pixels.bits == 8)
    {
        image[index] = value;
        return;
    }
    // Repeating the byte fills the low bits and takes 255 to full scale.
    const uint32_t deep = value * 0x101U >> (16 - pixels.bits);
    image[2 * index] = static_cast<uint8_t>(deep);
    image[2 * index + 1] = static_cast<uint8_t>(deep >> 8);
}

Rgb Sky(int x, int y, int width, int height)
{
    // The sun's radius is a third of the height, squared on both sides to stay in integers.
    const int sunX = x - width / 6;
    const int sunY = y - height / 2;
    if (9 * (sunX * sunX + sunY * sunY) < height * height)
        return {255, 220, 60};

    const int fromAxis = std::abs(x - width / 2);
    const bool head = y < height / 2 && fromAxis < y - height / 8;
    const bool shaft = y >= height / 2 && y < height * 7 / 8 && fromAxis < height / 8;
    if (head || shaft)
        return {250, 250, 250};

    const int haze = 90 * y / height;
    return {static_cast<uint8_t>(40 + haze), static_cast<uint8_t>(100 + haze), 230};
}

} // namespace

const PixelFormat* FindPixelFormat(uint32_t code)
{
    const auto* found = std::find_if(std::begin(kPixelFormats), std::end(kPixelFormats),
                                     [&](const PixelFormat& format) { return format.code == code; });
    return found == std::end(kPixelFormats) ? nullptr : found;
}

size_t FrameFormat::PayloadSize() const
{
    // Bits 16 to 23 of the code give the bits that a pixel takes in memory: 16 for Mono12, so 640
    // x 480 needs 614400 bytes.
    return size_t{width} * height * (pixelFormat >> 16 & 0xFF) / 8 + (chunks ? kChunkBytes : 0);
}

Rgb TrueColor(const FrameFormat& format, uint32_t x, uint32_t y)
{
    constexpr uint8_t kOn = 220;
    constexpr uint8_t kOff = 30;
    static constexpr Rgb kBars[] = {{kOn, kOn, kOn},  {kOn, kOn, kOff},  {kOff, kOn, kOn},  {kOff, kOn, kOff},
                                    {kOn, kOff, kOn}, {kOn, kOff, kOff}, {kOff, kOff, kOn}, {kOff, kOff, kOff}};

    // Mirroring comes before scrolling. With width 640, offset 8 and ReverseX, x = 0 becomes (639
    // + 8) % 640 = 7.
    x = ((format.reverseX ? format.width - 1 - x : x) + format.offsetX) % format.width;
    y = (y + format.offsetY) % format.height;
    // Rows left over by the division go to the grey ramp; below three rows there is nothing else.
    const uint32_t third = format.height / 3;
    if (y < third)
        return Sky(static_cast<int>(x), static_cast<int>(y), static_cast<int>(format.width), static_cast<int>(third));
    if (y < 2 * third)
        return kBars[x * 8 / format.width];
    const auto grey = static_cast<uint8_t>(x * 256 / format.width);
    return {grey, grey, grey};
}

std::vector<uint8_t> RenderFrame(const FrameFormat& format, uint64_t frameId)
{
    const PixelFormat& pixels = PixelFormatOf(format);
    std::vector<uint8_t> payload(format.PayloadSize());
    size_t index = 0;
    for (uint32_t y = 0; y < format.height; ++y)
        for (uint32_t x = 0; x < format.width; ++x)
            StorePixel(pixels, payload.data(), index++, Sample(pixels, TrueColor(format, x, y), x, y));
    // Must follow the loop, which also writes the stamped pixels.
    StampFrame(format, frameId, payload);
    return payload;
}

void StampFrame(const FrameFormat& format, uint64_t frameId, std::span<uint8_t> payload)
{
    const PixelFormat& pixels = PixelFormatOf(format);
    for (size_t i = 0; i < kStampPixels; ++i)
        StorePixel(pixels, payload.data(), i, static_cast<uint8_t>(frameId >> 8 * i));
    if (!format.chunks)
        return;

    // Each chunk is followed by its tag: a 32-bit ID and a 32-bit length, little-endian like the chunks themselves.
    const uint64_t imageSize = payload.size() - kChunkBytes;
    // Shifting out each word's low byte first puts the ID before the length on any host.
    const uint64_t trailer[] = {1 | imageSize << 32, frameId, 2 | uint64_t{sizeof frameId} << 32};
    for (size_t i = 0; i < kChunkBytes; ++i)
        payload[imageSize + i] = static_cast<uint8_t>(trailer[i / 8] >> 8 * (i % 8));
}

} // namespace sim
