// The colours that come out of every pixel format, against what the simulated camera had in front of it.
#include "simulator/Picture.h"
#include "tests/images/Fixtures.h"

#include <algorithm>

namespace
{

// Both sizes are odd, so the last column and row cut through a 2 x 2 Bayer cell.
constexpr uint32_t kWidth = 161;
constexpr uint32_t kHeight = 121;
/// The first rows are touched by the frame's stamp.
constexpr uint32_t kFirstCleanRow = 4;

class Scene : public testing::TestWithParam<sim::PixelFormat>
{
protected:
    Scene()
    {
        Bytes data = sim::RenderFrame(m_format, 1);
        m_image.Adopt({QV_FRAME_STATUS_SUCCESS, 1, kWidth, kHeight, data.size(), m_format.pixelFormat, 0}, data.data());
    }

    /// Interpolation can only be exact where the colour stays the same as far as it looks.
    bool IsFlatAround(uint32_t x, uint32_t y) const
    {
        // Looks 3 pixels to each side, clipped to the picture. Taking the maximum first keeps the
        // unsigned subtraction from wrapping: y = 1 gives 0.
        for (uint32_t v = std::max(y, 3U) - 3; v < std::min(y + 4, kHeight); ++v)
            for (uint32_t u = std::max(x, 3U) - 3; u < std::min(x + 4, kWidth); ++u)
                if (sim::TrueColor(m_format, u, v) != sim::TrueColor(m_format, x, y))
                    return false;
        return true;
    }

    void ExpectTheScene(const void* result, bool flipped) const
    {
        size_t checked = 0;
        for (uint32_t y = kFirstCleanRow; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
            {
                if (GetParam().filter && !IsFlatAround(x, y))
                    continue;
                // Formats without a filter carry no colour, so they are held against the Mono8
                // rendering of the same frame.
                const uint8_t grey = m_mono8[y * kWidth + x];
                const sim::Rgb expected =
                    GetParam().filter ? sim::TrueColor(m_format, x, y) : sim::Rgb{grey, grey, grey};
                // A flipped result has its rows in reverse: y = 4 is found in row 116.
                const auto* pixel =
                    static_cast<const uint8_t*>(result) + 3 * ((flipped ? kHeight - 1 - y : y) * kWidth + x);
                ASSERT_THAT(BytesAt(pixel, 3), testing::ElementsAre(expected.r, expected.g, expected.b))
                    << x << ", " << y;
                ++checked;
            }
        // Keeps the test from passing with hardly a pixel compared: more than 3896 of the 19481
        // must have been checked.
        EXPECT_GT(checked, kWidth * kHeight / 5);
    }

    const sim::FrameFormat m_format{kWidth, kHeight, GetParam().code};
    // Selects the highest eight bits: 4 for a 12-bit format, 0 for an 8-bit one.
    const uint32_t m_topBits = GetParam().bits - 8;
    const Bytes m_mono8 = sim::RenderFrame({kWidth, kHeight, sim::kMono8}, 1);
    // Copy mode is needed because the rendered data dies at the end of the constructor.
    CImageData m_image{IMAGE_BUFFER_COPY};
};

INSTANTIATE_TEST_SUITE_P(Image, Scene, testing::ValuesIn(sim::kPixelFormats),
                         [](const auto& test) { return test.param.name; });

TEST_P(Scene, ComesOutOfConversionAndOfNeutralProcessing)
{
    ExpectTheScene(m_image.ConvertToRGB24(m_topBits, QV_CONVERT_BILINEAR, false), false);
    ExpectTheScene(m_image.ConvertToRGB24(m_topBits, QV_CONVERT_EDGE_DIRECTED, true), true);

    // The correction value of 0 and the contrast, gamma and saturation below leave the colours as
    // they are. The flip stays on from the initial values, hence the true in the last check.
    ConfigPtr config = MakeConfig(true, 0);
    config->SetValidBit(m_topBits);
    config->SetContrastParam(0);
    config->SetGammaParam(1);
    config->SetSaturationParam(64);
    ExpectTheScene(m_image.ImageProcess(config), true);
}

} // namespace
