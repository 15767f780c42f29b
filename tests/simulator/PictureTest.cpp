/*
 * Checks the test picture at single points, then its rendering in each pixel format against the
 * colour expected in one filter cell.
 */
#include "simulator/Picture.h"

#include <gtest/gtest.h>

namespace sim
{
namespace
{

TEST(Picture, HasSkyAboveBarsAboveARamp)
{
    const FrameFormat format;
    const Rgb sky = TrueColor(format, 600, 10);
    EXPECT_GT(sky.b, 2 * sky.r);
    EXPECT_EQ(TrueColor(format, 440, 240), (Rgb{220, 30, 30}));
    EXPECT_EQ(TrueColor(format, 320, 470), (Rgb{128, 128, 128}));
    // The offsets lead to the same point as above: 40 + 400 = 440 and 200 + 40 = 240.
    EXPECT_EQ(TrueColor({.offsetX = 40, .offsetY = 200}, 400, 40), (Rgb{220, 30, 30}));
    // Mirrored over a width of 640, column 199 shows 640 - 1 - 199 = 440.
    EXPECT_EQ(TrueColor({.reverseX = true}, 199, 240), (Rgb{220, 30, 30}));
}

TEST(Picture, IsSampledThroughTheFilterAndAtTheDepthThatTheFormatNames)
{
    // Where red lies in a 2 x 2 cell; blue lies opposite.
    const std::pair<std::string, size_t> kRedAt[] = {{"BayerRG", 0}, {"BayerGR", 1}, {"BayerGB", 2}, {"BayerBG", 3}};
    for (const PixelFormat& pixels : kPixelFormats)
    {
        const std::string name = pixels.name;
        SCOPED_TRACE(name);
        const int bits = std::stoi(name.substr(name.find_first_of("18")));
        const auto frame = RenderFrame({.width = 16, .height = 6, .pixelFormat = pixels.code}, 1);
        ASSERT_EQ(frame.size(), bits == 8 ? 96U : 192U);

        // Grey is the weighted sum 0.299 * 220 + 0.587 * 30 + 0.114 * 30, about 87.
        std::vector<int> expected(4, name.starts_with("Mono") ? 87 : 30);
        for (const auto& [prefix, cell] : kRedAt)
            if (name.starts_with(prefix))
                expected[cell] = 220;
        std::vector<int> redBar;
        // Columns 10 and 11 of rows 2 and 3, as 2 * 16 + 10 = 42.
        for (const size_t at : {42, 43, 58, 59})
            redBar.push_back(bits == 8 ? frame[at] : (frame[2 * at] | frame[2 * at + 1] << 8) >> (bits - 8));
        EXPECT_EQ(redBar, expected);
    }
}

} // namespace
} // namespace sim
