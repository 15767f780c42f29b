// What the steps do to a picture, judged without a second version of their arithmetic.
#include "tests/imageproc/Reference.h"

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

namespace
{

using Rgb = std::array<int, 3>;

// PZ_LAYOUT_NONE is left out, as it describes a picture without a mosaic.
constexpr PzColorFilterLayout kLayouts[] = {PZ_LAYOUT_RG, PZ_LAYOUT_GB, PZ_LAYOUT_GR, PZ_LAYOUT_BG};

// The colour has one level for each channel, in the order red, green, blue.
Picture Flat(int width, int height, Rgb color)
{
    return Picture::Paint(width, height, 3, [&](int, int, int c) { return color[c]; });
}

// Keeps at each pixel only the channel that its filter lets through, as a sensor would. With
// PZ_LAYOUT_NONE, ColorAt gives 0 everywhere, so the red channel is kept.
Picture Mosaic(const Picture& scene, PzColorFilterLayout layout)
{
    return Picture::Paint(scene.width, scene.height, 1,
                          [&](int x, int y, int) { return scene.At(x, y, reference::ColorAt(layout, x, y)); });
}

// Closeness in decibels, higher being closer. If every byte is off by 1, the squares sum to the
// number of bytes and the result is 10 * log10(65025), about 48.1. Equal pictures divide by zero
// and give infinity.
double Psnr(const Picture& picture, const Picture& truth)
{
    double squares = 0;
    for (size_t i = 0; i < truth.bytes.size(); ++i)
        squares += std::pow(picture.bytes[i] - truth.bytes[i], 2);
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(truth.bytes.size()) / squares);
}

// Asks for the length with a null buffer first, then fills a buffer of that length.
Bytes Lut(int32_t contrast, double gamma, int32_t lightness)
{
    uint16_t length = 0;
    EXPECT_EQ(PzGetLut(contrast, gamma, lightness, nullptr, &length), PZ_SUCCESS);
    Bytes lut(length);
    EXPECT_EQ(PzGetLut(contrast, gamma, lightness, lut.data(), &length), PZ_SUCCESS);
    return lut;
}

/// Starts with parameters that change nothing.
class Improvement : public testing::Test
{
protected:
    // No correction and a saturation of 64 leave colours as they are. The table must be filled
    // here, as m_color only points to it.
    Improvement() { SetColorTable(0, 64); }

    void SetColorTable(int64_t correction, int32_t saturation)
    {
        EXPECT_EQ(PzCalcColorCorrectionTable(correction, saturation, m_table.data(), kPzColorTableLength), PZ_SUCCESS);
    }

    // Uses the layout of m_color for both the mosaic and the processing, so a test that changes
    // the layout changes them together.
    Picture Improve(const Picture& scene) const { return Process(Mosaic(scene, m_color.layout), m_color); }

    // Declared before the parameters, whose initializers take its address.
    const Bytes m_lut = Lut(0, 1, 0);
    std::array<int16_t, kPzColorTableLength> m_table{};
    // The fields go by position, and here sharpen comes second; the colour parameters have denoise
    // in that place.
    PzMonoProcessParam m_mono{false, false, false, 1, m_lut.data(), kPzLutLength};
    // Points into m_table, so a later SetColorTable takes effect without touching these
    // parameters.
    PzColorProcessParam m_color{false,
                                false,
                                false,
                                false,
                                m_table.data(),
                                kPzColorTableLength,
                                1,
                                m_lut.data(),
                                kPzLutLength,
                                PZ_CONVERT_BILINEAR,
                                PZ_LAYOUT_RG,
                                false};
};

/// Rings that grow finer, on colours that change slowly: as in most scenes, the detail is in the brightness.
Picture Rings()
{
    return Picture::Paint(160, 120, 3, [](int x, int y, int c) {
        // Brightness stays between 0.25 and 0.95, so no level is clipped. The phase grows with the
        // square of the distance from the corner, down to rings about 4 pixels wide at the far
        // end.
        const double brightness = 0.6 + 0.35 * std::sin((x * x + y * y) / 260.0);
        return static_cast<int>(brightness * Rgb{250 - x / 2, 200, 130 + y}[c]);
    });
}

