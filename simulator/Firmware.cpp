/*
 * Models a powered camera as a register file whose writes have effects. A write first refreshes
 * the registers derived from the scene and the pixel format; the new value is then checked by
 * Validate and acted on by Execute before the producer propagates it. GetOutput reads the same
 * registers to tell what the streams should send. The camera's names are looked up in the scene by
 * serial number, so the scene must keep holding that camera.
 */
#include "simulator/Firmware.h"

#include "simulator/Producer.h"
#include "simulator/Stream.h"

namespace sim
{
namespace
{

/// Six signed bytes in units of 1/128, the coefficients beside the diagonal: a matrix that mildly strengthens colours.
constexpr uint64_t kColorCorrection = 0x0000'F0FC'F8F8'FCF0;
constexpr uint32_t kSoftwareSource = 0;

/// The value of PixelColorFilter.
uint32_t ColorFilterOf(const PixelFormat* format)
{
    // The position in this table is the register value: GBRG gives 2, and a filter that the table
    // lacks would give 5, its length.
    constexpr std::string_view kFilters[] = {"", "RGGB", "GBRG", "GRBG", "BGGR"};
    const std::string_view filter = format && format->filter ? format->filter : "";
    return static_cast<uint32_t>(std::find(std::begin(kFilters), std::end(kFilters), filter) - std::begin(kFilters));
}

bool FitsSensor(uint32_t size, uint32_t offset, uint32_t minimum, uint32_t step, uint32_t sensor)
{
    // The sum is taken in 64 bits because in 32 bits an offset of 0xFFFFFFFC plus a size of 8
    // would wrap to 4 and pass.
    return size >= minimum && size % step == 0 && offset % step == 0 && uint64_t{size} + offset <= sensor;
}

} // namespace

CFirmware::CFirmware(const Camera& camera) : m_serial(camera.serial)
{
    m_registers.Set("IsColor", camera.color);
    m_registers.Set("ColorCorrectionParam", camera.color ? kColorCorrection : 0);
    m_registers.Set("SensorWidth", kSensorWidth);
    m_registers.Set("SensorHeight", kSensorHeight);
    m_registers.Set("Width", FrameFormat{}.width);
    m_registers.Set("Height", FrameFormat{}.height);
    m_registers.Set("PixelFormat", camera.color ? kBayerRG8 : kMono8);
}

CRegisterFile& CFirmware::Registers()
{
    m_registers.SetNames(*Producer().GetScene().FindCamera(m_serial));
    m_registers.Set("PixelColorFilter", ColorFilterOf(FindPixelFormat(m_registers.Get("PixelFormat"))));
    return m_registers;
}

void CFirmware::Write(uint64_t address, std::span<const uint8_t> bytes)
{
    Registers().Write(address, bytes, [&](std::string_view name) {
        // Checking comes first, so an AcquisitionStart with a bad region throws before the status
        // register is set.
        Validate();
        Execute(name);
    });
    Producer().Propagate();
}

Output CFirmware::GetOutput()
{
    const FrameFormat format = Format();
    const bool acquiring = m_registers.Get("AcquisitionStatus") != 0;
    // A format change makes a new picture instead of altering the old one, which streams may still
    // share. Stopping keeps the picture, so a restart in the same format renders nothing.
    if (acquiring && (!m_picture || m_pictureFormat != format))
    {
        m_picture = std::make_shared<const std::vector<uint8_t>>(RenderFrame(format, 0));
        m_pictureFormat = format;
    }
    // A rate of 25 gives 40,000,000 ns; the lowest valid rate, 0.1, gives 10,000,000,000 ns, which
    // needs the 64 bits.
    const auto periodNs = static_cast<int64_t>(1e9 / m_registers.GetNumber("AcquisitionFrameRate"));
    return {format, acquiring ? m_picture : nullptr, m_registers.Get("TriggerMode") != 0,
            std::chrono::nanoseconds(periodNs)};
}

void CFirmware::Release()
{
    m_registers.Set("AcquisitionStatus", 0);
    m_registers.Set("TLParamsLocked", 0);
}

FrameFormat CFirmware::Format() const
{
    return FrameFormat::FromRegisters([&](const char* name) { return m_registers.Get(name); });
}

// The description states the same limits, but a camera cannot rely on being asked through it.
void CFirmware::Validate() const
{
    const FrameFormat format = Format();
    Require(FitsSensor(format.width, format.offsetX, 8, 4, kSensorWidth) &&
                FitsSensor(format.height, format.offsetY, 2, 2, kSensorHeight),
            GC_ERR_INVALID_VALUE, "The region does not fit the sensor");
    const PixelFormat* pixels = FindPixelFormat(format.pixelFormat);
    Require(pixels && (!pixels->filter || m_registers.Get("IsColor") != 0), GC_ERR_INVALID_VALUE,
            "The camera does not offer this pixel format");
    const double rate = m_registers.GetNumber("AcquisitionFrameRate");
    // Written as a range that must hold, so that a NaN is refused too.
    Require(rate >= 0.1 && rate <= 10000, GC_ERR_INVALID_VALUE, "The frame rate is out of range");
}

void CFirmware::Execute(std::string_view name)
{
    if (name == "AcquisitionStart" || name == "AcquisitionStop")
    {
        m_registers.Set("AcquisitionStatus", name == "AcquisitionStart");
    }
    else if (name == "TriggerSoftware" && m_registers.Get("TriggerSource") == kSoftwareSource)
    {
        for (CStream* stream : Producer().Named<CStream>(m_serial))
            stream->Trigger();
    }
    else if (name == "TestEventGenerate")
    {
        auto data = CRegisterFile::EncodeInteger(TimestampOf(Clock::now()), 8);
        for (const uint8_t byte : CRegisterFile::EncodeInteger(m_registers.Get("TestEventValue"), 4))
            data.push_back(byte);
        Producer().Broadcast(m_serial, kTestEventId, data);
    }
    else if (name == "DeviceUserID")
    {
        // Registers() takes the names from the scene at every access, so the new user ID has to be
        // stored there.
        Producer().GetScene().FindCamera(m_serial)->userId = m_registers.GetText(name);
    }
}

} // namespace sim
