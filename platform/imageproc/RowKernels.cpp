#include "platform/imageproc/RowKernels.h"

#include <algorithm>
#include <cstring>

// Highway includes this file again for each instruction set.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/imageproc/RowKernels.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "platform/imageproc/LanePairs-inl.h"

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

/// The bits are set or clear in whole lanes. In the baseline's single lane IfThenElse is a branch, which would stop
/// the compiler from vectorising that loop; elsewhere it is one instruction instead of three.
template <class Vector>
HWY_INLINE Vector Choose(Vector bits, Vector whereSet, Vector whereClear)
{
    if constexpr (kVectorised)
        return hn::IfThenElse(hn::MaskFromVec(bits), whereSet, whereClear);
    else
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
    const Pair<Vector> beside = PairOf(hn::LoadU(tag, row + x.left), hn::LoadU(tag, row + x.right));
    const Pair<Vector> vertical = PairOf(hn::LoadU(tag, above + x.middle), hn::LoadU(tag, below + x.middle));
    const Vector corners = MeanOfPairs(tag, PairOf(hn::LoadU(tag, above + x.left), hn::LoadU(tag, above + x.right)),
                                       PairOf(hn::LoadU(tag, below + x.left), hn::LoadU(tag, below + x.right)));

    own = Choose(isGreen, beside.mean, pixel);
    green = Choose(isGreen, pixel, MeanOfPairs(tag, beside, vertical));
    other = Choose(isGreen, vertical.mean, corners);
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

/// own, green and other are red, green and blue in a red row, and blue, green and red in a blue one.
template <bool IsRedRow, class Tag, class Vector = hn::Vec<Tag>>
HWY_INLINE void StoreRgb(Tag tag, Vector own, Vector green, Vector other, uint8_t* out)
{
    hn::StoreInterleaved3(IsRedRow ? own : other, green, IsRedRow ? other : own, tag, out);
}

/// One pixel with plain arithmetic, for the borders and what whole vectors leave. Beyond a border the neighbours'
/// columns mirror, so `left` and `right` are the same there.
template <bool IsRedRow>
void StoreBilinearPixel(const Window<3>& mosaic, size_t x, size_t left, size_t right, bool isGreen, uint8_t* out)
{
    const auto [above, row, below] = mosaic;
    const auto mean2 = [](int a, int b) { return static_cast<uint8_t>((a + b + 1) / 2); };
    const auto mean4 = [](int a, int b, int c, int d) { return static_cast<uint8_t>((a + b + c + d + 2) / 4); };
    const uint8_t own = isGreen ? mean2(row[left], row[right]) : row[x];
    const uint8_t green = isGreen ? row[x] : mean4(row[left], row[right], above[x], below[x]);
    const uint8_t other =
        isGreen ? mean2(above[x], below[x]) : mean4(above[left], above[right], below[left], below[right]);
    uint8_t* rgb = out + 3 * x;
    rgb[0] = IsRedRow ? own : other;
    rgb[1] = green;
    rgb[2] = IsRedRow ? other : own;
}

/// BilinearVector from `begin` to `end`. The last vector ends at `end` and overlaps the one before it, so `end` must
/// lie a whole vector beyond the first pixel.
template <bool IsRedRow>
HWY_INLINE void StoreBilinearVectors(const Window<3>& mosaic, bool startsWithGreen, size_t begin, size_t end,
                                     uint8_t* out)
{
    const size_t lanes = hn::Lanes(kBytes);
    for (size_t x = begin; x < end; x += lanes)
    {
        const size_t at = std::min(x, end - lanes);
        Bytes own, green, other;
        BilinearVector(kBytes, mosaic, Around(at), GreenLanes(kBytes, at, startsWithGreen), own, green, other);
        StoreRgb<IsRedRow>(kBytes, own, green, other, out + 3 * at);
    }
}

/// The row's colour is a template argument because a branch in the loop would keep the shuffle patterns in it, too.
/// The window is a reference because, given a copy, GCC loads every vector twice and the row takes 70 % longer.
template <bool IsRedRow>
void BilinearRowToRgb(const Window<3>& mosaic, bool startsWithGreen, uint8_t* HWY_RESTRICT out, size_t count)
{
    const size_t lanes = hn::Lanes(kBytes);
    const size_t last = count - 1;
    const auto storePixel = [&](size_t x, size_t left, size_t right) {
        StoreBilinearPixel<IsRedRow>(mosaic, x, left, right, (x + startsWithGreen) % 2 == 1, out);
    };

    storePixel(0, 1, 1);
    storePixel(last, last - 1, last - 1);
    if (lanes % 2 != 0 || last <= lanes)
    {
        for (size_t x = 1; x < last; ++x)
            storePixel(x, x - 1, x + 1);
        return;
    }
    // Where the vectors of BilinearVector begin.
    size_t plain = 1;
#if HWY_TARGET != HWY_SCALAR
    // Vectors by pairs of lanes look two columns to one side and one to the other, and start at an even column.
    if constexpr (kHasLanePairs<ByteTag>)
        if (last > lanes + 2)
        {
            storePixel(1, 0, 2);
            StoreAlongRowByLanePairs<IsRedRow>(kBytes, mosaic, GreenLanes(kBytes, 2, startsWithGreen), !startsWithGreen,
                                               2, last - lanes, out);
            plain = last - lanes;
        }
#endif
    StoreBilinearVectors<IsRedRow>(mosaic, startsWithGreen, plain, last, out);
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
