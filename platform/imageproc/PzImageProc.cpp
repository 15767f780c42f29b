/*
 * Checks the arguments of the public calls, turns them into a pz::Recipe and picks the kernels
 * that carry it out. Both processing calls go through Process, which adds what their parameter
 * blocks share, and then Run. The conversion to RGB goes straight to Run, while the 16-bit
 * conversion calls its kernel directly. Checks come before the first write to the destination, and
 * no state is kept here between calls.
 */
#include "platform/imageproc/PzImageProc.h"

#include "platform/imageproc/Pipeline.h"
#include "platform/imageproc/RowKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// These offsets hold with 8-byte pointers; with 4-byte ones lutLength would land at 12 and stop
// the build.
static_assert(offsetof(PzMonoProcessParam, lutLength) == 16 && offsetof(PzColorProcessParam, flip) == 44);

namespace
{

struct Images
{
    Images(const void* from, void* to, uint32_t columns, uint32_t rows)
        : source(static_cast<const uint8_t*>(from)), destination(static_cast<uint8_t*>(to)), width(columns),
          height(rows)
    {
    }

    bool AreValid() const { return source && destination && width != 0 && height != 0; }
    // Widened before multiplying, since 65536 by 65536 would wrap to 0 in 32 bits.
    size_t Pixels() const { return size_t{width} * height; }

    const uint8_t* source;
    uint8_t* destination;
    uint32_t width;
    uint32_t height;
};

tagPZ_STATUS Run(const pz::RowKernels& kernels, const pz::Recipe& recipe, const Images& images)
{
    // Both enums have an unsigned base, so the upper limit alone catches unknown values.
    if (!images.AreValid() || recipe.layout > PZ_LAYOUT_BG || recipe.convertType > PZ_CONVERT_EDGE_DIRECTED)
        return PZ_PARAMETER_INVALID;

    // What remains for the other branch is a mono image that needs only its table; without row
    // padding, one call covers the whole buffer.
    if (recipe.rgbOutput || recipe.correctDefects || recipe.sharpenFactor)
        pz::RunPipeline(kernels, recipe, images.source, images.destination, images.width, images.height);
    else
        kernels.lookUp(images.source, recipe.lut, images.destination, images.Pixels());
    return PZ_SUCCESS;
}

/// Completes the recipe with the members that both parameter blocks have, and runs it.
template <class Param>
tagPZ_STATUS Process(const Param& param, pz::Recipe recipe, const Images& images)
{
    if (!param.lut || param.lutLength != kPzLutLength)
        return PZ_PARAMETER_INVALID;
    // The negated range also refuses NaN, which fails both comparisons.
    if (param.sharpen && !(param.sharpenFactor >= 0 && param.sharpenFactor <= 5))
        return PZ_PARAMETER_OUT_OF_BOUND;
    if (param.accelerate && !PzCanAccelerate())
        return PZ_CPU_NOT_SUPPORT_ACCELERATE;

    recipe.correctDefects = param.correctDefects;
    recipe.lut = param.lut;
    // A factor of 0 still sets the optional and so takes the pipeline. With the 12 bits of
    // fraction that Sharpen reads, 5 becomes 20480, which fits int16_t.
    if (param.sharpen)
        recipe.sharpenFactor = static_cast<int16_t>(std::lround(param.sharpenFactor * pz::kSharpenOne));
    return Run(param.accelerate ? pz::BestKernels() : pz::BaselineKernels(), recipe, images);
}

/// The one matrix that does what the table's two do in turn.
pz::ColorMatrix Combine(const int16_t* table)
{
    const int16_t* first = table;
    const int16_t* second = table + kPzColorTableLength / 2;
    pz::ColorMatrix product{};
    for (size_t row = 0; row < 3; ++row)
        for (size_t column = 0; column < 3; ++column)
        {
            // Three products of int16_t can reach 3 * 2^30, too much for a 32-bit int; a double
            // holds the sum exactly.
            double sum = 0;
            for (size_t i = 0; i < 3; ++i)
                sum += second[3 * row + i] * first[3 * i + column];
            // Both factors are scaled by kPzColorTableOne, so one scale is divided out: 8192 *
            // 8192 (2 times 2) gives 16384, which is 4. Results beyond int16_t saturate instead of
            // wrapping.
            product[3 * row + column] =
                static_cast<int16_t>(std::clamp<long>(std::lround(sum / kPzColorTableOne), INT16_MIN, INT16_MAX));
        }
    return product;
}

} // namespace

bool PzCanAccelerate()
{
    return pz::BestKernels().vectorised;
}

tagPZ_STATUS PzConvertRaw16ToRaw8(const void* source, void* destination, uint32_t width, uint32_t height,
                                  uint32_t validBits)
{
    const Images images(source, destination, width, height);
    if (!images.AreValid())
        return PZ_PARAMETER_INVALID;
    if (validBits > 8)
        return PZ_PARAMETER_OUT_OF_BOUND;

    // The count is in pixels, each two source bytes with the low one first. With validBits 4,
    // 0x0ABC becomes 0xAB.
    pz::BestKernels().narrow(images.source, static_cast<int>(validBits), images.destination, images.Pixels());
    return PZ_SUCCESS;
}

tagPZ_STATUS PzConvertRaw8ToRGB24(const void* source, void* destination, uint32_t width, uint32_t height,
                                  uint32_t convertType, PzColorFilterLayout layout, bool flip)
{
    // The braces accept any uint32_t as a PzConvertType; Run rejects the unknown ones. The null
    // lut is allowed because rgbOutput is set.
    const pz::Recipe recipe{
        .layout = layout, .convertType = PzConvertType{convertType}, .rgbOutput = true, .flip = flip};
    return Run(pz::BestKernels(), recipe, {source, destination, width, height});
}

tagPZ_STATUS PzProcessMonoImage(const void* source, void* destination, uint32_t width, uint32_t height,
                                const PzMonoProcessParam* param)
{
    return param ? Process(*param, {}, {source, destination, width, height}) : PZ_PARAMETER_INVALID;
}

tagPZ_STATUS PzProcessColorImage(const void* source, void* destination, uint32_t width, uint32_t height,
                                 const PzColorProcessParam* param)
{
    // Combine reads the table while the recipe is built, before Process checks anything, so its
    // length must be settled here.
    if (!param || !param->colorTable || param->colorTableLength != kPzColorTableLength)
        return PZ_PARAMETER_INVALID;

    const pz::Recipe recipe{.layout = param->layout,
                            .convertType = PzConvertType{param->convertType},
                            .denoise = param->denoise,
                            .matrix = Combine(param->colorTable),
                            .rgbOutput = true,
                            .flip = param->flip};
    return Process(*param, recipe, {source, destination, width, height});
}