TEST(Interpolation, KeepsAFlatColorUpToTheBorders)
{
    // Each colour is averaged from equal levels, so any deviation means that a pixel of another
    // colour was mixed in. The sizes cover the smallest mosaic, an odd width and a wide row.
    for (const PzColorFilterLayout layout : kLayouts)
        for (const uint32_t type : {PZ_CONVERT_BILINEAR, PZ_CONVERT_EDGE_DIRECTED})
            for (const Picture& scene : {Flat(2, 2, {250, 90, 7}), Flat(3, 2, {0, 255, 30}), Flat(67, 5, {9, 20, 255})})
                EXPECT_EQ(ToRgb(Mosaic(scene, layout), type, layout, false).bytes, scene.bytes)
                    << layout << " " << type;
}

TEST(Interpolation, FollowingEdgesComesCloserToTheScene)
{
    const Picture scene = Rings();
    for (const PzColorFilterLayout layout : kLayouts)
    {
        const Picture raw = Mosaic(scene, layout);
        const double bilinear = Psnr(ToRgb(raw, PZ_CONVERT_BILINEAR, layout, false), scene);
        const double directed = Psnr(ToRgb(raw, PZ_CONVERT_EDGE_DIRECTED, layout, false), scene);
        RecordProperty("psnr", testing::PrintToString(std::pair(bilinear, directed)));
        // A lead of 5 decibels means a mean squared error about 3.2 times smaller.
        EXPECT_GT(directed, bilinear + 5) << layout;
    }
}

TEST(LookupTable, AppliesGammaThenContrastThenLightness)
{
    // The last case tells the order and the rounding: level 100 becomes 159.7 by gamma, 191.4 by
    // contrast and 201.4 by lightness, so 201. Rounding after gamma would give 202.
    const struct
    {
        // The level, as a fraction of 255, is raised to 1 / gamma: with gamma 2, level 64 becomes
        // 255 * sqrt(64 / 255), about 128.
        double gamma;
        // A percentage that stretches the distance from 128: 100 doubles it, so 100 becomes 128 -
        // 2 * 28 = 72, and -50 halves it, so 0 becomes 64.
        int32_t contrast;
        // Added to the level and then clipped: 149 - 150 ends at 0 and 106 + 150 at 255.
        int32_t lightness;
        int level;
        int expected;
    } cases[] = {{1, 100, 0, 100, 72}, {1, -50, 0, 0, 64},    {2, 0, 0, 64, 128},   {0.5, 0, 0, 128, 64},
                 {1, 0, -150, 149, 0}, {1, 0, 150, 106, 255}, {2, 100, 10, 16, 10}, {2, 100, 10, 100, 201}};
    for (const auto& test : cases)
        EXPECT_EQ(Lut(test.contrast, test.gamma, test.lightness)[test.level], test.expected) << test.level;
}

TEST_F(Improvement, NeutralSettingsChangeNothing)
{
    // Each row multiplies x by an odd number, 1 to 7, so it holds all 256 levels in an order of
    // its own.
    const Picture raw = Picture::Paint(256, 4, 1, [](int x, int y, int) { return x * (2 * y + 1) % 256; });
    EXPECT_EQ(Process(raw, m_mono).bytes, raw.bytes);
    EXPECT_EQ(Process(raw, m_color).bytes, ToRgb(raw, PZ_CONVERT_BILINEAR, PZ_LAYOUT_RG, false).bytes);
}

