#pragma once

#include "common/SourcePlace.h"
#include "platform/imageproc/PzImageProc.h"
#include "platform/os/Os.h"
#include "src/ImageProcessConfig.h"

#include "quovar/IImageData.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

enum IMAGE_BUFFER_MODE : uint64_t
{
    IMAGE_BUFFER_COPY = 2,      ///< The image owns a copy of its frame.
    IMAGE_BUFFER_REFERENCE = 3, ///< The image points into the acquisition buffer.
};

/// What the producer reported about a frame. A value that it did not report has all its bits set.
struct FRAME_DESCRIPTION
{
    uint32_t status;
    uint64_t frameID;
    uint64_t width;
    uint64_t height;
    uint64_t payloadSize;
    uint32_t pixelFormat;
    uint64_t timeStamp;
};

/// Uninitialised bytes that are allocated again only to grow.
class CWorkArray
{
public:
    /// The contents are lost when it grows.
    uint8_t* Reserve(size_t size);
    uint8_t* Get() const { return m_bytes.get(); }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_size = 0;
};

class CImageData final : public IImageData
{
public:
    explicit CImageData(IMAGE_BUFFER_MODE mode) : nBufferMode(mode) {}

    /// Takes a new frame, which makes every result stale. A payload size of 0 or a null buffer throws CUnexpectedError
    /// and leaves the image without data, but with the description of its previous frame.
    void Adopt(const FRAME_DESCRIPTION& frame, void* buffer);
    /// Forgets the frame's data, so that its owner can free it. Waits for a computation that is running.
    void DropBuffer();

    uint32_t GetStatus() override { return nStatus.load(std::memory_order_relaxed); }
    uint64_t GetPayloadSize() override { return nPayloadSize.load(std::memory_order_relaxed); }
    uint64_t GetWidth() override { return nWidth.load(std::memory_order_relaxed); }
    uint64_t GetHeight() override { return nHeight.load(std::memory_order_relaxed); }
    uint32_t GetPixelFormat() override { return nPixelFormat.load(std::memory_order_relaxed); }
    uint64_t GetFrameID() override { return nFrameID.load(std::memory_order_relaxed); }
    uint64_t GetTimeStamp() override { return nTimeStamp.load(std::memory_order_relaxed); }
    void* GetBuffer() override { return pImageBuffer.load(std::memory_order_relaxed); }
    void* ConvertToRaw8(uint32_t nValidBits) override;
    void* ConvertToRGB24(uint32_t nValidBits, uint32_t nConvertType, bool bFlip) override;
    void* ImageProcess(QVSmartPtr<IImageProcessConfig>& objConfig) override;

private:
    /// The size of a frame whose pixels are all there to be read.
    struct Extent
    {
        uint32_t width;
        uint32_t height;
        size_t pixels;
    };

    static void CheckPayloadSize(uint64_t size);
    static void CheckBuffer(const void* buffer);
    void SetBuffer(void* buffer);
    void __FreeAllBuffers();
    void ForgetFrame();

    void __CheckValidBit(uint32_t validBits);
    PzColorFilterLayout __GetColorFilterLayout();
    Extent CheckExtent(const SourcePlace& place);
    const void* GetRaw8Pixels(const Extent& extent, uint32_t validBits, const SourcePlace& place);
    void __ConvertToRaw8(uint32_t validBits);
    void __ConvertToRGB24(uint32_t validBits, uint32_t convertType, bool flip);

    void CheckPath(const CImageProcessConfig& config);
    bool __IsSameConfig(const CImageProcessConfig& config) const;
    bool __IsSameLutParam(const CImageProcessConfig& config) const;
    bool __IsSameCCParam(const CImageProcessConfig& config) const;
    void __GetLutProcess(const CImageProcessConfig& config);
    void __CalcCCParamProcess(const CImageProcessConfig& config);
    PzMonoProcessParam __FillMonoProcessParam(CImageProcessConfig& config);
    PzColorProcessParam __FillColorProcessParam(CImageProcessConfig& config);
    void __MonoImgProcess(CImageProcessConfig& config);
    void __ColorImgProcess(CImageProcessConfig& config);

    const IMAGE_BUFFER_MODE nBufferMode;

    /// Guards everything below. The atomics are written under it and read without it by the getters.
    os::CCriticalSection csImage;

    std::atomic<uint32_t> nStatus = QV_FRAME_STATUS_INCOMPLETE;
    std::atomic<uint64_t> nPayloadSize = 0;
    std::atomic<uint64_t> nWidth = 0;
    std::atomic<uint64_t> nHeight = 0;
    std::atomic<uint64_t> nFrameID = 0;
    std::atomic<uint64_t> nTimeStamp = 0;
    std::atomic<uint32_t> nPixelFormat = QV_PIXEL_FORMAT_UNDEFINED;
    std::atomic<void*> pImageBuffer = nullptr;

    /// The payload size for which the arrays were made.
    uint64_t nBufferPayloadSize = 0;
    CWorkArray m_frameCopy;
    CWorkArray pRaw8Buffer;
    CWorkArray pRGB24Buffer;
    CWorkArray pTempRaw8Buffer;
    CWorkArray pMonoProcessBuffer;
    CWorkArray pColorProcessBuffer;
    std::array<int16_t, kPzColorTableLength> pColorCorrectionTable{};
    CWorkArray pLut;
    uint16_t nLutLength = 0;

    // A stale result does not belong to the present frame. The others stem from the arguments below.
    bool bRaw8Stale = true;
    bool bRGB24Stale = true;
    bool bProcessStale = true;
    /// The tables were built for another frame. Each frame builds its own, and later only for other settings.
    bool bTablesStale = true;
    uint32_t nRaw8ValidBit = UINT32_MAX;
    uint32_t nRGB24ValidBit = UINT32_MAX;
    uint32_t nRGB24ConvertType = UINT32_MAX;
    bool bRGB24ConvertFlip = false;
    /// The configuration of the last processing, if that succeeded. The tables belong to it.
    std::optional<CImageProcessConfig> objLastProcessConfig;
    int64_t nLastColorCorrectionParam = 0;
    /// Made at the first processing with its colour flag, which decides the path for good.
    std::optional<CImageProcessConfig> objPathConfig;
};
