// The means of bilinear interpolation, and a faster way to a vector of RGB pixels that shares them between pairs of
// lanes. Included by RowKernels.cpp, once for each instruction set.

// Highway's guard, which lets the file in again for each instruction set.
#if defined(PZ_IMAGEPROC_LANE_PAIRS_INL_H) == defined(HWY_TARGET_TOGGLE)
#ifdef PZ_IMAGEPROC_LANE_PAIRS_INL_H
#undef PZ_IMAGEPROC_LANE_PAIRS_INL_H
#else
#define PZ_IMAGEPROC_LANE_PAIRS_INL_H
#endif

#include "platform/imageproc/RowKernels.h"

#include <hwy/highway.h>

#include <array>

HWY_BEFORE_NAMESPACE();
namespace pz::HWY_NAMESPACE
{
namespace
{

namespace hn = hwy::HWY_NAMESPACE;

/// The rounded mean of two levels, and in the lowest bit of `odd` whether it was rounded.
template <class Vector>
struct Pair
{
    Vector mean, odd;
};

template <class Vector>
HWY_INLINE Pair<Vector> PairOf(Vector a, Vector b)
{
    return {hn::AverageRound(a, b), hn::Xor(a, b)};
}

/// (a + b + c + d + 2) / 4 from the pairs (a, b) and (c, d), without leaving bytes: the mean of the two means is one
/// too high where a pair was rounded and their mean is rounded again.
template <class Tag, class Vector = hn::Vec<Tag>>
HWY_INLINE Vector MeanOfPairs(Tag tag, const Pair<Vector>& first, const Pair<Vector>& second)
{
    const Vector roundedTwice = hn::And(hn::Or(first.odd, second.odd), hn::Xor(first.mean, second.mean));
    return hn::Sub(hn::AverageRound(first.mean, second.mean), hn::And(roundedTwice, hn::Set(tag, 1)));
}

/// The shuffles below take 16 bytes at a time, as x86 has them, and a blend of bytes, which SSSE3 lacks. Vectors of
/// more than two such blocks would have more to transpose than this saves.
template <class Tag>
constexpr bool kHasLanePairs = HWY_TARGET != HWY_SCALAR&& HWY_TARGET != HWY_EMU128&& HWY_TARGET != HWY_SSSE3 &&
                               (hn::MaxLanes(Tag()) == 16 || hn::MaxLanes(Tag()) == 32);

#if HWY_TARGET != HWY_SCALAR

// Each block of 16 pixels becomes three blocks of 16 bytes, and the colour of a byte is its index plus its block's,
// by 3, since 16 leaves 1:
//
//   byte        0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15
//   block 0    R0  G0  B0  R1  G1  B1  R2  G2  B2  R3  G3  B3  R4  G4  B4  R5
//   block 1    G5  B5  R6  G6  B6  R7  G7  B7  R8  G8  B8  R9  G9  B9 R10 G10
//   block 2   B10 R11 G11 B11 R12 G12 B12 R13 G13 B13 R14 G14 B14 R15 G15 B15
//
// One shuffle a colour puts each level at the byte that it takes in whichever block takes that colour there (red:
// R0 R11 R6 R1 R12 R7 ...), and three blends of those make the blocks.
//
// Where the other colour, say blue in a red row, meets a green pixel, it is the mean of the pixels above and below;
// at a red pixel it is the mean of the four corners. Those four are the pixels above and below the green neighbours
// on either side, and BilinearVector finds the green of a red pixel from a mean of pairs too. So one mean of pairs
// serves both, a lane each: at a red lane it takes the pixels beside, which gives green, and at a green lane the
// pixels above and below the next column but one, which gives the corners of the red pixel in between. With green in
// the odd lanes:
//
//   lane                     0    1    2    3  ...
//   mosaic row               R    G    R    G
//   mean of pairs            G0   C0   G2   C2        Gk: the green of pixel k; Ck: the mean of its corners
//
// The shuffle that places blue takes each Ck from the lane next to its pixel, which always lies in the same block.

using BlockTable = std::array<std::array<uint8_t, 16>, 3>;

/// For each colour, the pixel of a block whose level lands at each byte.
constexpr BlockTable kPixelAtByte = [] {
    BlockTable pixels{};
    for (size_t color = 0; color < 3; ++color)
        for (size_t byte = 0; byte < 16; ++byte)
        {
            const size_t block = (color + 3 - byte % 3) % 3;
            pixels[color][byte] = static_cast<uint8_t>((16 * block + byte - color) / 3);
        }
    return pixels;
}();

/// For each colour, all bits are set in the bytes that take an odd pixel.
constexpr BlockTable kOddPixelAtByte = [] {
    BlockTable odd{};
    for (size_t color = 0; color < 3; ++color)
        for (size_t byte = 0; byte < 16; ++byte)
            odd[color][byte] = kPixelAtByte[color][byte] % 2 == 1 ? 0xFF : 0;
    return odd;
}();

/// All bits are set in the bytes whose index leaves the remainder by 3.
constexpr BlockTable kThirds = [] {
    BlockTable thirds{};
    for (size_t remainder = 0; remainder < 3; ++remainder)
        for (size_t byte = 0; byte < 16; ++byte)
            thirds[remainder][byte] = byte % 3 == remainder ? 0xFF : 0;
    return thirds;
}();

template <class Tag>
HWY_INLINE hn::Vec<Tag> Block(Tag tag, const BlockTable& table, size_t index)
{
    return hn::LoadDup128(tag, table[index].data());
}

/// The levels of one colour where each output block takes them.
template <class Tag, class Vector = hn::Vec<Tag>>
HWY_INLINE Vector Spread(Tag tag, Vector levels, size_t color)
{
    return hn::TableLookupBytes(levels, Block(tag, kPixelAtByte, color));
}

/// Stores the colours as Spread arranged them.
template <class Tag, class Vector = hn::Vec<Tag>>
HWY_INLINE void StoreSpread(Tag tag, Vector red, Vector green, Vector blue, uint8_t* out)
{
    const auto third = [tag](size_t remainder) HWY_ATTR { return hn::MaskFromVec(Block(tag, kThirds, remainder)); };
    const Vector block0 = hn::IfThenElse(third(0), red, hn::IfThenElse(third(1), green, blue));
    const Vector block1 = hn::IfThenElse(third(2), red, hn::IfThenElse(third(0), green, blue));
    const Vector block2 = hn::IfThenElse(third(1), red, hn::IfThenElse(third(2), green, blue));
    if constexpr (hn::MaxLanes(tag) == 16)
    {
        hn::StoreU(block0, tag, out);
        hn::StoreU(block1, tag, out + 16);
        hn::StoreU(block2, tag, out + 32);
    }
    else
    {
        hn::StoreU(hn::ConcatLowerLower(tag, block1, block0), tag, out);
        hn::StoreU(hn::ConcatUpperLower(tag, block0, block2), tag, out + 32);
        hn::StoreU(hn::ConcatUpperUpper(tag, block2, block1), tag, out + 64);
    }
}

/// The RGB pixels of one vector of a row, the first at `x`, whose green lanes are all odd or all even. `isGreen` is
/// set in the green lanes.
template <bool IsRedRow, bool GreenInOddLanes, class Tag, class Vector = hn::Vec<Tag>>
HWY_INLINE void StoreByLanePairs(Tag tag, const Window<3>& mosaic, size_t x, hn::Mask<Tag> isGreen, uint8_t* out)
{
    constexpr size_t kRed = 0;
    constexpr size_t kBlue = 2;
    constexpr size_t kOther = IsRedRow ? kBlue : kRed;
    // The red or blue pixel whose corners a green lane holds.
    constexpr ptrdiff_t kCornersOf = GreenInOddLanes ? -1 : 1;
    const auto [above, row, below] = mosaic;
    const Vector pixel = hn::LoadU(tag, row + x);
    const Vector left = hn::LoadU(tag, row + x - 1);
    const Vector right = hn::LoadU(tag, row + x + 1);

    const Pair<Vector> besideOrNextColumn =
        PairOf(hn::IfThenElse(isGreen, hn::LoadU(tag, above + x + 2 * kCornersOf), left),
               hn::IfThenElse(isGreen, hn::LoadU(tag, below + x + 2 * kCornersOf), right));
    const Pair<Vector> vertical = PairOf(hn::LoadU(tag, above + x), hn::LoadU(tag, below + x));
    const Vector greenOrCorners = MeanOfPairs(tag, besideOrNextColumn, vertical);
    const Vector own = hn::IfThenElse(isGreen, hn::AverageRound(left, right), pixel);
    const Vector green = hn::IfThenElse(isGreen, pixel, greenOrCorners);

    const Vector pixelAtByte = Block(tag, kPixelAtByte, kOther);
    const Vector cornersAtByte =
        GreenInOddLanes ? hn::Add(pixelAtByte, hn::Set(tag, 1)) : hn::Sub(pixelAtByte, hn::Set(tag, 1));
    const Vector verticals = Spread(tag, vertical.mean, kOther);
    const Vector corners = hn::TableLookupBytes(greenOrCorners, cornersAtByte);
    const auto takesOddPixel = hn::MaskFromVec(Block(tag, kOddPixelAtByte, kOther));
    const Vector other = GreenInOddLanes ? hn::IfThenElse(takesOddPixel, verticals, corners)
                                         : hn::IfThenElse(takesOddPixel, corners, verticals);
    const Vector spreadOwn = Spread(tag, own, IsRedRow ? kRed : kBlue);
    StoreSpread(tag, IsRedRow ? spreadOwn : other, Spread(tag, green, 1), IsRedRow ? other : spreadOwn, out + 3 * x);
}

/// StoreByLanePairs from `begin` for as long as vectors start before `end`. Each vector looks two columns to one side
/// and one to the other.
template <bool IsRedRow, class Tag>
void StoreAlongRowByLanePairs(Tag tag, const Window<3>& mosaic, hn::Vec<Tag> greenLanes, bool greenInOddLanes,
                              size_t begin, size_t end, uint8_t* out)
{
    const auto isGreen = hn::MaskFromVec(greenLanes);
    if (greenInOddLanes)
        for (size_t x = begin; x < end; x += hn::Lanes(tag))
            StoreByLanePairs<IsRedRow, true>(tag, mosaic, x, isGreen, out);
    else
        for (size_t x = begin; x < end; x += hn::Lanes(tag))
            StoreByLanePairs<IsRedRow, false>(tag, mosaic, x, isGreen, out);
}

#endif

} // namespace
} // namespace pz::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
