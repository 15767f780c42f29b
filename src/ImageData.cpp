/*
 * Holds one frame and computes 8-bit, RGB24 and improved pictures from it on demand. Adopt marks
 * every earlier result stale, checks the new frame, stores its description and then its pixels.
 * Each conversion takes csImage, checks its arguments and goes through Refresh, which computes
 * only if the frame or the arguments have changed. Improvement also keeps its lookup tables from
 * one call to the next, tied to the last configuration that succeeded. The pointers returned lead
 * into arrays owned by the image, so a later computation can overwrite them and a frame with
 * another payload size frees them.
 */
#include "src/ImageData.h"

#include "common/QvException.h"
#include "common/Text.h"
#include "src/Boundary.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <tuple>

namespace
{

constexpr uint64_t kNotReported = std::numeric_limits<uint64_t>::max();
// Since neither side is zero when this limit is applied, a product within it also means that width
// and height each fit in 32 bits.
constexpr uint64_t kMaxPixels = std::numeric_limits<uint32_t>::max();

struct PixelFormat
{
    uint32_t code;
    int depth;
    PzColorFilterLayout layout;
};

// A format that is not listed is refused by FindPixelFormat. An entry whose code fails Is8Bit must
// store each pixel in two bytes, because CheckExtent and the conversion from raw 16 count on that.
constexpr PixelFormat kPixelFormats[] = {
    {QV_PIXEL_FORMAT_Mono8, 8, PZ_LAYOUT_NONE},    {QV_PIXEL_FORMAT_Mono10, 10, PZ_LAYOUT_NONE},
    {QV_PIXEL_FORMAT_Mono12, 12, PZ_LAYOUT_NONE},  {QV_PIXEL_FORMAT_Mono14, 14, PZ_LAYOUT_NONE},
    {QV_PIXEL_FORMAT_Mono16, 16, PZ_LAYOUT_NONE},  {QV_PIXEL_FORMAT_BayerGR8, 8, PZ_LAYOUT_GR},
    {QV_PIXEL_FORMAT_BayerRG8, 8, PZ_LAYOUT_RG},   {QV_PIXEL_FORMAT_BayerGB8, 8, PZ_LAYOUT_GB},
    {QV_PIXEL_FORMAT_BayerBG8, 8, PZ_LAYOUT_BG},   {QV_PIXEL_FORMAT_BayerGR10, 10, PZ_LAYOUT_GR},
    {QV_PIXEL_FORMAT_BayerRG10, 10, PZ_LAYOUT_RG}, {QV_PIXEL_FORMAT_BayerGB10, 10, PZ_LAYOUT_GB},
    {QV_PIXEL_FORMAT_BayerBG10, 10, PZ_LAYOUT_BG}, {QV_PIXEL_FORMAT_BayerGR12, 12, PZ_LAYOUT_GR},
    {QV_PIXEL_FORMAT_BayerRG12, 12, PZ_LAYOUT_RG}, {QV_PIXEL_FORMAT_BayerGB12, 12, PZ_LAYOUT_GB},
    {QV_PIXEL_FORMAT_BayerBG12, 12, PZ_LAYOUT_BG}, {QV_PIXEL_FORMAT_BayerGR16, 16, PZ_LAYOUT_GR},
    {QV_PIXEL_FORMAT_BayerRG16, 16, PZ_LAYOUT_RG}, {QV_PIXEL_FORMAT_BayerGB16, 16, PZ_LAYOUT_GB},
    {QV_PIXEL_FORMAT_BayerBG16, 16, PZ_LAYOUT_BG},
};

struct StatusText
{
    tagPZ_STATUS status;
    const char* text;
};

constexpr StatusText kStatusTexts[] = {
    {PZ_PARAMETER_INVALID, "PZ_PARAMETER_INVALID"},
    {PZ_PARAMETER_OUT_OF_BOUND, "PZ_PARAMETER_OUT_OF_BOUND"},
    {PZ_NOT_ENOUGH_SYSTEM_MEMORY, "PZ_NOT_ENOUGH_SYSTEM_MEMORY"},
    {PZ_NOT_FIND_DEVICE, "PZ_NOT_FIND_DEVICE"},
    {PZ_STATUS_NOT_SUPPORTED, "PZ_STATUS_NOT_SUPPORTED"},
    {PZ_CPU_NOT_SUPPORT_ACCELERATE, "PZ_CPU_NOT_SUPPORT_ACCELERATE"},
};

const PixelFormat& FindPixelFormat(uint32_t code, const SourcePlace& place)
{
    for (const PixelFormat& format : kPixelFormats)
        if (format.code == code)
            return format;
    throw CUnexpectedError("Unexpected QV_PIXEL_FORMAT_ENTRY item", place);
}

bool Is8Bit(uint32_t pixelFormat)
{
    // Looks at bits 16 to 23 only: 0x01080001 leaves 0x080000 and passes, while 0x01100001 leaves
    // 0x100000 and does not.
    return (pixelFormat & 0xFF0000) == 0x080000;
}

// Turns a failed library call into an exception that carries the status name, or a general text
// for a status missing from the table.
void CheckStatus(tagPZ_STATUS status, const SourcePlace& place)
{
    if (status == PZ_SUCCESS)
        return;
    for (const StatusText& entry : kStatusTexts)
        if (entry.status == status)
            throw CUnexpectedError(entry.text, place);
    throw CUnexpectedError("tagPZ_STATUS Undefined", place);
}

CImageProcessConfig& ToOwnConfig(QVSmartPtr<IImageProcessConfig>& pointer, const SourcePlace& place)
{
    IImageProcessConfig* config = pointer.getPtr();
    if (!config)
        throw CInvalidParameterError("NULL pointer dereferenced", place);
    // An application could pass its own implementation of the interface, but processing needs
    // members that only CImageProcessConfig has.
    auto* own = dynamic_cast<CImageProcessConfig*>(config);
    if (!own)
        throw CInvalidParameterError("The configuration was not made by CreateImageProcessConfig", place);
    return *own;
}

/// Computes a result that is stale or stems from other arguments. After a failure it is stale, being half written.
template <class Compute>
void Refresh(bool& stale, bool sameArguments, Compute compute)
{
    if (!stale && sameArguments)
        return;
    // Set before the work starts, because a throw skips the last line and must not leave the old
    // mark in place.
    stale = true;
    compute();
    stale = false;
}

} // namespace

