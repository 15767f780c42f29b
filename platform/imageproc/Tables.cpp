#include "platform/imageproc/PzImageProc.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kCorrectionOne = 128;
constexpr int kSaturationOne = 64;

/// The weights of red, green and blue in the grey of ITU-R BT.601, in units of 1 / kPzColorTableOne.
constexpr int kLuma[] = {1225, 2404, 467};

/// The diagonal takes what the other entries leave of 1, so that grey stays grey exactly.
template <class BesideDiagonal>
void FillMatrix(int16_t* matrix, BesideDiagonal entryAt)
{
    for (int row = 0; row < 3; ++row)
    {
        int diagonal = kPzColorTableOne;
        for (int column = 0; column < 3; ++column)
        {
            if (column == row)
                continue;
            const int entry = entryAt(column);
            matrix[3 * row + column] = static_cast<int16_t>(entry);
            diagonal -= entry;
        }
        matrix[3 * row + row] = static_cast<int16_t>(diagonal);
    }
}

} // namespace

tagPZ_STATUS PzGetLut(int32_t contrast, double gamma, int32_t lightness, uint8_t* lut, uint16_t* length)
{
    if (!length || (lut && *length < kPzLutLength))
        return PZ_PARAMETER_INVALID;
    const bool inRange =
        contrast >= -50 && contrast <= 100 && gamma >= 0.1 && gamma <= 10.0 && lightness >= -150 && lightness <= 150;
    if (!inRange)
        return PZ_PARAMETER_OUT_OF_BOUND;

    *length = kPzLutLength;
    if (!lut)
        return PZ_SUCCESS;
    for (int x = 0; x < kPzLutLength; ++x)
    {
        const double level = (255 * std::pow(x / 255.0, 1 / gamma) - 128) * (100 + contrast) / 100 + 128 + lightness;
        lut[x] = static_cast<uint8_t>(std::lround(std::clamp(level, 0.0, 255.0)));
    }
    return PZ_SUCCESS;
}

tagPZ_STATUS PzCalcColorCorrectionTable(int64_t correction, int32_t saturation, int16_t* table, uint8_t length)
{
    if (!table || length != kPzColorTableLength)
        return PZ_PARAMETER_INVALID;
    if (saturation < 0 || saturation > 2 * kSaturationOne)
        return PZ_PARAMETER_OUT_OF_BOUND;

    FillMatrix(table, [&](int) {
        const auto coefficient = static_cast<int8_t>(correction);
        correction >>= 8;
        return coefficient * (kPzColorTableOne / kCorrectionOne);
    });
    FillMatrix(table + kPzColorTableLength / 2,
               [&](int column) { return kLuma[column] * (kSaturationOne - saturation) / kSaturationOne; });
    return PZ_SUCCESS;
}
