#pragma once

#include "Export.h"
#include "IImageProcessConfig.h"
#include "QVSmartPtr.h"

#include <cstdint>

/// The pixel formats that an image can convert and improve, by their PFNC codes. Formats of more than 8 bits take two
/// bytes a pixel. A frame of any other format still reports its code and gives access to its data.
enum QV_PIXEL_FORMAT_ENTRY : uint32_t
{
    QV_PIXEL_FORMAT_Mono8 = 0x01080001,
    QV_PIXEL_FORMAT_Mono10 = 0x01100003,
    QV_PIXEL_FORMAT_Mono12 = 0x01100005,
    QV_PIXEL_FORMAT_Mono14 = 0x01100025,
    QV_PIXEL_FORMAT_Mono16 = 0x01100007,
    QV_PIXEL_FORMAT_BayerGR8 = 0x01080008,
    QV_PIXEL_FORMAT_BayerRG8 = 0x01080009,
    QV_PIXEL_FORMAT_BayerGB8 = 0x0108000A,
    QV_PIXEL_FORMAT_BayerBG8 = 0x0108000B,
    QV_PIXEL_FORMAT_BayerGR10 = 0x0110000C,
    QV_PIXEL_FORMAT_BayerRG10 = 0x0110000D,
    QV_PIXEL_FORMAT_BayerGB10 = 0x0110000E,
    QV_PIXEL_FORMAT_BayerBG10 = 0x0110000F,
    QV_PIXEL_FORMAT_BayerGR12 = 0x01100010,
    QV_PIXEL_FORMAT_BayerRG12 = 0x01100011,
    QV_PIXEL_FORMAT_BayerGB12 = 0x01100012,
    QV_PIXEL_FORMAT_BayerBG12 = 0x01100013,
    QV_PIXEL_FORMAT_BayerGR16 = 0x0110002E,
    QV_PIXEL_FORMAT_BayerRG16 = 0x0110002F,
    QV_PIXEL_FORMAT_BayerGB16 = 0x01100030,
    QV_PIXEL_FORMAT_BayerBG16 = 0x01100031,
    QV_PIXEL_FORMAT_UNDEFINED = 0xFFFFFFFF, ///< The producer did not report the format.
};

enum QV_FRAME_STATUS_LIST : uint32_t
{
    QV_FRAME_STATUS_SUCCESS = 0,
    QV_FRAME_STATUS_INCOMPLETE = 0xFFFFFFFF, ///< Also when the producer did not report whether the frame is complete.
};

/// One acquired frame, and its conversions.
///
/// An image from IQVStream::GetImage owns a copy of its frame and stays usable after everything else has been closed.
/// The image that a capture callback receives points into the acquisition buffer: use it only while the callback runs.
///
/// The getters cannot fail and take no lock; a number that the producer did not report has all its bits set.
///
/// ConvertToRaw8, ConvertToRGB24 and ImageProcess compute on the caller's thread, once for each frame and set of
/// arguments. Each returns an array of the image, without row padding, which the next call of the same operation may
/// rewrite and which is valid until the image is destroyed or receives a frame of another size. Threads may share an
/// image, but must not read a result while another thread computes. The three throw CQuovarException with
/// - status -5 for valid bits that the pixel format does not have: 8-bit formats accept QV_BIT_0_7 only, and 10-bit
///   formats QV_BIT_0_7 to QV_BIT_2_9;
/// - status -1 for a format outside QV_PIXEL_FORMAT_ENTRY, for valid bits or a convert type outside their lists, for a
///   frame whose size is unknown or does not fit in its payload, and once the acquisition buffer has been released.
class QUOVAR_API IImageData
{
public:
    QUOVAR_INTERFACE(IImageData);

    /// A value of QV_FRAME_STATUS_LIST.
    virtual uint32_t GetStatus() = 0;
    /// The number of bytes at GetBuffer.
    virtual uint64_t GetPayloadSize() = 0;
    /// In pixels.
    virtual uint64_t GetWidth() = 0;
    /// In pixels.
    virtual uint64_t GetHeight() = 0;
    /// The PFNC code; see QV_PIXEL_FORMAT_ENTRY.
    virtual uint32_t GetPixelFormat() = 0;
    /// The camera's number for the frame. A gap in the numbers means lost frames.
    virtual uint64_t GetFrameID() = 0;
    /// In the device's own ticks.
    virtual uint64_t GetTimeStamp() = 0;
    /// The frame as the camera sent it; null once the acquisition buffer that held it has been released.
    virtual void* GetBuffer() = 0;

    /// Returns width x height bytes. A Bayer frame stays a mosaic.
    /// \param nValidBits A value of QV_VALID_BIT_LIST.
    virtual void* ConvertToRaw8(uint32_t nValidBits) = 0;

    /// Returns width x height pixels of three bytes: red, green, blue. A mono frame gives grey, and so does a Bayer
    /// frame of a single row or column, which lacks a colour.
    /// \param nValidBits A value of QV_VALID_BIT_LIST.
    /// \param nConvertType A value of QV_CONVERT_TYPE_LIST.
    /// \param bFlip Puts the bottom row first.
    virtual void* ConvertToRGB24(uint32_t nValidBits, uint32_t nConvertType, bool bFlip) = 0;

    /// Improves the frame as IImageProcessConfig describes. The configuration of a mono camera returns width x height
    /// bytes, that of a colour camera pixels as ConvertToRGB24 does, whatever the frame's format.
    /// Also throws status -5 for a configuration that is empty or not from IQVDevice::CreateImageProcessConfig, and -12
    /// for a colour configuration on an image that was first processed with a mono one.
    virtual void* ImageProcess(QVSmartPtr<IImageProcessConfig>& objConfig) = 0;
};
