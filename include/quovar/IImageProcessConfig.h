#pragma once

#include "Export.h"
#include "QVSmartPtr.h"

#include <cstdint>

/// The eight bits that remain of a deeper pixel. Higher bits are dropped, not saturated, so the whole range of a 10-bit
/// format needs QV_BIT_2_9, that of a 12-bit format QV_BIT_4_11, and so on.
enum QV_VALID_BIT_LIST : uint32_t
{
    QV_BIT_0_7 = 0,
    QV_BIT_1_8 = 1,
    QV_BIT_2_9 = 2,
    QV_BIT_3_10 = 3,
    QV_BIT_4_11 = 4,
    QV_BIT_5_12 = 5,
    QV_BIT_6_13 = 6,
    QV_BIT_7_14 = 7,
    QV_BIT_8_15 = 8,
};

/// How the two colours that a Bayer pixel lacks are estimated.
enum QV_CONVERT_TYPE_LIST : uint32_t
{
    QV_CONVERT_BILINEAR = 0,      ///< The mean of the nearest pixels of that colour. The fastest.
    QV_CONVERT_EDGE_DIRECTED = 1, ///< Follows edges and draws on all colours: sharper, with less colour fringing.
};

/// The settings of IImageData::ImageProcess, made by IQVDevice::CreateImageProcessConfig.
///
/// Processing takes these steps, those in brackets for a colour camera only: valid bits, defective pixels,
/// (interpolation), (denoising), sharpening, (colour correction), (saturation), gamma, contrast, lightness, (flip).
///
/// A configuration needs neither its device nor an initialised library. It has no lock: do not change it while another
/// thread uses it. A setter throws CQuovarException with status -11 for a value outside its range, bounds included in
/// the range; an operation marked "colour only" throws status -12 for a mono camera. A refusal changes nothing.
class QUOVAR_API IImageProcessConfig
{
public:
    QUOVAR_INTERFACE(IImageProcessConfig);

    /// A value of QV_VALID_BIT_LIST, at first QV_BIT_0_7. It is checked when a frame is processed.
    virtual void SetValidBit(uint32_t nValidBits) = 0;
    /// Corrects defective pixels; at first off. A pixel that lies more than 32 levels above or below all of its eight
    /// nearest neighbours of the same colour takes the closest of their values.
    virtual void EnableProcessSwitch1(bool bEnable) = 0;
    /// Sharpens by the factor of SetSharpenParam; at first off.
    virtual void EnableProcessSwitch2(bool bEnable) = 0;
    /// 0.1 to 5.0, at first 0.1: sharpening adds this multiple of a pixel's difference from its blurred 3 x 3
    /// surroundings. It has no effect while switch 2 is off.
    virtual void SetSharpenParam(double dFactor) = 0;
    /// -50 to 100, at first 40: the percentage by which distances from mid-grey grow. 0 changes nothing.
    virtual void SetContrastParam(int32_t nContrast) = 0;
    /// 0.1 to 10.0, at first 1.98: a level x becomes 255 * (x / 255)^(1 / gamma). 1 changes nothing; more brightens.
    virtual void SetGammaParam(double dGamma) = 0;
    /// -150 to 150, at first 0: added to every level.
    virtual void SetLightnessParam(int32_t nLightness) = 0;
    /// Colour only; at first off. Takes the median of 3 x 3 pixels in each colour, which calms noise and keeps edges.
    virtual void EnableDenoise(bool bEnable) = 0;
    /// Colour only; at first on. Applies the matrix in the camera's feature ColorCorrectionParam, as it was when the
    /// configuration was made. The six low bytes of that value, b0 being the lowest, are signed coefficients:
    ///
    ///     R' = R + (b0 * (G - R) + b1 * (B - R)) / 128
    ///     G' = G + (b2 * (R - G) + b3 * (B - G)) / 128
    ///     B' = B + (b4 * (R - B) + b5 * (G - B)) / 128
    ///
    /// So grey stays grey, and nothing changes for the value 0 or a camera without the feature.
    virtual void EnableColorCorrection(bool bEnable) = 0;
    /// Colour only. The setting of EnableColorCorrection.
    virtual bool IsColorCorrection() = 0;
    /// Colour only. 0 to 128, at first 80: 0 gives grey, 64 changes nothing, 128 doubles the distance from grey.
    virtual void SetSaturationParam(int32_t nSaturation) = 0;
    /// Colour only. A value of QV_CONVERT_TYPE_LIST, at first QV_CONVERT_BILINEAR. It is checked when a frame is
    /// processed.
    virtual void SetConvertType(uint32_t nConvertType) = 0;
    /// Colour only; at first on. Puts the bottom row first, as a Windows bitmap has it.
    virtual void EnableConvertFlip(bool bEnable) = 0;
    /// Processes with the best vector instructions of the processor; at first off. The result is the same, byte for
    /// byte, and comes several times sooner. Turning it on throws status -7 on a processor without such instructions
    /// (on x86, one older than SSSE3).
    virtual void EnableAccelerate(bool bEnable) = 0;

    /// The setting of SetValidBit.
    virtual uint32_t GetValidBit() = 0;
    /// The setting of EnableProcessSwitch1.
    virtual bool IsProcessSwitch1() = 0;
    /// The setting of EnableProcessSwitch2.
    virtual bool IsProcessSwitch2() = 0;
    /// The setting of EnableAccelerate.
    virtual bool IsAccelerate() = 0;
    /// The setting of SetSharpenParam.
    virtual double GetSharpenParam() = 0;
    /// The setting of SetContrastParam.
    virtual int32_t GetContrastParam() = 0;
    /// The setting of SetGammaParam.
    virtual double GetGammaParam() = 0;
    /// The setting of SetLightnessParam.
    virtual int32_t GetLightnessParam() = 0;
    /// Colour only. The setting of EnableDenoise.
    virtual bool IsDenoise() = 0;
    /// Colour only. The setting of SetSaturationParam.
    virtual int32_t GetSaturationParam() = 0;
    /// Colour only. The setting of SetConvertType.
    virtual uint32_t GetConvertType() = 0;
    /// Colour only. The setting of EnableConvertFlip.
    virtual bool IsConvertFlip() = 0;

    /// Gives every setting but acceleration its first value again.
    virtual void Reset() = 0;
};
