// Holds every instruction set of this processor to the plain version, byte for byte.
#include "tests/imageproc/Reference.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace
{

// One image format to run through; the loops below take every entry of kSizes.
struct Size
{
    int width;
    int height;
};

// The smallest images, the widths around whole vectors, and those around one and two strips.
constexpr Size kSizes[] = {{1, 1},  {1, 6},  {7, 1},  {2, 2},  {3, 2},   {2, 3},    {3, 3},    {4, 5},    {17, 9},
                           {33, 2}, {34, 3}, {63, 4}, {64, 7}, {65, 12}, {131, 11}, {2560, 3}, {2561, 4}, {5123, 2}};

// Runs the library once for each instruction set and compares every result with one expected
// picture. Highway's choice of targets is state of the whole process, so the tests set it and must
// also put it back.
class Kernels : public testing::Test
{
protected:
    // Zero lifts the restriction to one target. Without this, a later test in the same process
    // would keep the last target of this one.
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }

    // Gives 0 to count - 1, so count must be positive.
    int Random(int count) { return static_cast<int>(m_random() % count); }

    /// Half of the pixels are black or white, where sums overflow and results saturate.
    Picture Noise(Size size)
    {
        // The 512 values run from -128 to 383 and Paint clamps them: 129 of them end at 0 and 129
        // at 255.
        return Picture::Paint(size.width, size.height, 1, [this](int, int, int) { return Random(512) - 128; });
    }

    // A permutation of the levels rather than a curve, so that two different levels before the
    // lookup stay different after it and no error is hidden.
    Bytes ShuffledLut()
    {
        Bytes lut(kPzLutLength);
        std::iota(lut.begin(), lut.end(), uint8_t{0});
        std::shuffle(lut.begin(), lut.end(), m_random);
        return lut;
    }

    /// The argument of compute tells whether to accelerate.
    static void ExpectOnEveryTarget(const Picture& expected, const std::function<Bytes(bool)>& compute)
    {
        // The previous call left only its last target enabled, and the list below would then hold
        // just that one.
        hwy::SetSupportedTargetsForTest(0);
        for (const int64_t target : hwy::SupportedAndGeneratedTargets())
        {
            hwy::SetSupportedTargetsForTest(target);
            // Asked after the target is set, so that compute gets the answer that holds for this
            // target.
            const Bytes actual = compute(PzCanAccelerate());
            // Compares over the length of actual, so expected must have at least as many bytes.
            const auto wrong = std::mismatch(actual.begin(), actual.end(), expected.bytes.begin()).first;
            EXPECT_TRUE(wrong == actual.end()) << hwy::TargetName(target) << ", " << expected.width << " x "
                                               << expected.height << ", byte " << wrong - actual.begin();
        }
    }

    // Seeded by default and built anew with the fixture of each test, so every run repeats the
    // same pictures and a failure can be reproduced.
    std::mt19937_64 m_random;
};

TEST_F(Kernels, ValidBitsKeepExactlyTheirWindow)
{
    for (const Size size : kSizes)
        for (uint32_t validBits = 0; validBits <= 8; ++validBits)
        {
            // Two bytes for each pixel, the low one first. With bytes 0x34 and 0x12 and validBits
            // 4, 0x1234 / 16 is 0x123, and the remainder by 256 leaves 0x23.
            const Picture deep = Noise({2 * size.width, size.height});
            const Picture expected = Picture::Paint(size.width, size.height, 1, [&](int x, int y, int) {
                return (deep.At(2 * x, y) + 256 * deep.At(2 * x + 1, y)) / (1 << validBits) % 256;
            });
            ExpectOnEveryTarget(expected, [&](bool) {
                Bytes result(expected.bytes.size());
                EXPECT_EQ(PzConvertRaw16ToRaw8(deep.bytes.data(), result.data(), size.width, size.height, validBits),
                          PZ_SUCCESS);
                return result;
            });
        }
}