// Grows but never shrinks: requests for 100, 60 and 80 bytes allocate once. Pointers from earlier
// calls dangle after a growth.
uint8_t* CWorkArray::Reserve(size_t size)
{
    if (size > m_size)
    {
        // If the allocation throws, the old array and m_size are both unchanged and still match.
        m_bytes = std::make_unique_for_overwrite<uint8_t[]>(size);
        m_size = size;
    }
    return Get();
}

// ---- The frame ----

void CImageData::Adopt(const FRAME_DESCRIPTION& frame, void* buffer)
{
    const os::CScopedLock lock(csImage);
    // The pixels shown so far may be gone, whether or not this frame is taken.
    ForgetFrame();
    // Refused before anything is written, so that the image never describes a mixture of two frames.
    CheckPayloadSize(frame.payloadSize);
    CheckBuffer(buffer);

    // Relaxed order is enough: the computations read these values under csImage, and a getter
    // loads a single value without relying on the others.
    nStatus.store(frame.status, std::memory_order_relaxed);
    nFrameID.store(frame.frameID, std::memory_order_relaxed);
    nWidth.store(frame.width, std::memory_order_relaxed);
    nHeight.store(frame.height, std::memory_order_relaxed);
    nPixelFormat.store(frame.pixelFormat, std::memory_order_relaxed);
    nTimeStamp.store(frame.timeStamp, std::memory_order_relaxed);
    // Must be stored before SetBuffer runs, which reads the size back through GetPayloadSize.
    nPayloadSize.store(frame.payloadSize, std::memory_order_relaxed);
    SetBuffer(buffer);
}

