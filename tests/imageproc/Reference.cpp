/*
 * Computes the expected pictures with one function for each step, each painting a new picture from
 * the one before, so no step reads its own output. The two Process functions chain the steps:
 * defects are corrected on the raw picture, colours are interpolated, then the optional steps run
 * and the lookup comes last. Rounding is part of the contract, because results are compared byte
 * for byte.
 */
#include "tests/imageproc/Reference.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace reference
{
namespace
{

Picture Repaint(const Picture& like, const std::function<int(int, int, int)>& level)
{
    return Picture::Paint(like.width, like.height, like.channels, level);
}

// A picture one pixel wide or high lacks some colours, so it is treated as grey.
bool IsMosaic(const Picture& raw, PzColorFilterLayout layout)
{
    return layout != PZ_LAYOUT_NONE && raw.width > 1 && raw.height > 1;
}

/// Of the level at the adjacent pixels that have the colour.
int MeanOfNearest(PzColorFilterLayout layout, int x, int y, int c, const std::function<int(int, int)>& level)
{
    double sum = 0;
    int count = 0;
    for (int v = y - 1; v <= y + 1; ++v)
        for (int u = x - 1; u <= x + 1; ++u)
            if (ColorAt(layout, u, v) == c)
            {
                sum += level(u, v);
                ++count;
            }
    // Floor after adding a half rounds halves upwards for negative means too, where a plain cast
    // would cut towards zero. The count is not zero, as any 3 x 3 pixels of a mosaic hold all
    // three colours.
    return static_cast<int>(std::floor(sum / count + 0.5));
}

Picture GreenAlongEdges(const Picture& raw, PzColorFilterLayout layout)
{
    return Repaint(raw, [&](int x, int y, int) {
        if (ColorAt(layout, x, y) == 1)
            return raw.At(x, y);
        double estimate[2]{};
        int change[2]{};
        for (const int vertical : {0, 1})
        {
            const auto at = [&](int step) { return vertical ? raw.At(x, y + step) : raw.At(x + step, y); };
            // Pixels two steps away have the colour of this one, so their bend can correct the
            // green mean. Greens 100 and 110 around a level of 80 between 70 and 70 give a
            // curvature of 20, an estimate of 105 + 5 and a change of 30.
            const int curvature = 2 * at(0) - at(-2) - at(2);
            estimate[vertical] = (at(-1) + at(1)) / 2.0 + curvature / 4.0;
            change[vertical] = std::abs(at(-1) - at(1)) + std::abs(curvature);
        }
        // The comparison serves as an index: 1, vertical, if that direction changes less. A tie
        // takes the mean of both.
        const double green = change[0] == change[1] ? (estimate[0] + estimate[1]) / 2 : estimate[change[1] < change[0]];
        return static_cast<int>(std::floor(green + 0.5));
    });
}

Picture CorrectDefects(const Picture& in, int distance)
{
    // Beyond the border the neighbour on the opposite side is taken. If that is outside too, the
    // pixel counts as its own neighbour and therefore stays.
    const auto step = [](int from, int by, int size) {
        const auto inside = [size](int index) { return index >= 0 && index < size; };
        if (inside(from + by))
            return from + by;
        return inside(from - by) ? from - by : from;
    };
    return Repaint(in, [&](int x, int y, int) {
        std::vector<int> around;
        for (int dy : {-distance, 0, distance})
            for (int dx : {-distance, 0, distance})
                if (dx != 0 || dy != 0)
                    around.push_back(in.At(step(x, dx, in.width), step(y, dy, in.height)));
        const auto [low, high] = std::minmax_element(around.begin(), around.end());
        const int closest = std::clamp(in.At(x, y), *low, *high);
        // Among neighbours of 100, a level of 255 becomes 100, while 130 stays, being only 30
        // away.
        return std::abs(closest - in.At(x, y)) > 32 ? closest : in.At(x, y);
    });
}

Picture Median(const Picture& in)
{
    return Repaint(in, [&](int x, int y, int c) {
        std::array<int, 9> levels{};
        for (int i = 0; i < 9; ++i)
            levels[i] = in.At(x + i % 3 - 1, y + i / 3 - 1, c);
        std::sort(levels.begin(), levels.end());
        // The middle one of the nine sorted levels, for each channel separately.
        return levels[4];
    });
}

/// A product is cut to eighths of a level.
int Eighths(double levels)
{
    // Floor, so that negative products go down as well: -0.3 becomes -3 eighths.
    return static_cast<int>(std::floor(8 * levels));
}

Picture Sharpen(const Picture& in, float factor)
{
    return Repaint(in, [&](int x, int y, int c) {
        double detail = in.At(x, y, c);
        for (int dy : {-1, 0, 1})
            for (int dx : {-1, 0, 1})
                detail -= in.At(x + dx, y + dy, c) * (2 - std::abs(dx)) * (2 - std::abs(dy)) / 16.0;
        // The factor is first rounded to 4096ths. Adding 4 before the shift rounds to the nearest
        // level: -50 levels are -400 eighths, and -396 >> 3 is -50.
        return in.At(x, y, c) + ((Eighths(detail * std::round(factor * 4096) / 4096) + 4) >> 3);
    });
}

Picture MixColors(const Picture& in, const int16_t* table)
{
    return Repaint(in, [&](int x, int y, int c) {
        int eighths = 4;
        for (int from = 0; from < 3; ++from)
        {
            // The table holds two 3 x 3 matrices: entries 0 to 8 act on the input and 9 to 17 on
            // their result. Their product is rounded once, as a single matrix.
            double weight = 0;
            for (int via = 0; via < 3; ++via)
                weight += table[9 + 3 * c + via] * table[3 * via + from];
            // Each product is cut to eighths before the sum; cutting the sum instead could change
            // the last level. The initial 4 is the half that rounds the final shift.
            eighths += Eighths(in.At(x, y, from) * std::round(weight / kPzColorTableOne) / kPzColorTableOne);
        }
        return eighths >> 3;
    });
}

Picture LookUp(const Picture& in, const uint8_t* lut)
{
    return Repaint(in, [&](int x, int y, int c) { return lut[in.At(x, y, c)]; });
}

} // namespace

int ColorAt(PzColorFilterLayout layout, int x, int y)
{
    // Indexed by the layout's value, from 0 to 4, then by the parity of row and column. The first
    // cell, for no mosaic, is all zero. The mask also works for -1, which counts as odd.
    constexpr int kCells[][2][2] = {{}, {{0, 1}, {1, 2}}, {{1, 2}, {0, 1}}, {{1, 0}, {2, 1}}, {{2, 1}, {1, 0}}};
    return kCells[layout][y & 1][x & 1];
}

Picture ToRgb(const Picture& raw, uint32_t convertType, PzColorFilterLayout layout, bool flip)
{
    const Picture green = GreenAlongEdges(raw, layout);
    return Picture::Paint(raw.width, raw.height, 3, [&](int x, int row, int c) {
        // The colour follows from the source row, so the mosaic is read upright and only the
        // output is flipped.
        const int y = flip ? raw.height - 1 - row : row;
        if (!IsMosaic(raw, layout) || ColorAt(layout, x, y) == c)
            return raw.At(x, y);
        if (convertType == PZ_CONVERT_BILINEAR)
            return MeanOfNearest(layout, x, y, c, [&](int u, int v) { return raw.At(u, v); });
        // Averages the difference to green, which varies less than the colour itself. For green
        // the differences are zero, and the estimate remains.
        return green.At(x, y) +
               MeanOfNearest(layout, x, y, c, [&](int u, int v) { return raw.At(u, v) - green.At(u, v); });
    });
}

Picture Process(const Picture& raw, const PzMonoProcessParam& param)
{
    const Picture corrected = param.correctDefects ? CorrectDefects(raw, 1) : raw;
    return LookUp(param.sharpen ? Sharpen(corrected, param.sharpenFactor) : corrected, param.lut);
}

Picture Process(const Picture& raw, const PzColorProcessParam& param)
{
    // In a mosaic the nearest pixels of the same colour in each direction are two steps away.
    Picture picture = param.correctDefects ? CorrectDefects(raw, IsMosaic(raw, param.layout) ? 2 : 1) : raw;
    // Qualified, because the library's wrapper of the same name and parameters is found through
    // Picture as well, and the call would be ambiguous.
    picture = reference::ToRgb(picture, param.convertType, param.layout, param.flip);
    if (param.denoise)
        picture = Median(picture);
    if (param.sharpen)
        picture = Sharpen(picture, param.sharpenFactor);
    return LookUp(MixColors(picture, param.colorTable), param.lut);
}

} // namespace reference
