// The steps of image processing, each on one row, compiled once for every instruction set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pz
{

/// No kernel takes more pixels than this at a time.
inline constexpr size_t kMaxLanes = 64;

/// Consecutive rows around the one that is computed, each pointing at the same column.
template <size_t Height>
using Window = std::array<const uint8_t*, Height>;

/// One row as three rows of single colours.
using Planes = std::array<uint8_t*, 3>;

/// Row by row, in units of 1 / kPzColorTableOne.
using ColorMatrix = std::array<int16_t, 9>;

/// The sharpening factor that stands for 1.
inline constexpr int kSharpenOne = 4096;

struct RowKernels
{
    bool vectorised;

    // These write exactly count pixels, so their output can be an image of the caller.

    void (*narrow)(const uint8_t* in, int shift, uint8_t* out, size_t count);
    /// May work in place.
    void (*lookUp)(const uint8_t* in, const uint8_t* lut, uint8_t* out, size_t count);
    /// Reads whole vectors.
    void (*interleave)(const Planes& planes, uint8_t* out, size_t count);
    /// bilinear and interleave in one pass over whole rows of at least two pixels, which need no margins.
    void (*bilinearToRgb)(const Window<3>& mosaic, bool startsWithGreen, bool isRedRow, uint8_t* out, size_t count);

    // These read and write whole vectors and look to both sides, so they need scratch rows with margins.

    /// The neighbours are the outer rows of the window and the columns at the given distance.
    void (*correctDefects)(Window<3> in, size_t distance, uint8_t* out, size_t count);
    /// `own` is the colour that shares this row of the mosaic with green.
    void (*bilinear)(Window<3> mosaic, bool startsWithGreen, uint8_t* own, uint8_t* green, uint8_t* other,
                     size_t count);
    void (*greenAlongEdges)(Window<5> mosaic, bool startsWithGreen, uint8_t* green, size_t count);
    void (*colorsFromGreen)(Window<3> mosaic, Window<3> green, bool startsWithGreen, uint8_t* own, uint8_t* other,
                            size_t count);
    void (*median)(Window<3> in, uint8_t* out, size_t count);
    void (*sharpen)(Window<3> in, int16_t factor, uint8_t* out, size_t count);
    /// Works in place.
    void (*mixColors)(Planes planes, const ColorMatrix& matrix, size_t count);
};

/// For the best instruction set of this processor.
const RowKernels& BestKernels();
/// For the instruction set that the whole program is compiled for.
const RowKernels& BaselineKernels();

} // namespace pz
