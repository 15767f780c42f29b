#include "platform/imageproc/RowKernels.h"

#include <cstring>

// Highway includes this file again for each instruction set.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/imageproc/RowKernels.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace pz::HWY_NAMESPACE
{
namespace
{

namespace hn = hwy::HWY_NAMESPACE;

// All arithmetic is on integers, which is why every instruction set gives the same bytes.
using ByteTag = hn::CappedTag<uint8_t, kMaxLanes>;
using WordTag = hn::CappedTag<int16_t, kMaxLanes / 2>;
using Bytes = hn::Vec<ByteTag>;
using Words = hn::Vec<WordTag>;
constexpr ByteTag kBytes;
constexpr WordTag kWords;
constexpr hn::Rebind<uint8_t, WordTag> kBytePerWord;

constexpr bool kVectorised = HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128;
constexpr uint8_t kDefectThreshold = 32;

HWY_INLINE Bytes LoadBytes(const uint8_t* pixels)
{
    return hn::LoadU(kBytes, pixels);
}

HWY_INLINE Words LoadWidened(const uint8_t* pixels)
{
    return hn::PromoteTo(kWords, hn::LoadU(kBytePerWord, pixels));
}

HWY_INLINE void StoreSaturated(Words levels, uint8_t* pixels)
{
    hn::StoreU(hn::DemoteTo(kBytePerWord, levels), kBytePerWord, pixels);
}

/// Drops the bits of the fraction.
template <int Bits>
HWY_INLINE Words Rounded(Words value)
{
    return hn::ShiftRight<Bits>(hn::Add(value, hn::Set(kWords, 1 << (Bits - 1))));
}

HWY_INLINE Words Times(int16_t factor, Words value)
{
    return hn::Mul(hn::Set(kWords, factor), value);
}

/// All bits are set in the lanes, from column x on, that hold a green pixel of the mosaic.
template <class Tag>
HWY_INLINE hn::Vec<Tag> GreenLanes(Tag tag, size_t x, bool startsWithGreen)
{
    const auto first = static_cast<hn::TFromD<Tag>>(x + startsWithGreen);
    const auto columns = hn::Add(hn::Iota(tag, 0), hn::Set(tag, first));
    return hn::Sub(hn::Zero(tag), hn::And(columns, hn::Set(tag, 1)));
}

/// Unlike IfThenElse it has no branch in the baseline's single lane, so the compiler can still vectorise that loop.
template <class Vector>
HWY_INLINE Vector Choose(Vector bits, Vector whereSet, Vector whereClear)
{
    return hn::Xor(whereClear, hn::And(bits, hn::Xor(whereSet, whereClear)));
}

void Narrow(const uint8_t* HWY_RESTRICT in, int shift, uint8_t* HWY_RESTRICT out, size_t count)
{
    const size_t lanes = hn::Lanes(kWords);
    const Words lowByte = hn::Set(kWords, 0xFF);
    size_t x = 0;
    for (; x + lanes <= count; x += lanes)
    {
        const Words pixels = hn::LoadU(kWords, reinterpret_cast<const int16_t*>(in) + x);
        StoreSaturated(hn::And(hn::ShiftRightSame(pixels, shift), lowByte), out + x);
    }
    for (; x < count; ++x)
        out[x] = static_cast<uint8_t>((in[2 * x] | in[2 * x + 1] << 8) >> shift);
}

#if HWY_TARGET != HWY_SCALAR
/// A byte shuffle reaches 16 entries, so the bits above the lowest four choose among shuffles, one bit at a time.
template <int Entries>
HWY_INLINE Bytes LookUpAmong(const uint8_t* entries, Bytes levels)
{
    if constexpr (Entries == 16)
        return hn::TableLookupBytes(hn::LoadDup128(kBytes, entries), hn::And(levels, hn::Set(kBytes, 15)));
    else
    {
        constexpr int kHalf = Entries / 2;
        return hn::IfThenElse(hn::TestBit(levels, hn::Set(kBytes, kHalf)), LookUpAmong<kHalf>(entries + kHalf, levels),
                              LookUpAmong<kHalf>(entries, levels));
    }
}
#endif

void LookUp(const uint8_t* in, const uint8_t* lut, uint8_t* out, size_t count)
{
    size_t x = 0;
#if HWY_TARGET != HWY_SCALAR
    // No store can alias a local copy, so it stays in registers.
    alignas(16) uint8_t entries[256];
    std::memcpy(entries, lut, sizeof entries);
    // With fewer lanes, sixteen shuffles take longer than reading the table pixel by pixel.
    if (const size_t lanes = hn::Lanes(kBytes); lanes >= 32)
        for (; x + lanes <= count; x += lanes)
            hn::StoreU(LookUpAmong<256>(entries, LoadBytes(in + x)), kBytes, out + x);
#endif
    for (; x < count; ++x)
        out[x] = lut[in[x]];
}

HWY_INLINE void InterleaveVector(const Planes& in, size_t x, uint8_t* out)
{
    hn::StoreInterleaved3(LoadBytes(in[0] + x), LoadBytes(in[1] + x), LoadBytes(in[2] + x), kBytes, out);
}

void Interleave(const Planes& planes, uint8_t* HWY_RESTRICT out, size_t count)
{
    const Planes in{planes[0], planes[1], planes[2]};
    const size_t lanes = hn::Lanes(kBytes);
    if (count < lanes)
    {
        uint8_t whole[3 * kMaxLanes];
        InterleaveVector(in, 0, whole);
        std::memcpy(out, whole, 3 * count);
        return;
    }

    const size_t last = count - lanes;
    for (size_t x = 0; x < last; x += lanes)
        InterleaveVector(in, x, out + 3 * x);
    InterleaveVector(in, last, out + 3 * last);
}

HWY_INLINE Bytes Min3(Bytes a, Bytes b, Bytes c)
{
    return hn::Min(hn::Min(a, b), c);
}

HWY_INLINE Bytes Max3(Bytes a, Bytes b, Bytes c)
{
    return hn::Max(hn::Max(a, b), c);
}

HWY_INLINE Bytes Median3(Bytes a, Bytes b, Bytes c)
{
    return hn::Max(hn::Min(a, b), hn::Min(hn::Max(a, b), c));
}

using Reduction = Bytes (*)(Bytes, Bytes, Bytes);

template <Reduction Reduce>
HWY_INLINE Bytes AlongRow(const uint8_t* pixels, size_t distance = 1)
{
    return Reduce(LoadBytes(pixels - distance), LoadBytes(pixels), LoadBytes(pixels + distance));
}

template <Reduction OfRow, Reduction OfResults>
HWY_INLINE Bytes OverWindow(const Window<3>& in, size_t x)
{
    return OfResults(AlongRow<OfRow>(in[0] + x), AlongRow<OfRow>(in[1] + x), AlongRow<OfRow>(in[2] + x));
}

void CorrectDefects(Window<3> in, size_t distance, uint8_t* HWY_RESTRICT out, size_t count)
{
    for (size_t x = 0; x < count; x += hn::Lanes(kBytes))
    {
        const Bytes left = LoadBytes(in[1] + x - distance);
        const Bytes right = LoadBytes(in[1] + x + distance);
        const Bytes low =
            Min3(AlongRow<Min3>(in[0] + x, distance), hn::Min(left, right), AlongRow<Min3>(in[2] + x, distance));
        const Bytes high =
            Max3(AlongRow<Max3>(in[0] + x, distance), hn::Max(left, right), AlongRow<Max3>(in[2] + x, distance));
        const Bytes pixel = LoadBytes(in[1] + x);
        const Bytes closest = hn::Min(hn::Max(pixel, low), high);
        const Bytes excess = hn::Sub(hn::Max(pixel, closest), hn::Min(pixel, closest));
        hn::StoreU(hn::IfThenElse(hn::Gt(excess, hn::Set(kBytes, kDefectThreshold)), closest, pixel), kBytes, out + x);
    }
}

/// (a + b + c + d + 2) / 4 without leaving bytes: the mean of two means is one too high where both levels rounded up.
template <class Tag, class Vector = hn::Vec<Tag>>
HWY_INLINE Vector Mean4(Tag tag, Vector a, Vector b, Vector c, Vector d)
{
    const Vector first = hn::AverageRound(a, b);
    const Vector second = hn::AverageRound(c, d);
    const Vector roundedTwice = hn::And(hn::Or(hn::Xor(a, b), hn::Xor(c, d)), hn::Xor(first, second));
    return hn::Sub(hn::AverageRound(first, second), hn::And(roundedTwice, hn::Set(tag, 1)));
}

/// Where a vector of pixels starts, and where those of its neighbours do.
struct Columns
{
    ptrdiff_t left, middle, right;
};

HWY_INLINE Columns Around(size_t x)
{
    const auto middle = static_cast<ptrdiff_t>(x);
    return {middle - 1, middle, middle + 1};
}

template <class Tag, class Vector = hn::Vec<Tag>>
HWY_INLINE void BilinearVector(Tag tag, const Window<3>& mosaic, Columns x, Vector isGreen, Vector& own, Vector& green,
                               Vector& other)
{
    const auto [above, row, below] = mosaic;
    const Vector pixel = hn::LoadU(tag, row + x.middle);
    const Vector left = hn::LoadU(tag, row + x.left);
    const Vector right = hn::LoadU(tag, row + x.right);
    const Vector up = hn::LoadU(tag, above + x.middle);
    const Vector down = hn::LoadU(tag, below + x.middle);
    const Vector corners = Mean4(tag, hn::LoadU(tag, above + x.left), hn::LoadU(tag, above + x.right),
                                 hn::LoadU(tag, below + x.left), hn::LoadU(tag, below + x.right));

    own = Choose(isGreen, hn::AverageRound(left, right), pixel);
    green = Choose(isGreen, pixel, Mean4(tag, left, right, up, down));
    other = Choose(isGreen, hn::AverageRound(up, down), corners);
}

void Bilinear(Window<3> mosaic, bool startsWithGreen, uint8_t* HWY_RESTRICT own, uint8_t* HWY_RESTRICT green,
              uint8_t* HWY_RESTRICT other, size_t count)
{
    for (size_t x = 0; x < count; x += hn::Lanes(kBytes))
    {
        Bytes owns, greens, others;
        BilinearVector(kBytes, mosaic, Around(x), GreenLanes(kBytes, x, startsWithGreen), owns, greens, others);
        hn::StoreU(owns, kBytes, own + x);
        hn::StoreU(greens, kBytes, green + x);
        hn::StoreU(others, kBytes, other + x);
    }
}

template <bool IsRedRow, class Tag, class Vector = hn::Vec<Tag>>
HWY_INLINE void StoreBilinear(Tag tag, const Window<3>& mosaic, Columns x, Vector isGreen, uint8_t* out)
{
    Vector own, green, other;
    BilinearVector(tag, mosaic, x, isGreen, own, green, other);
    hn::StoreInterleaved3(IsRedRow ? own : other, green, IsRedRow ? other : own, tag, out + 3 * x.middle);
}

/// The row's colour is a template argument because a branch in the loop would keep the shuffle patterns in it, too.
/// The window is a reference because, given a copy, GCC loads every vector twice and the row takes 70 % longer.
template <bool IsRedRow>
void BilinearRowToRgb(const Window<3>& mosaic, bool startsWithGreen, uint8_t* HWY_RESTRICT out, size_t count)
{
    constexpr hn::CappedTag<uint8_t, 1> kOne;
    const size_t lanes = hn::Lanes(kBytes);
    const size_t last = count - 1;
    const auto store = [&](auto tag, Columns x) HWY_ATTR {
        StoreBilinear<IsRedRow>(tag, mosaic, x, GreenLanes(tag, static_cast<size_t>(x.middle), startsWithGreen), out);
    };

    store(kOne, {1, 0, 1});
    if (lanes % 2 == 0 && last > lanes)
    {
        const auto isGreen = GreenLanes(kBytes, 1, startsWithGreen);
        for (size_t x = 1; x < last - lanes; x += lanes)
            StoreBilinear<IsRedRow>(kBytes, mosaic, Around(x), isGreen, out);
        store(kBytes, Around(last - lanes));
    }
    else
        for (size_t x = 1; x < last; ++x)
            store(kOne, Around(x));
    const Columns border = Around(last);
    store(kOne, {border.left, border.middle, border.left});
}

void BilinearToRgb(const Window<3>& mosaic, bool startsWithGreen, bool isRedRow, uint8_t* out, size_t count)
{
    (isRedRow ? BilinearRowToRgb<true> : BilinearRowToRgb<false>)(mosaic, startsWithGreen, out, count);
}

HWY_INLINE Words Sum(const uint8_t* a, const uint8_t* b)
{
    return hn::Add(LoadWidened(a), LoadWidened(b));
}

HWY_INLINE Words Difference(const uint8_t* a, const uint8_t* b)
{
    return hn::Sub(LoadWidened(a), LoadWidened(b));
}

/// What five pixels along one axis say about the green of the red or blue pixel in their middle: the estimate in
/// quarters, and how much the picture changes along that axis.
HWY_INLINE void EstimateGreen(const Window<5>& line, size_t x, Words& quarters, Words& change)
{
    const Words curvature = hn::Sub(Sum(line[2] + x, line[2] + x), Sum(line[0] + x, line[4] + x));
    quarters = hn::Add(Times(2, Sum(line[1] + x, line[3] + x)), curvature);
    change = hn::Add(hn::Abs(Difference(line[1] + x, line[3] + x)), hn::Abs(curvature));
}

void GreenAlongEdges(Window<5> mosaic, bool startsWithGreen, uint8_t* HWY_RESTRICT green, size_t count)
{
    const uint8_t* row = mosaic[2];
    for (size_t x = 0; x < count; x += hn::Lanes(kWords))
    {
        Words inRow, rowChange, inColumn, columnChange;
        EstimateGreen({row - 2, row - 1, row, row + 1, row + 2}, x, inRow, rowChange);
        EstimateGreen(mosaic, x, inColumn, columnChange);

        // The calmer axis counts twice; in a tie each counts once.
        const Words rowIsCalmer = hn::ShiftRight<15>(hn::Sub(rowChange, columnChange));
        const Words columnIsCalmer = hn::ShiftRight<15>(hn::Sub(columnChange, rowChange));
        const Words eighths = hn::Add(Choose(rowIsCalmer, inRow, inColumn), Choose(columnIsCalmer, inColumn, inRow));
        StoreSaturated(Choose(GreenLanes(kWords, x, startsWithGreen), LoadWidened(row + x), Rounded<3>(eighths)),
                       green + x);
    }
}

/// The sum of the differences from green of the pixels to the left and to the right.
HWY_INLINE Words TintBeside(const uint8_t* mosaic, const uint8_t* green)
{
    return hn::Add(Difference(mosaic - 1, green - 1), Difference(mosaic + 1, green + 1));
}

void ColorsFromGreen(Window<3> mosaic, Window<3> green, bool startsWithGreen, uint8_t* HWY_RESTRICT own,
                     uint8_t* HWY_RESTRICT other, size_t count)
{
    for (size_t x = 0; x < count; x += hn::Lanes(kWords))
    {
        const Words inRow = TintBeside(mosaic[1] + x, green[1] + x);
        const Words inColumn =
            hn::Add(Difference(mosaic[0] + x, green[0] + x), Difference(mosaic[2] + x, green[2] + x));
        const Words corners = hn::Add(TintBeside(mosaic[0] + x, green[0] + x), TintBeside(mosaic[2] + x, green[2] + x));

        const Words level = LoadWidened(green[1] + x);
        const Words isGreen = GreenLanes(kWords, x, startsWithGreen);
        StoreSaturated(Choose(isGreen, hn::Add(level, Rounded<1>(inRow)), LoadWidened(mosaic[1] + x)), own + x);
        StoreSaturated(hn::Add(level, Choose(isGreen, Rounded<1>(inColumn), Rounded<2>(corners))), other + x);
    }
}

void Median(Window<3> in, uint8_t* HWY_RESTRICT out, size_t count)
{
    // The median of nine is that of the rows' highest minimum, middle median and lowest maximum.
    for (size_t x = 0; x < count; x += hn::Lanes(kBytes))
        hn::StoreU(
            Median3(OverWindow<Min3, Max3>(in, x), OverWindow<Median3, Median3>(in, x), OverWindow<Max3, Min3>(in, x)),
            kBytes, out + x);
}

/// Weighted 1, 2, 1.
HWY_INLINE Words BlurAlongRow(const uint8_t* pixels)
{
    return hn::Add(Sum(pixels - 1, pixels + 1), Sum(pixels, pixels));
}

void Sharpen(Window<3> in, int16_t factor, uint8_t* HWY_RESTRICT out, size_t count)
{
    const auto [above, row, below] = in;
    for (size_t x = 0; x < count; x += hn::Lanes(kWords))
    {
        const Words pixel = LoadWidened(row + x);
        const Words blurred =
            hn::Add(hn::Add(BlurAlongRow(above + x), BlurAlongRow(below + x)), Times(2, BlurAlongRow(row + x)));
        // The detail has 7 bits of fraction and the factor 12, of which the high half of their product keeps 3.
        const Words detail = Times(8, hn::Sub(Times(16, pixel), blurred));
        StoreSaturated(hn::Add(pixel, Rounded<3>(hn::MulHigh(detail, hn::Set(kWords, factor)))), out + x);
    }
}

/// The levels have 7 bits of fraction and the weights 12, of which the high half of a product keeps 3.
HWY_INLINE Words Weighted(const int16_t* weights, Words red, Words green, Words blue)
{
    const Words sum =
        hn::Add(hn::MulHigh(red, hn::Set(kWords, weights[0])), hn::MulHigh(green, hn::Set(kWords, weights[1])));
    return Rounded<3>(hn::Add(sum, hn::MulHigh(blue, hn::Set(kWords, weights[2]))));
}

void MixColors(Planes planes, const ColorMatrix& matrix, size_t count)
{
    const auto [reds, greens, blues] = planes;
    const ColorMatrix weights = matrix;
    for (size_t x = 0; x < count; x += hn::Lanes(kWords))
    {
        const Words red = hn::ShiftLeft<7>(LoadWidened(reds + x));
        const Words green = hn::ShiftLeft<7>(LoadWidened(greens + x));
        const Words blue = hn::ShiftLeft<7>(LoadWidened(blues + x));
        StoreSaturated(Weighted(&weights[0], red, green, blue), reds + x);
        StoreSaturated(Weighted(&weights[3], red, green, blue), greens + x);
        StoreSaturated(Weighted(&weights[6], red, green, blue), blues + x);
    }
}

} // namespace

const RowKernels* Kernels()
{
    static constexpr RowKernels kKernels{
        .vectorised = kVectorised,
        .narrow = Narrow,
        .lookUp = LookUp,
        .interleave = Interleave,
        .bilinearToRgb = BilinearToRgb,
        .correctDefects = CorrectDefects,
        .bilinear = Bilinear,
        .greenAlongEdges = GreenAlongEdges,
        .colorsFromGreen = ColorsFromGreen,
        .median = Median,
        .sharpen = Sharpen,
        .mixColors = MixColors,
    };
    return &kKernels;
}

} // namespace pz::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace pz
{

HWY_EXPORT(Kernels);

const RowKernels& BestKernels()
{
    return *HWY_DYNAMIC_DISPATCH(Kernels)();
}

const RowKernels& BaselineKernels()
{
    return *HWY_STATIC_DISPATCH(Kernels)();
}

} // namespace pz
#endif