// Keeps the description and the arrays. As every result is now stale, a repeated conversion fails
// in CheckExtent instead of returning the earlier picture.
void CImageData::DropBuffer()
{
    const os::CScopedLock lock(csImage);
    ForgetFrame();
}

void CImageData::CheckPayloadSize(uint64_t size)
{
    if (size == 0)
        throw CUnexpectedError("PayloadSize should not be zero", QV_HERE);
}

void CImageData::CheckBuffer(const void* buffer)
{
    if (!buffer)
        throw CUnexpectedError("NULL pointer dereferenced", QV_HERE);
}

void CImageData::SetBuffer(void* buffer)
{
    const uint64_t size = GetPayloadSize();
    // Frames of equal payload size reuse the arrays, so a stream in a steady format does not
    // allocate for each frame. A change from 1000 to 500 bytes frees them all, as CWorkArray would
    // not shrink by itself.
    if (nBufferPayloadSize != size)
    {
        __FreeAllBuffers();
        nBufferPayloadSize = size;
    }
    // A copied frame no longer depends on the caller's memory. In reference mode that memory must
    // stay valid until DropBuffer or the next Adopt. If Reserve throws, pImageBuffer is still null
    // from ForgetFrame.
    if (nBufferMode == IMAGE_BUFFER_COPY)
        buffer = std::memcpy(m_frameCopy.Reserve(size), buffer, size);
    pImageBuffer.store(buffer, std::memory_order_relaxed);
}

// Also frees pLut while nLutLength keeps its value, so the tables must already be marked stale.
// Adopt ensures this by calling ForgetFrame first.
void CImageData::__FreeAllBuffers()
{
    for (CWorkArray* array : {&m_frameCopy, &pRaw8Buffer, &pRGB24Buffer, &pTempRaw8Buffer, &pMonoProcessBuffer,
                              &pColorProcessBuffer, &pLut})
        *array = {};
}

void CImageData::ForgetFrame()
{
    pImageBuffer.store(nullptr, std::memory_order_relaxed);
    bRaw8Stale = bRGB24Stale = bProcessStale = bTablesStale = true;
}

// Limits the choice of bits for depths 8 and 10 only; with 12, 14 or 16 no value is refused here.
// An unlisted pixel format throws from FindPixelFormat before any comparison.
void CImageData::__CheckValidBit(uint32_t validBits)
{
    const int depth = FindPixelFormat(GetPixelFormat(), QV_HERE).depth;
    if (depth == 8 && validBits != QV_BIT_0_7)
        throw CInvalidParameterError("ValidBits should be QV_VALID_BIT_LIST.QV_BIT_0_7", QV_HERE);
    if (depth == 10 && validBits > QV_BIT_2_9)
        throw CInvalidParameterError("ValidBits should be QV_VALID_BIT_LIST.QV_BIT_0_7 QV_VALID_BIT_LIST.QV_BIT_1_8  "
                                     "QV_VALID_BIT_LIST.QV_BIT_2_9",
                                     QV_HERE);
}

PzColorFilterLayout CImageData::__GetColorFilterLayout()
{
    return FindPixelFormat(GetPixelFormat(), QV_HERE).layout;
}

