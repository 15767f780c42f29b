#pragma once

#include "common/SourcePlace.h"

#include "quovar/IImageProcessConfig.h"

#include <cstdint>

/// The settings that decide what a processed image looks like, with their initial values.
struct ImageProcessSettings
{
    uint32_t nValidBit = QV_BIT_0_7;
    bool bProcessSwitch1 = false;
    bool bDenoise = false;
    bool bProcessSwitch2 = false;
    bool bConvertFlip = true;
    bool bColorCorrection = true;
    double dSharpFactor = 0.1;
    uint32_t nConvertType = QV_CONVERT_BILINEAR;
    int32_t nContrastFactor = 40;
    double dGammaFactor = 1.98;
    int32_t nLightnessFactor = 0;
    int32_t nSaturationFactor = 80;

    bool operator==(const ImageProcessSettings&) const = default;
};

class CImageProcessConfig final : public IImageProcessConfig
{
public:
    CImageProcessConfig(bool isColorCam, int64_t colorCorrectionParam);

    void SetValidBit(uint32_t nValidBits) override;
    void EnableProcessSwitch1(bool bEnable) override;
    void EnableProcessSwitch2(bool bEnable) override;
    void SetSharpenParam(double dFactor) override;
    void SetContrastParam(int32_t nContrast) override;
    void SetGammaParam(double dGamma) override;
    void SetLightnessParam(int32_t nLightness) override;
    void EnableDenoise(bool bEnable) override;
    void EnableColorCorrection(bool bEnable) override;
    bool IsColorCorrection() override;
    void SetSaturationParam(int32_t nSaturation) override;
    void SetConvertType(uint32_t nConvertType) override;
    void EnableConvertFlip(bool bEnable) override;
    void EnableAccelerate(bool bEnable) override;
    uint32_t GetValidBit() override { return m_settings.nValidBit; }
    bool IsProcessSwitch1() override { return m_settings.bProcessSwitch1; }
    bool IsProcessSwitch2() override { return m_settings.bProcessSwitch2; }
    bool IsAccelerate() override { return bAccelerate; }
    double GetSharpenParam() override { return m_settings.dSharpFactor; }
    int32_t GetContrastParam() override { return m_settings.nContrastFactor; }
    double GetGammaParam() override { return m_settings.dGammaFactor; }
    int32_t GetLightnessParam() override { return m_settings.nLightnessFactor; }
    bool IsDenoise() override;
    int32_t GetSaturationParam() override;
    uint32_t GetConvertType() override;
    bool IsConvertFlip() override;
    void Reset() override;

    bool IsColorCam() const { return bIsColorCam; }
    const ImageProcessSettings& GetSettings() const { return m_settings; }
    /// The camera's value, or 0 while colour correction is off.
    int64_t GetEffectiveColorCorrection() const { return m_settings.bColorCorrection ? nColorCorrectionParam : 0; }

private:
    void CheckColor(const char* setting, const SourcePlace& place) const;

    const bool bIsColorCam;
    const int64_t nColorCorrectionParam;
    bool bAccelerate = false;
    ImageProcessSettings m_settings;
};