TEST_F(Improvement, ColorTableFollowsItsDocumentation)
{
    const struct
    {
        // Each of the six low bytes is a signed weight in 128ths that moves one colour towards
        // another. With 0x40, red goes halfway to green, from 160 to 130; with 0xC0 in the second
        // byte it goes away from blue by half of 100, to 210. The top two bytes have no effect.
        int64_t correction;
        // In 64ths of the distance from grey, which is 0.299 * 160 + 0.587 * 100 + 0.114 * 60 =
        // 113. Saturation 0 leaves grey and 128 doubles the distance. The last case gives 104, the
        // grey of the corrected red 130, so correction comes first.
        int32_t saturation;
        Rgb expected;
    } cases[] = {
        {0x40, 64, {130, 100, 60}},
        {0xC0'00, 64, {210, 100, 60}},
        {0x40'00'00, 64, {160, 130, 60}},
        {0xC0'00'00'00, 64, {160, 120, 60}},
        {0x40'00'00'00'00, 64, {160, 100, 110}},
        {0xC0'00'00'00'00'00, 64, {160, 100, 40}},
        {0x7FFF'0000'0000'0000, 64, {160, 100, 60}},
        {0, 0, {113, 113, 113}},
        {0, 128, {207, 87, 7}},
        {0x40, 0, {104, 104, 104}},
    };
    for (const auto& test : cases)
    {
        SetColorTable(test.correction, test.saturation);
        // Interpolation keeps a flat colour exactly, so only the table can change the result.
        EXPECT_EQ(Improve(Flat(2, 2, {160, 100, 60})).bytes, Flat(2, 2, test.expected).bytes) << test.correction;
    }
}

TEST_F(Improvement, GreyStaysGreyWithAnyColorTable)
{
    const Picture ramp = Picture::Paint(256, 1, 3, [](int x, int, int) { return x; });
    // Without a mosaic each level goes to all three channels, and the ramp arrives as grey.
    m_color.layout = PZ_LAYOUT_NONE;
    std::mt19937_64 random;
    for (int32_t saturation = 0; saturation <= 128; ++saturation)
    {
        // The table moves colours only by their differences, which are zero for grey, so random
        // weights must not matter.
        SetColorTable(static_cast<int64_t>(random()), saturation);
        ASSERT_EQ(Improve(ramp).bytes, ramp.bytes) << saturation;
    }
}

TEST_F(Improvement, ADefectDisappearsWhereverItIsButALineStays)
{
    m_mono.correctDefects = m_color.correctDefects = true;
    const Picture scene = Flat(7, 6, {60, 120, 180});
    const Picture grey = Picture::Paint(7, 6, 1, [](int, int, int) { return 100; });
    // One defect at a time in a fresh copy, at every position including corners and borders. Both
    // 0 and 255 lie at least 60 from the levels around them, well beyond the reference's threshold
    // of 32.
    for (size_t i = 0; i < grey.bytes.size(); ++i)
    {
        Picture mosaic = Mosaic(scene, m_color.layout);
        Picture mono = grey;
        mosaic.bytes[i] = mono.bytes[i] = i % 3 == 0 ? 0 : 255;
        EXPECT_EQ(Process(mosaic, m_color).bytes, scene.bytes) << i;
        EXPECT_EQ(Process(mono, m_mono).bytes, grey.bytes) << i;
    }

    // Each bright pixel has bright ones above or below it, so it lies within the range of its
    // neighbours and must survive.
    const Picture line = Picture::Paint(7, 6, 1, [](int x, int, int) { return x == 3 ? 255 : 0; });
    EXPECT_EQ(Process(line, m_mono).bytes, line.bytes);
}

TEST_F(Improvement, SharpeningSteepensAnEdgeByItsFactor)
{
    const Picture edge{6, 1, 1, {80, 80, 80, 160, 160, 160}};
    m_mono.sharpen = true;
    m_mono.sharpenFactor = 2.5;
    // The blur weighs 1, 2, 1: at the third pixel it gives (80 + 160 + 160) / 4 = 100. The
    // difference of -20 times 2.5 is -50, so 80 becomes 30, and its neighbour rises from 160 to
    // 210 likewise.
    EXPECT_THAT(Process(edge, m_mono).bytes, testing::ElementsAre(80, 80, 30, 210, 160, 160));
}

TEST_F(Improvement, DenoisingComesCloserToTheScene)
{
    // Levels run from 60 to 194, so noise of up to 20 either way is not clipped.
    const Picture scene = Picture::Paint(64, 64, 3, [](int x, int y, int c) { return 60 + 20 * c + x + y / 2; });
    std::mt19937 random;
    const Picture noisy = Picture::Paint(
        64, 64, 3, [&](int x, int y, int c) { return scene.At(x, y, c) + static_cast<int>(random() % 41) - 20; });
    // Measured while denoise is still off; the same noisy picture is then processed again with it
    // on.
    const double before = Psnr(Improve(noisy), scene);
    m_color.denoise = true;
    EXPECT_GT(Psnr(Improve(noisy), scene), before + 2);
}

TEST_F(Improvement, BadArgumentsAreRefusedBeforeAnythingIsWritten)
{
    // Four pixels of 16 bits, the most that a call below could read.
    const Bytes source(8);
    // The filler shows at the end whether any of the refused calls wrote to the buffer they share.
    Bytes result(kPzLutLength, 77);
    const uint8_t* in = source.data();
    uint8_t* out = result.data();
    uint16_t length = kPzLutLength;
    uint16_t tooShort = kPzLutLength - 1;
    // Changes a single field of valid parameters, so the refusal can have only that cause.
    // Sharpening is on, so that its factor matters.
    const auto colorWith = [&](auto member, auto value) {
        PzColorProcessParam param = m_color;
        param.sharpen = true;
        param.*member = value;
        return PzProcessColorImage(in, out, 2, 2, &param);
    };

    // Each call breaks one rule, such as a null pointer, an empty size or a table that is one
    // entry short.
    const tagPZ_STATUS invalid[] = {
        PzConvertRaw16ToRaw8(nullptr, out, 2, 2, 0),
        PzConvertRaw16ToRaw8(in, out, 2, 0, 0),
        PzConvertRaw8ToRGB24(in, nullptr, 2, 2, 0, PZ_LAYOUT_RG, false),
        PzConvertRaw8ToRGB24(in, out, 0, 2, 0, PZ_LAYOUT_RG, false),
        PzConvertRaw8ToRGB24(in, out, 2, 2, 2, PZ_LAYOUT_NONE, false),
        PzConvertRaw8ToRGB24(in, out, 2, 2, 0, PzColorFilterLayout{5}, false),
        PzGetLut(0, 1, 0, out, nullptr),
        PzGetLut(0, 1, 0, out, &tooShort),
        PzCalcColorCorrectionTable(0, 64, m_table.data(), 17),
        PzProcessMonoImage(in, out, 2, 2, nullptr),
        PzProcessColorImage(in, out, 2, 2, nullptr),
        colorWith(&PzColorProcessParam::lut, nullptr),
        colorWith(&PzColorProcessParam::lutLength, tooShort),
        colorWith(&PzColorProcessParam::colorTable, nullptr),
        colorWith(&PzColorProcessParam::colorTableLength, uint8_t{9}),
    };
    // Values just past a limit, and a NaN, which compares false with both limits and so slips
    // through a check that asks only for too small or too large.
    const tagPZ_STATUS outOfBound[] = {
        PzConvertRaw16ToRaw8(in, out, 2, 2, 9),
        PzGetLut(101, 1, 0, out, &length),
        PzGetLut(0, std::numeric_limits<double>::quiet_NaN(), 0, out, &length),
        PzGetLut(0, 1, -151, out, &length),
        PzCalcColorCorrectionTable(0, 129, m_table.data(), kPzColorTableLength),
        colorWith(&PzColorProcessParam::sharpenFactor, 5.5F),
    };
    EXPECT_THAT(invalid, testing::Each(PZ_PARAMETER_INVALID));
    EXPECT_THAT(outOfBound, testing::Each(PZ_PARAMETER_OUT_OF_BOUND));
    EXPECT_THAT(result, testing::Each(77));
}

} // namespace
