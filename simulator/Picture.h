// What the simulated cameras see, and the bytes that they make of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sim
{

struct PixelFormat
{
    const char* name;
    uint32_t code;
    uint32_t bits;      ///< More than 8 are the low bits of a little-endian 16-bit word.
    const char* filter; ///< The colours of the top-left 2 x 2 pixels, row by row; null for mono.
};

inline constexpr uint32_t kMono8 = 0x01080001;
inline constexpr uint32_t kBayerRG8 = 0x01080009;

/// A colour camera offers them all and starts in BayerRG8; a mono camera offers the mono ones and starts in Mono8.
inline constexpr PixelFormat kPixelFormats[] = {
    {"Mono8", kMono8, 8, nullptr},         {"Mono10", 0x01100003, 10, nullptr},   {"Mono12", 0x01100005, 12, nullptr},
    {"Mono14", 0x01100025, 14, nullptr},   {"Mono16", 0x01100007, 16, nullptr},   {"BayerGR8", 0x01080008, 8, "GRBG"},
    {"BayerRG8", kBayerRG8, 8, "RGGB"},    {"BayerGB8", 0x0108000A, 8, "GBRG"},   {"BayerBG8", 0x0108000B, 8, "BGGR"},
    {"BayerGR10", 0x0110000C, 10, "GRBG"}, {"BayerRG10", 0x0110000D, 10, "RGGB"}, {"BayerGB10", 0x0110000E, 10, "GBRG"},
    {"BayerBG10", 0x0110000F, 10, "BGGR"}, {"BayerGR12", 0x01100010, 12, "GRBG"}, {"BayerRG12", 0x01100011, 12, "RGGB"},
    {"BayerGB12", 0x01100012, 12, "GBRG"}, {"BayerBG12", 0x01100013, 12, "BGGR"}, {"BayerGR16", 0x0110002E, 16, "GRBG"},
    {"BayerRG16", 0x0110002F, 16, "RGGB"}, {"BayerGB16", 0x01100030, 16, "GBRG"}, {"BayerBG16", 0x01100031, 16, "BGGR"},
};

/// Null for a code that no camera offers.
const PixelFormat* FindPixelFormat(uint32_t code);

inline constexpr uint32_t kSensorWidth = 2448;
inline constexpr uint32_t kSensorHeight = 2048;

/// The settings that decide a frame's bytes. The defaults are a mono camera's.
struct FrameFormat
{
    uint32_t width = 640;
    uint32_t height = 480;
    uint32_t pixelFormat = kMono8;
    uint32_t offsetX = 0;
    uint32_t offsetY = 0;
    bool reverseX = false;
    bool chunks = false; ///< Adds kChunkBytes after the image.

    /// `read` gives the value of the camera's register with a name.
    template <class Read>
    static FrameFormat FromRegisters(Read read)
    {
        return {read("Width"),   read("Height"),        read("PixelFormat"),         read("OffsetX"),
                read("OffsetY"), read("ReverseX") != 0, read("ChunkModeActive") != 0};
    }

    size_t PayloadSize() const;
    bool operator==(const FrameFormat&) const = default;
};

/// The image's tag, and a chunk with the frame ID and its tag.
inline constexpr size_t kChunkBytes = 24;
/// So that no two frames are alike, this many pixels at the start of the top row show the frame ID, low byte first.
inline constexpr size_t kStampPixels = 4;

struct Rgb
{
    uint8_t r, g, b;

    bool operator==(const Rgb&) const = default;
};

/// The colour in front of a pixel. The picture fills a frame of any size, and the offsets scroll it. Its top third is
/// a blue sky with a sun on the left and an arrow that points up; the middle third has eight flat bars (white, yellow,
/// cyan, green, magenta, red, blue, black); the bottom third is a grey ramp that brightens to the right.
Rgb TrueColor(const FrameFormat& format, uint32_t x, uint32_t y);

/// The payload of the frame with this ID. The top 8 of a pixel's valid bits are its share of TrueColor.
std::vector<uint8_t> RenderFrame(const FrameFormat& format, uint64_t frameId);

/// Turns the payload of one frame into that of another.
void StampFrame(const FrameFormat& format, uint64_t frameId, std::span<uint8_t> payload);

} // namespace sim