TEST_F(Kernels, ConversionToRgb)
{
    for (const Size size : kSizes)
        for (uint32_t layout = PZ_LAYOUT_NONE; layout <= PZ_LAYOUT_BG; ++layout)
            for (const uint32_t type : {PZ_CONVERT_BILINEAR, PZ_CONVERT_EDGE_DIRECTED})
            {
                // Drawn once for each combination and shared by both versions; the trace names it,
                // as the loops do not show it.
                const bool flip = Random(2) == 1;
                SCOPED_TRACE(testing::Message() << "layout " << layout << ", type " << type << ", flip " << flip);
                const Picture raw = Noise(size);
                // The conversion has no switch for acceleration, so compute ignores its argument
                // and the enabled target alone decides.
                ExpectOnEveryTarget(reference::ToRgb(raw, type, PzColorFilterLayout{layout}, flip),
                                    [&](bool) { return ToRgb(raw, type, PzColorFilterLayout{layout}, flip).bytes; });
            }
}

TEST_F(Kernels, ProcessingWithEveryCombinationOfSteps)
{
    // Takes the parameters by value, because the inner lambda sets accelerate anew for each
    // target. The reference does not read that field.
    const auto expectSame = [](const Picture& raw, auto param) {
        ExpectOnEveryTarget(reference::Process(raw, param), [&](bool accelerate) {
            param.accelerate = accelerate;
            return Process(raw, param).bytes;
        });
    };
    // The largest weights that a table can hold, the weights of no table, and random ones.
    const int64_t corrections[] = {0x8080'8080'8080, 0x7F7F'7F7F'7F7F, 0, static_cast<int64_t>(m_random())};

    // The bits of steps are the switches: 1 corrects defects, 2 sharpens, 4 denoises and 8 selects
    // the second convert type. Steps 11 thus corrects, sharpens and uses type 1.
    for (const Size size : kSizes)
        for (int steps = 0; steps < 16; ++steps)
        {
            SCOPED_TRACE(testing::Message() << "steps " << steps);
            const Picture raw = Noise(size);
            const Bytes lut = ShuffledLut();
            int16_t table[kPzColorTableLength];
            // Capping draws from 0 to 199 at 128 makes the highest saturation come up in 72 of 200
            // draws. The sharpen factor below is capped at 5 for the same effect.
            ASSERT_EQ(PzCalcColorCorrectionTable(corrections[Random(4)], std::min(Random(200), 128), table,
                                                 kPzColorTableLength),
                      PZ_SUCCESS);
            const PzColorProcessParam color{
                .correctDefects = (steps & 1) != 0,
                .denoise = (steps & 4) != 0,
                .sharpen = (steps & 2) != 0,
                .accelerate = false,
                .colorTable = table,
                .colorTableLength = kPzColorTableLength,
                .sharpenFactor = std::min(static_cast<float>(1 + Random(60)) / 10, 5.0F),
                .lut = lut.data(),
                .lutLength = kPzLutLength,
                .convertType = static_cast<uint32_t>(steps / 8),
                .layout = static_cast<PzColorFilterLayout>(Random(5)),
                .flip = Random(2) == 1,
            };
            expectSame(raw, color);
            // The mono parameters have only the first two switches, so the steps from 4 on would
            // merely repeat these four combinations.
            if (steps < 4)
                expectSame(raw, PzMonoProcessParam{color.correctDefects, color.sharpen, false, color.sharpenFactor,
                                                   lut.data(), kPzLutLength});
        }
}

TEST_F(Kernels, AccelerationIsRefusedWithoutVectors)
{
    // The static target is what the compiler may use everywhere. If it already has vectors, no
    // setting can take them away.
    if (HWY_STATIC_TARGET != HWY_SCALAR && HWY_STATIC_TARGET != HWY_EMU128)
        GTEST_SKIP() << "The whole program is compiled for vectors";
    hwy::SetSupportedTargetsForTest(HWY_STATIC_TARGET);

    const Bytes lut = ShuffledLut();
    const PzMonoProcessParam param{false, false, true, 0, lut.data(), kPzLutLength};
    uint8_t result = 0;
    EXPECT_FALSE(PzCanAccelerate());
    // The table serves as an image of one pixel, since any readable byte will do.
    EXPECT_EQ(PzProcessMonoImage(lut.data(), &result, 1, 1, &param), PZ_CPU_NOT_SUPPORT_ACCELERATE);
}

} // namespace