// Must succeed before any pixel is read. The order of the tests matters, since later ones rely on
// what earlier ones have ruled out.
CImageData::Extent CImageData::CheckExtent(const SourcePlace& place)
{
    const unsigned long long width = GetWidth();
    const unsigned long long height = GetHeight();
    const unsigned long long payloadSize = GetPayloadSize();

    if (!GetBuffer())
        throw CUnexpectedError("The image's buffer has been released", place);
    // Tested ahead of the size limit, which would refuse such a value too, but with a misleading
    // message.
    if (width == kNotReported || height == kNotReported)
        throw CUnexpectedError("The width or height of the image was not reported", place);
    if (width == 0 || height == 0)
        throw CUnexpectedError("Buffer length should not be zero", place);
    // Dividing avoids a product that could overflow 64 bits, and is possible because height is not
    // zero here. For a height of 3000 the greatest width is 1431655.
    if (width > kMaxPixels / height)
        throw CUnexpectedError(FormatString("An image of %llu x %llu pixels is too large", width, height), place);
    // An image of 4000 x 3000 needs 12000000 bytes with an 8-bit format and 24000000 with the
    // others. A larger payload is accepted, and the rest is not read.
    if (width * height * (Is8Bit(GetPixelFormat()) ? 1 : 2) > payloadSize)
        throw CUnexpectedError(FormatString("An image of %llu x %llu pixels does not fit in its payload of %llu bytes",
                                            width, height, payloadSize),
                               place);
    return {static_cast<uint32_t>(width), static_cast<uint32_t>(height), static_cast<size_t>(width * height)};
}

// Returns the frame itself if it is 8-bit, ignoring validBits, and otherwise converts it anew on
// each call. The separate temporary array leaves the picture that ConvertToRaw8 handed out
// untouched.
const void* CImageData::GetRaw8Pixels(const Extent& extent, uint32_t validBits, const SourcePlace& place)
{
    if (Is8Bit(GetPixelFormat()))
        return GetBuffer();
    uint8_t* pixels = pTempRaw8Buffer.Reserve(extent.pixels);
    CheckStatus(PzConvertRaw16ToRaw8(GetBuffer(), pixels, extent.width, extent.height, validBits), place);
    return pixels;
}

// ---- Conversion ----

void* CImageData::ConvertToRaw8(uint32_t nValidBits)
{
    return Guarded([&] {
        const os::CScopedLock lock(csImage);
        // Done before Refresh, so that a refused argument does not mark a good result stale.
        __CheckValidBit(nValidBits);
        Refresh(bRaw8Stale, nValidBits == nRaw8ValidBit, [&] { __ConvertToRaw8(nValidBits); });
        // Stored after success only. If the computation throws, the old value remains, which does
        // no harm because the stale mark forces the next call to compute.
        nRaw8ValidBit = nValidBits;
        return pRaw8Buffer.Get();
    });
}

void CImageData::__ConvertToRaw8(uint32_t validBits)
{
    const Extent extent = CheckExtent(QV_HERE);
    uint8_t* result = pRaw8Buffer.Reserve(extent.pixels);
    // Even 8-bit pixels are copied, so the caller never receives a pointer into the frame through
    // this method.
    if (Is8Bit(GetPixelFormat()))
        std::memcpy(result, GetBuffer(), extent.pixels);
    else
        CheckStatus(PzConvertRaw16ToRaw8(GetBuffer(), result, extent.width, extent.height, validBits), QV_HERE);
}

void* CImageData::ConvertToRGB24(uint32_t nValidBits, uint32_t nConvertType, bool bFlip)
{
    return Guarded([&] {
        const os::CScopedLock lock(csImage);
        __CheckValidBit(nValidBits);
        const auto arguments = std::tuple(nValidBits, nConvertType, bFlip);
        // A tuple of references: comparing reads the three members, and the assignment after
        // Refresh writes them.
        auto lastArguments = std::tie(nRGB24ValidBit, nRGB24ConvertType, bRGB24ConvertFlip);
        Refresh(bRGB24Stale, arguments == lastArguments, [&] { __ConvertToRGB24(nValidBits, nConvertType, bFlip); });
        lastArguments = arguments;
        return pRGB24Buffer.Get();
    });
}

