// Takes an image through the row kernels so that each pixel passes through the cache once.
#pragma once

#include "platform/imageproc/PzImageProc.h"
#include "platform/imageproc/RowKernels.h"

#include <optional>

namespace pz
{

/// What to do with an image of one byte a pixel. The steps run in the order of the members.
struct Recipe
{
    bool correctDefects = false;
    PzColorFilterLayout layout = PZ_LAYOUT_NONE;
    PzConvertType convertType = PZ_CONVERT_BILINEAR;
    bool denoise = false;
    std::optional<int16_t> sharpenFactor{}; ///< In units of 1 / kSharpenOne.
    std::optional<ColorMatrix> matrix{};    ///< Only with rgbOutput.
    const uint8_t* lut = nullptr;           ///< Required without rgbOutput.
    bool rgbOutput = false;
    bool flip = false;
};

/// The arguments must be valid. Takes about 100 KB of stack, whatever the size of the image.
void RunPipeline(const RowKernels& kernels, const Recipe& recipe, const uint8_t* source, uint8_t* destination,
                 uint32_t width, uint32_t height);

} // namespace pz
