/*
 * Holds the settings for improving an image and refuses bad ones as they are set. A setter makes
 * its checks before it stores, so a refused call leaves the previous value in place. Settings that
 * exist only for colour go through CheckColor on both writing and reading, and numeric factors go
 * through a Range. Refusals leave as exceptions by way of Require.
 */
#include "src/ImageProcessConfig.h"

#include "common/QvException.h"
#include "common/Text.h"
#include "platform/imageproc/PzImageProc.h"
#include "src/Boundary.h"

namespace
{

/// Every refusal leaves through here, so the operations need no other guard.
template <class Error>
void Require(bool condition, const SourcePlace& place, const char* format, auto... arguments)
{
    if (!condition)
        Guarded([&] { throw Error(FormatString(format, arguments...), place); });
}

template <class Number>
struct Range
{
    // Receives min and max in that order, so it needs two conversions that fit Number: %f for
    // double, %d for int32_t.
    const char* refusal;
    Number min;
    Number max;

    Number Check(Number value, const SourcePlace& place) const
    {
        // Both ends are allowed: a gamma of 0.1 or 10.0 passes and 10.5 is refused. A NaN fails
        // the comparisons and is refused as well.
        Require<COutOfRangeError>(value >= min && value <= max, place, refusal, min, max);
        return value;
    }
};

constexpr Range<double> kSharpenRange{"{SharpFactor Range is %f~%f}", 0.1, 5.0};
constexpr Range<int32_t> kContrastRange{"{ContrastFactor Range is %d~%d}", -50, 100};
constexpr Range<double> kGammaRange{"{GammaFactor Range is %f~%f}", 0.1, 10.0};
constexpr Range<int32_t> kLightnessRange{"{LightnessFactor Range is %d~%d}", -150, 150};
constexpr Range<int32_t> kSaturationRange{"{SaturationFactor Range is %d~%d}", 0, 128};

} // namespace

CImageProcessConfig::CImageProcessConfig(bool isColorCam, int64_t colorCorrectionParam)
    : bIsColorCam(isColorCam), nColorCorrectionParam(colorCorrectionParam)
{
}

void CImageProcessConfig::CheckColor(const char* setting, const SourcePlace& place) const
{
    Require<CNotImplementedError>(bIsColorCam, place, "%s does not support CamMono", setting);
}

void CImageProcessConfig::SetValidBit(uint32_t nValidBits)
{
    // Not checked here, because the permitted values depend on the pixel format of the frame;
    // CImageData::ImageProcess checks them.
    m_settings.nValidBit = nValidBits;
}

void CImageProcessConfig::EnableProcessSwitch1(bool bEnable)
{
    m_settings.bProcessSwitch1 = bEnable;
}

void CImageProcessConfig::EnableProcessSwitch2(bool bEnable)
{
    m_settings.bProcessSwitch2 = bEnable;
}

void CImageProcessConfig::SetSharpenParam(double dFactor)
{
    m_settings.dSharpFactor = kSharpenRange.Check(dFactor, QV_HERE);
}

void CImageProcessConfig::SetContrastParam(int32_t nContrast)
{
    m_settings.nContrastFactor = kContrastRange.Check(nContrast, QV_HERE);
}

void CImageProcessConfig::SetGammaParam(double dGamma)
{
    m_settings.dGammaFactor = kGammaRange.Check(dGamma, QV_HERE);
}

void CImageProcessConfig::SetLightnessParam(int32_t nLightness)
{
    m_settings.nLightnessFactor = kLightnessRange.Check(nLightness, QV_HERE);
}

void CImageProcessConfig::EnableDenoise(bool bEnable)
{
    CheckColor("Denoise", QV_HERE);
    m_settings.bDenoise = bEnable;
}

void CImageProcessConfig::EnableColorCorrection(bool bEnable)
{
    CheckColor("ColorCorrection", QV_HERE);
    m_settings.bColorCorrection = bEnable;
}

bool CImageProcessConfig::IsColorCorrection()
{
    // Reading is refused for mono too, so callers must look at the colour flag first.
    CheckColor("ColorCorrection", QV_HERE);
    return m_settings.bColorCorrection;
}

void CImageProcessConfig::SetSaturationParam(int32_t nSaturation)
{
    // Checked before the range, so a mono configuration reports the unsupported setting even if
    // the number is also out of range.
    CheckColor("SaturationParam", QV_HERE);
    m_settings.nSaturationFactor = kSaturationRange.Check(nSaturation, QV_HERE);
}

void CImageProcessConfig::SetConvertType(uint32_t nConvertType)
{
    CheckColor("ConvertType", QV_HERE);
    m_settings.nConvertType = nConvertType;
}

void CImageProcessConfig::EnableConvertFlip(bool bEnable)
{
    CheckColor("ConvertFlip", QV_HERE);
    m_settings.bConvertFlip = bEnable;
}

void CImageProcessConfig::EnableAccelerate(bool bEnable)
{
    // Switching acceleration off is allowed on every CPU; the processor is queried only when
    // switching it on.
    Require<CInvalidCallError>(!bEnable || PzCanAccelerate(), QV_HERE, "The PC's CPU does not support accelerating");
    bAccelerate = bEnable;
}

bool CImageProcessConfig::IsDenoise()
{
    CheckColor("Denoise", QV_HERE);
    return m_settings.bDenoise;
}

int32_t CImageProcessConfig::GetSaturationParam()
{
    CheckColor("SaturationParam", QV_HERE);
    return m_settings.nSaturationFactor;
}

uint32_t CImageProcessConfig::GetConvertType()
{
    CheckColor("ConvertType", QV_HERE);
    return m_settings.nConvertType;
}

bool CImageProcessConfig::IsConvertFlip()
{
    CheckColor("ConvertFlip", QV_HERE);
    return m_settings.bConvertFlip;
}

void CImageProcessConfig::Reset()
{
    // Restores the defaults of the settings only. The colour flag, the colour correction parameter
    // and bAccelerate are kept outside m_settings and stay as they are.
    m_settings = {};
}
