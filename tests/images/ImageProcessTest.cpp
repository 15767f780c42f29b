/*
 * Checks which changes make ImageProcess compute again and which configurations it refuses. The
 * fixture gives m_frame to m_image once; the tests then vary the settings, the frame or the path,
 * and ExpectFresh compares the outcome with FreshResult. As the image refers to the frame's
 * memory, Invert changes the pixels without its knowledge, and GiveTo has to follow where a new
 * result is wanted. An image that starts as mono refuses colour later, so the other tests that use
 * both paths begin with colour.
 */
#include "tests/images/Fixtures.h"

namespace
{

class ImageProcess : public testing::Test
{
protected:
    ImageProcess() { m_frame.GiveTo(m_image); }

    Bytes Process(const ConfigPtr& config, bool isColor) { return Processing(config, isColor)(m_image); }

    /// Whatever the image did before must not show in its result.
    Bytes ExpectFresh(const ConfigPtr& config, bool isColor)
    {
        Bytes result = Process(config, isColor);
        // FreshResult works on the frame as it is now, so after an Invert the frame must be given
        // to m_image before this helper is called.
        EXPECT_EQ(result, FreshResult(m_frame, Processing(config, isColor)));
        return result;
    }

    Frame m_frame{QV_PIXEL_FORMAT_BayerRG8, 24, 16};
    CImageData m_image{IMAGE_BUFFER_REFERENCE};
    ConfigPtr m_color = MakeConfig(true);
    ConfigPtr m_mono = MakeConfig(false);
};

TEST_F(ImageProcess, EverySettingChangesTheResult)
{
    using Config = IImageProcessConfig;
    // The changes pile up: each is made on top of those before it and must move its setting off
    // the value it had, such as contrast from 40 to 0, or the result would stay the same.
    const struct
    {
        bool colorOnly;
        void (*change)(Config&);
    } changes[] = {
        {false, [](Config& config) { config.EnableProcessSwitch1(true); }},
        {false, [](Config& config) { config.EnableProcessSwitch2(true); }},
        {false, [](Config& config) { config.SetSharpenParam(2); }},
        {false, [](Config& config) { config.SetContrastParam(0); }},
        {false, [](Config& config) { config.SetGammaParam(1); }},
        {false, [](Config& config) { config.SetLightnessParam(9); }},
        {true, [](Config& config) { config.EnableDenoise(true); }},
        {true, [](Config& config) { config.EnableColorCorrection(false); }},
        {true, [](Config& config) { config.SetSaturationParam(30); }},
        {true, [](Config& config) { config.SetConvertType(QV_CONVERT_EDGE_DIRECTED); }},
        {true, [](Config& config) { config.EnableConvertFlip(false); }},
    };
    // Colour has to come first, because m_image would refuse it after a first processing as mono.
    for (const bool isColor : {true, false})
    {
        ConfigPtr& config = isColor ? m_color : m_mono;
        Bytes previous = Process(config, isColor);
        for (const auto& step : changes)
        {
            if (step.colorOnly && !isColor)
                continue;
            // step is a reference into the array, which makes the subtraction its index.
            SCOPED_TRACE(testing::Message() << "colour " << isColor << ", change " << &step - changes);
            step.change(*config);
            const Bytes result = ExpectFresh(config, isColor);
            EXPECT_NE(result, previous);
            previous = result;
        }
    }
}

TEST_F(ImageProcess, EqualValuesInAnotherObjectOrWithAccelerationDoNotProcessAgain)
{
    const Bytes first = Process(m_color, true);
    // Processing again would now give another result, so equality shows that the values decide,
    // not the object or its acceleration.
    m_frame.Invert();
    ConfigPtr other = MakeConfig(true);
    other->EnableAccelerate(PzCanAccelerate());
    EXPECT_EQ(Process(other, true), first);
}

TEST_F(ImageProcess, AChangeOfPathOrCorrectionValueProcessesAgain)
{
    const Bytes corrected = Process(m_color, true);
    ExpectFresh(m_mono, false);
    m_frame.Invert();
    m_frame.GiveTo(m_image);
    ExpectFresh(m_color, true);
    ExpectFresh(m_mono, false);

    // Inverting a second time restores the pixels, so the first colour result must come back.
    m_frame.Invert();
    m_frame.GiveTo(m_image);
    EXPECT_EQ(Process(m_color, true), corrected);
    const Bytes uncorrected = ExpectFresh(MakeConfig(true, 0), true);
    EXPECT_NE(uncorrected, corrected);
    // A disabled correction must give the same picture as a correction value of 0.
    m_color->EnableColorCorrection(false);
    EXPECT_EQ(Process(m_color, true), uncorrected);
}

TEST_F(ImageProcess, AnImageFirstProcessedAsMonoRefusesColor)
{
    Process(m_mono, false);
    m_color->SetContrastParam(0);
    EXPECT_THAT([&] { Process(m_color, true); }, FailsWithStatus(-12, "does not support CamMono"));
    // The new contrast rules out the result kept from the first call, so the mono path must really
    // work after the refusal.
    m_mono->SetContrastParam(0);
    ExpectFresh(m_mono, false);
}

TEST_F(ImageProcess, TablesBuiltForAFailedCallAreNotUsedForOtherSettings)
{
    Process(m_color, true);
    // Correction value, gamma and saturation all differ from those of m_color, and the convert
    // type of 7 makes the call fail.
    ConfigPtr failing = MakeConfig(true, 0x40);
    failing->SetGammaParam(0.5);
    failing->SetSaturationParam(0);
    failing->SetConvertType(7);
    EXPECT_THAT([&] { Process(failing, true); }, FailsWithStatus(-1, "{PZ_PARAMETER_INVALID}"));

    // The flip makes m_color differ from its last successful call, so it is computed again and
    // would show any table left from the failed one.
    m_color->EnableConvertFlip(false);
    ExpectFresh(m_color, true);
}

/// An application's own configuration, with the values of a new one of the library.
class CForeignConfig final : public IImageProcessConfig
{
public:
    void SetValidBit(uint32_t) override {}
    void EnableProcessSwitch1(bool) override {}
    void EnableProcessSwitch2(bool) override {}
    void SetSharpenParam(double) override {}
    void SetContrastParam(int32_t) override {}
    void SetGammaParam(double) override {}
    void SetLightnessParam(int32_t) override {}
    void EnableDenoise(bool) override {}
    void EnableColorCorrection(bool) override {}
    bool IsColorCorrection() override { return true; }
    void SetSaturationParam(int32_t) override {}
    void SetConvertType(uint32_t) override {}
    void EnableConvertFlip(bool) override {}
    void EnableAccelerate(bool) override {}
    // The getters answer with values that the library accepts in its own objects, so the origin of
    // the object is the one thing left to refuse.
    uint32_t GetValidBit() override { return QV_BIT_0_7; }
    bool IsProcessSwitch1() override { return false; }
    bool IsProcessSwitch2() override { return false; }
    bool IsAccelerate() override { return false; }
    double GetSharpenParam() override { return 0.1; }
    int32_t GetContrastParam() override { return 40; }
    double GetGammaParam() override { return 1.98; }
    int32_t GetLightnessParam() override { return 0; }
    bool IsDenoise() override { return false; }
    int32_t GetSaturationParam() override { return 80; }
    uint32_t GetConvertType() override { return QV_CONVERT_BILINEAR; }
    bool IsConvertFlip() override { return true; }
    void Reset() override {}
};

TEST_F(ImageProcess, RefusesAConfigurationThatTheLibraryDidNotMake)
{
    ConfigPtr empty;
    EXPECT_THAT([&] { m_image.ImageProcess(empty); }, FailsWithStatus(-5, "{NULL pointer dereferenced}"));
    ConfigPtr foreign(new CForeignConfig);
    EXPECT_THAT([&] { m_image.ImageProcess(foreign); },
                FailsWithStatus(-5, "{The configuration was not made by CreateImageProcessConfig}"));
}

} // namespace
