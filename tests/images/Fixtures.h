#pragma once

#include "src/ImageData.h"
#include "src/ImageProcessConfig.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;
using ConfigPtr = QVSmartPtr<IImageProcessConfig>;

/// Matches a callable that throws this status with the text in its message.
inline auto FailsWithStatus(int32_t status, const std::string& text)
{
    return testing::Throws<CQuovarException>(
        testing::AllOf(testing::Property(&CQuovarException::GetErrorCode, status),
                       testing::Property(&CQuovarException::what, testing::HasSubstr(text))));
}

inline Bytes BytesAt(const void* data, size_t size)
{
    return {static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size};
}

inline ConfigPtr MakeConfig(bool isColor, int64_t correction = 0x0000'F0FC'F8F8'FCF0)
{
    return {new CImageProcessConfig(isColor, correction)};
}

/// A frame of noise that fills its payload exactly.
struct Frame
{
    explicit Frame(uint32_t format, uint64_t width = 10, uint64_t height = 6)
        : pixels(width * height), data(pixels * (format >> 16 & 0xFF) / 8),
          description{QV_FRAME_STATUS_SUCCESS, 1, width, height, data.size(), format, 0}
    {
        for (uint8_t& byte : data)
            byte = static_cast<uint8_t>(random());
    }

    void GiveTo(CImageData& image) { image.Adopt(description, data.data()); }

    /// Stands in for the next frame in the same buffer. Done behind an image's back, it shows whether that computes.
    void Invert()
    {
        for (uint8_t& byte : data)
            byte = static_cast<uint8_t>(~byte);
    }

    std::minstd_rand random;
    size_t pixels;
    Bytes data;
    FRAME_DESCRIPTION description;
};

/// A call that returns an array of the image.
struct Operation
{
    std::string name;
    size_t bytesPerPixel;
    std::function<void*(IImageData&, uint32_t validBits)> call;

    Bytes operator()(IImageData& image, uint32_t validBits = QV_BIT_0_7) const
    {
        const void* result = call(image, validBits);
        return BytesAt(result, image.GetWidth() * image.GetHeight() * bytesPerPixel);
    }
};

inline Operation Processing(const ConfigPtr& config, bool isColor)
{
    return {isColor ? "ColorProcess" : "MonoProcess", isColor ? 3U : 1U,
            [config = config](IImageData& image, uint32_t validBits) mutable {
                config->SetValidBit(validBits);
                return image.ImageProcess(config);
            }};
}

/// What an image that has done nothing before makes of the frame.
inline Bytes FreshResult(Frame& frame, const Operation& operation, uint32_t validBits = QV_BIT_0_7)
{
    CImageData image(IMAGE_BUFFER_COPY);
    frame.GiveTo(image);
    return operation(image, validBits);
}