void CImageData::__ConvertToRGB24(uint32_t validBits, uint32_t convertType, bool flip)
{
    // Guarantees that the pixel count exceeds neither the payload size nor kMaxPixels, so three
    // bytes for the smaller of these is enough. For 100 x 100 pixels in 20000 bytes, 60000 are
    // reserved and 30000 used.
    const Extent extent = CheckExtent(QV_HERE);
    // Sized by the payload, so that the application's pointer survives a change of the width or height alone.
    uint8_t* result = pRGB24Buffer.Reserve(3 * std::min<size_t>(GetPayloadSize(), kMaxPixels));
    CheckStatus(PzConvertRaw8ToRGB24(GetRaw8Pixels(extent, validBits, QV_HERE), result, extent.width, extent.height,
                                     convertType, __GetColorFilterLayout(), flip),
                QV_HERE);
}

// ---- Improvement ----

void* CImageData::ImageProcess(QVSmartPtr<IImageProcessConfig>& objConfig)
{
    return Guarded([&] {
        CImageProcessConfig& config = ToOwnConfig(objConfig, QV_HERE);
        const os::CScopedLock lock(csImage);
        __CheckValidBit(config.GetValidBit());
        // Comes before Refresh, so that a refused configuration leaves the last result and its
        // tables valid.
        CheckPath(config);

        const bool isColor = config.IsColorCam();
        Refresh(bProcessStale, __IsSameConfig(config), [&] {
            try
            {
                isColor ? __ColorImgProcess(config) : __MonoImgProcess(config);
            }
            catch (...)
            {
                // The tables may have been rebuilt already, and then no longer belong to the kept configuration.
                objLastProcessConfig.reset();
                // Passed on so that Refresh leaves bProcessStale set.
                throw;
            }
            // A copy, so later changes to the caller's object show up as differences. It must not
            // be replaced earlier, because the table checks inside the processing compare against
            // the previous configuration.
            objLastProcessConfig.emplace(config);
            bTablesStale = false;
        });
        return isColor ? pColorProcessBuffer.Get() : pMonoProcessBuffer.Get();
    });
}

// The path is fixed by the first configuration that gets this far, even if its processing then
// fails, and later frames do not reset it. GetConvertType is called only for its exception; a mono
// configuration passes on either path.
void CImageData::CheckPath(const CImageProcessConfig& config)
{
    if (!objPathConfig)
        objPathConfig.emplace(config.IsColorCam(), config.GetEffectiveColorCorrection());
    // Made for the path of the first processing, it refuses a colour configuration with its own colour-only setting.
    if (config.IsColorCam())
        objPathConfig->GetConvertType();
}

bool CImageData::__IsSameConfig(const CImageProcessConfig& config) const
{
    return objLastProcessConfig && objLastProcessConfig->IsColorCam() == config.IsColorCam() &&
           objLastProcessConfig->GetSettings() == config.GetSettings() &&
           (!config.IsColorCam() || __IsSameCCParam(config));
}

// Compares only the three inputs of PzGetLut, so changing the sharpening, for example, keeps the
// table.
bool CImageData::__IsSameLutParam(const CImageProcessConfig& config) const
{
    const auto inputs = [](const ImageProcessSettings& settings) {
        return std::tuple(settings.nContrastFactor, settings.dGammaFactor, settings.nLightnessFactor);
    };
    return objLastProcessConfig && inputs(objLastProcessConfig->GetSettings()) == inputs(config.GetSettings());
}

// The last configuration must have been a colour one, because a mono run builds no colour table
// and its saturation says nothing about the table in store.
bool CImageData::__IsSameCCParam(const CImageProcessConfig& config) const
{
    return objLastProcessConfig && objLastProcessConfig->IsColorCam() &&
           nLastColorCorrectionParam == config.GetEffectiveColorCorrection() &&
           objLastProcessConfig->GetSettings().nSaturationFactor == config.GetSettings().nSaturationFactor;
}

