// Pixel conversion and improvement on plain buffers.
//
// Images have no row padding, and source and destination must not overlap. Every function runs on the caller's thread,
// allocates nothing, and leaves its destination untouched unless it returns PZ_SUCCESS. A null pointer, a width or
// height of 0 and an unknown enumerator give PZ_PARAMETER_INVALID; a number beyond its range gives
// PZ_PARAMETER_OUT_OF_BOUND. The output is the same, byte for byte, on every processor, accelerated or not.
#pragma once

#include <cstdint>

enum tagPZ_STATUS : int32_t
{
    PZ_SUCCESS = 0,
    PZ_PARAMETER_INVALID = -101,
    PZ_PARAMETER_OUT_OF_BOUND = -102,
    PZ_NOT_ENOUGH_SYSTEM_MEMORY = -103,
    PZ_NOT_FIND_DEVICE = -104,
    PZ_STATUS_NOT_SUPPORTED = -105,
    PZ_CPU_NOT_SUPPORT_ACCELERATE = -106,
};

/// The colours of the first two pixels of the first row. An image that is one pixel wide or high lacks a colour, and is
/// taken as PZ_LAYOUT_NONE.
enum PzColorFilterLayout : uint32_t
{
    PZ_LAYOUT_NONE = 0, ///< Gives grey.
    PZ_LAYOUT_RG = 1,
    PZ_LAYOUT_GB = 2,
    PZ_LAYOUT_GR = 3,
    PZ_LAYOUT_BG = 4,
};

enum PzConvertType : uint32_t
{
    PZ_CONVERT_BILINEAR = 0,
    PZ_CONVERT_EDGE_DIRECTED = 1, ///< Green along edges, then red and blue by their difference from green.
};

inline constexpr uint16_t kPzLutLength = 256;
inline constexpr uint8_t kPzColorTableLength = 18;
/// The entry of a colour-correction table that stands for 1.
inline constexpr int16_t kPzColorTableOne = 4096;

/// The steps run in this order: defective pixels, sharpening, lookup table.
struct PzMonoProcessParam
{
    bool correctDefects; ///< Switch 1.
    bool sharpen;        ///< Switch 2.
    bool accelerate;
    float sharpenFactor; ///< 0 to 5; read only when sharpening.
    const uint8_t* lut;
    uint16_t lutLength;
};

/// The steps run in this order: defective pixels, interpolation, denoising, sharpening, colour table, lookup table.
struct PzColorProcessParam
{
    bool correctDefects; ///< Switch 1.
    bool denoise;
    bool sharpen; ///< Switch 2.
    bool accelerate;
    const int16_t* colorTable;
    uint8_t colorTableLength;
    float sharpenFactor; ///< 0 to 5; read only when sharpening.
    const uint8_t* lut;
    uint16_t lutLength;
    uint32_t convertType; ///< A PzConvertType.
    PzColorFilterLayout layout;
    bool flip;
};

/// Whether the processor has vector instructions for which there are kernels. Without them, processing with
/// `accelerate` set gives PZ_CPU_NOT_SUPPORT_ACCELERATE. The conversions always use the best that there is.
bool PzCanAccelerate();

/// Keeps bits validBits to validBits + 7 of each 16-bit pixel; validBits is at most 8.
tagPZ_STATUS PzConvertRaw16ToRaw8(const void* source, void* destination, uint32_t width, uint32_t height,
                                  uint32_t validBits);

/// Writes R, G, B for each pixel; with flip, the last row comes first.
tagPZ_STATUS PzConvertRaw8ToRGB24(const void* source, void* destination, uint32_t width, uint32_t height,
                                  uint32_t convertType, PzColorFilterLayout layout, bool flip);

/// Maps x to (255 * (x / 255)^(1 / gamma) - 128) * (1 + contrast / 100) + 128 + lightness, rounded and limited to 0 to
/// 255, for a contrast of -50 to 100, a gamma of 0.1 to 10 and a lightness of -150 to 150.
/// With a null table it only stores the length that the table needs.
tagPZ_STATUS PzGetLut(int32_t contrast, double gamma, int32_t lightness, uint8_t* lut, uint16_t* length);

/// Fills the table with two 3 x 3 matrices, row by row, which processing applies to (R, G, B) one after the other: the
/// camera's correction, then the saturation (0 grey, 64 unchanged, 128 doubled).
///
/// The correction value holds the six coefficients beside the diagonal as signed bytes in units of 1/128. The diagonal
/// makes each row sum to 1, so grey stays grey and the value 0 is the identity. Byte 0 is the least significant; bytes
/// 6 and 7 are ignored.
///
///     R' = R + (byte0 * (G - R) + byte1 * (B - R)) / 128
///     G' = G + (byte2 * (R - G) + byte3 * (B - G)) / 128
///     B' = B + (byte4 * (R - B) + byte5 * (G - B)) / 128
///
/// A mild correction, for example, is 0x0000'F0FC'F8F8'FCF0: -16, -4, -8, -8, -4, -16.
tagPZ_STATUS PzCalcColorCorrectionTable(int64_t correction, int32_t saturation, int16_t* table, uint8_t length);

tagPZ_STATUS PzProcessMonoImage(const void* source, void* destination, uint32_t width, uint32_t height,
                                const PzMonoProcessParam* param);

/// From one byte of raw colour-filter data to R, G, B for each pixel.
tagPZ_STATUS PzProcessColorImage(const void* source, void* destination, uint32_t width, uint32_t height,
                                 const PzColorProcessParam* param);
