/*
 * Checks the settings object of image processing by itself: its initial values, the bounds of its
 * numbers, and what it refuses for a mono camera or on a machine without vector instructions.
 * Refusals are matched by both status and text. ExpectInitialValues and ExpectRange hold the
 * shared checks and work on a colour configuration, since the colour getters throw on a mono one.
 */
#include "tests/images/Fixtures.h"

#include <hwy/targets.h>

#include <limits>

namespace
{

using Config = IImageProcessConfig;

void ExpectInitialValues(Config& config)
{
    EXPECT_THAT(std::tuple(config.GetValidBit(), config.IsProcessSwitch1(), config.IsProcessSwitch2(),
                           config.GetSharpenParam(), config.GetContrastParam(), config.GetGammaParam(),
                           config.GetLightnessParam()),
                testing::FieldsAre(0U, false, false, 0.1, 40, 1.98, 0));
    EXPECT_THAT(std::tuple(config.IsDenoise(), config.IsColorCorrection(), config.GetSaturationParam(),
                           config.GetConvertType(), config.IsConvertFlip()),
                testing::FieldsAre(false, true, 80, 0U, true));
}

template <class Number>
void ExpectRange(void (Config::*set)(Number), Number (Config::*get)(), Number min, Number max, Number step,
                 const char* text)
{
    CImageProcessConfig config(true, 0);
    // One step outside each bound, so about 0.09 and 5.01 for sharpening, and -51 and 101 for
    // contrast.
    std::vector<Number> refused{min - step, max + step};
    // NaN compares false with both bounds, so a test for too small or too large alone would let it
    // in. Integers have no such value.
    if (std::numeric_limits<Number>::has_quiet_NaN)
        refused.push_back(std::numeric_limits<Number>::quiet_NaN());

    for (const Number bound : {min, max})
    {
        (config.*set)(bound);
        for (const Number value : refused)
            EXPECT_THAT([&] { (config.*set)(value); }, FailsWithStatus(-11, text));
        // A refused value must leave the accepted one in place.
        EXPECT_EQ((config.*get)(), bound) << text;
    }
}

TEST(ImageProcessConfig, AcceptsItsBoundsAndNothingBeyond)
{
    ExpectRange(&Config::SetSharpenParam, &Config::GetSharpenParam, 0.1, 5.0, 0.01,
                "{{SharpFactor Range is 0.100000~5.000000}}");
    ExpectRange(&Config::SetGammaParam, &Config::GetGammaParam, 0.1, 10.0, 0.01,
                "{{GammaFactor Range is 0.100000~10.000000}}");
    ExpectRange(&Config::SetContrastParam, &Config::GetContrastParam, -50, 100, 1,
                "{{ContrastFactor Range is -50~100}}");
    ExpectRange(&Config::SetLightnessParam, &Config::GetLightnessParam, -150, 150, 1,
                "{{LightnessFactor Range is -150~150}}");
    ExpectRange(&Config::SetSaturationParam, &Config::GetSaturationParam, 0, 128, 1,
                "{{SaturationFactor Range is 0~128}}");
}

TEST(ImageProcessConfig, AMonoCameraRefusesColorSettingsBeforeLookingAtThem)
{
    CImageProcessConfig config(false, 0);
    config.Reset();
    // The -1 for saturation is out of range as well, yet the expected status is -12 and not the
    // -11 of a range error, which fixes the order of the two checks.
    const std::pair<std::string, std::function<void()>> operations[] = {
        {"Denoise", [&] { config.EnableDenoise(false); }},
        {"Denoise", [&] { config.IsDenoise(); }},
        {"ColorCorrection", [&] { config.EnableColorCorrection(true); }},
        {"ColorCorrection", [&] { config.IsColorCorrection(); }},
        {"SaturationParam", [&] { config.SetSaturationParam(-1); }},
        {"SaturationParam", [&] { config.GetSaturationParam(); }},
        {"ConvertType", [&] { config.SetConvertType(0); }},
        {"ConvertType", [&] { config.GetConvertType(); }},
        {"ConvertFlip", [&] { config.EnableConvertFlip(true); }},
        {"ConvertFlip", [&] { config.IsConvertFlip(); }},
    };
    for (const auto& [setting, operation] : operations)
        EXPECT_THAT(operation, FailsWithStatus(-12, "{" + setting + " does not support CamMono}"));
}

TEST(ImageProcessConfig, ResetRestoresEverythingButAcceleration)
{
    CImageProcessConfig config(true, 0);
    ExpectInitialValues(config);
    EXPECT_FALSE(config.IsAccelerate());

    // Asks for acceleration just where the machine has it, as switching it on throws elsewhere.
    config.EnableAccelerate(PzCanAccelerate());
    // Neither 99 nor the 0xFFFFFFFF below is refused by its setter; valid bits and convert type
    // are checked when an image is converted.
    config.SetValidBit(99);
    config.SetGammaParam(3);
    config.SetConvertType(0xFFFFFFFF);
    config.EnableColorCorrection(false);
    EXPECT_EQ(config.GetConvertType(), 0xFFFFFFFF);
    config.Reset();
    ExpectInitialValues(config);
    EXPECT_EQ(config.IsAccelerate(), PzCanAccelerate());
}

TEST(ImageProcessConfig, AccelerationNeedsVectorInstructions)
{
    // The static target is what the compiler flags already assume, and hiding the better ones
    // cannot go below it.
    if (HWY_STATIC_TARGET != HWY_SCALAR && HWY_STATIC_TARGET != HWY_EMU128)
        GTEST_SKIP() << "The whole program is compiled for vectors";
    hwy::SetSupportedTargetsForTest(HWY_STATIC_TARGET);

    CImageProcessConfig config(false, 0);
    EXPECT_THAT([&] { config.EnableAccelerate(true); },
                FailsWithStatus(-7, "{The PC's CPU does not support accelerating}"));
    EXPECT_FALSE(config.IsAccelerate());
    EXPECT_NO_THROW(config.EnableAccelerate(false));
    // 0 brings back the real detection. The setting holds for the whole process, and the checks
    // above are EXPECTs, which let the test run on to this line even when they fail.
    hwy::SetSupportedTargetsForTest(0);
}

} // namespace