void CImageData::__GetLutProcess(const CImageProcessConfig& config)
{
    const ImageProcessSettings& settings = config.GetSettings();
    const auto getLut = [&](uint8_t* table) {
        return PzGetLut(settings.nContrastFactor, settings.dGammaFactor, settings.nLightnessFactor, table, &nLutLength);
    };
    // The first call passes no table and asks only for the length, which sizes pLut for the second
    // call.
    CheckStatus(getLut(nullptr), QV_HERE);
    if (nLutLength == 0)
        throw CUnexpectedError("The length from PzGetLut should not be zero", QV_HERE);
    CheckStatus(getLut(pLut.Reserve(nLutLength)), QV_HERE);
}

void CImageData::__CalcCCParamProcess(const CImageProcessConfig& config)
{
    // Set before the table is computed. If that fails, ImageProcess drops the last configuration,
    // so this value cannot make a half-written table look current.
    nLastColorCorrectionParam = config.GetEffectiveColorCorrection();
    CheckStatus(PzCalcColorCorrectionTable(nLastColorCorrectionParam, config.GetSettings().nSaturationFactor,
                                           pColorCorrectionTable.data(), kPzColorTableLength),
                QV_HERE);
}

// The result points into pLut, so it must be used before the table is built again.
PzMonoProcessParam CImageData::__FillMonoProcessParam(CImageProcessConfig& config)
{
    if (bTablesStale || !__IsSameLutParam(config))
        __GetLutProcess(config);
    return {
        .correctDefects = config.IsProcessSwitch1(),
        .sharpen = config.IsProcessSwitch2(),
        .accelerate = config.IsAccelerate(),
        .sharpenFactor = static_cast<float>(config.GetSharpenParam()),
        .lut = pLut.Get(),
        .lutLength = nLutLength,
    };
}

// Only for colour configurations, since getters such as IsDenoise throw for a mono one. The two
// tables are checked apart: a new saturation rebuilds just the colour table, a new gamma just the
// lookup table.
PzColorProcessParam CImageData::__FillColorProcessParam(CImageProcessConfig& config)
{
    if (bTablesStale || !__IsSameLutParam(config))
        __GetLutProcess(config);
    if (bTablesStale || !__IsSameCCParam(config))
        __CalcCCParamProcess(config);
    return {
        .correctDefects = config.IsProcessSwitch1(),
        .denoise = config.IsDenoise(),
        .sharpen = config.IsProcessSwitch2(),
        .accelerate = config.IsAccelerate(),
        .colorTable = pColorCorrectionTable.data(),
        .colorTableLength = kPzColorTableLength,
        .sharpenFactor = static_cast<float>(config.GetSharpenParam()),
        .lut = pLut.Get(),
        .lutLength = nLutLength,
        .convertType = config.GetConvertType(),
        .layout = __GetColorFilterLayout(),
        .flip = config.IsConvertFlip(),
    };
}

void CImageData::__MonoImgProcess(CImageProcessConfig& config)
{
    // Comes first, so that an unusable frame is refused before any table is rebuilt.
    const Extent extent = CheckExtent(QV_HERE);
    const PzMonoProcessParam param = __FillMonoProcessParam(config);
    uint8_t* result = pMonoProcessBuffer.Reserve(extent.pixels);
    CheckStatus(PzProcessMonoImage(GetRaw8Pixels(extent, config.GetValidBit(), QV_HERE), result, extent.width,
                                   extent.height, &param),
                QV_HERE);
}

void CImageData::__ColorImgProcess(CImageProcessConfig& config)
{
    const Extent extent = CheckExtent(QV_HERE);
    const PzColorProcessParam param = __FillColorProcessParam(config);
    // Three bytes for each pixel: 4000 x 3000 pixels need 36000000.
    uint8_t* result = pColorProcessBuffer.Reserve(3 * extent.pixels);
    CheckStatus(PzProcessColorImage(GetRaw8Pixels(extent, config.GetValidBit(), QV_HERE), result, extent.width,
                                    extent.height, &param),
                QV_HERE);
}
