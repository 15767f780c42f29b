#pragma once

#include "simulator/Picture.h"
#include "simulator/RegisterFile.h"

#include <chrono>
#include <memory>

namespace sim
{

/// What a camera sends to its streams.
struct Output
{
    FrameFormat format;
    /// The payload of frame 0, made once so that a frame costs one copy. Null unless the camera acquires.
    std::shared_ptr<const std::vector<uint8_t>> picture;
    bool triggered = false;
    std::chrono::nanoseconds period{};

    bool operator==(const Output&) const = default;
};

/// A camera that has power: its settings, and what writing them sets off. Used under the producer's lock.
class CFirmware
{
public:
    explicit CFirmware(const Camera& camera);

    CRegisterFile& Registers();
    void Write(uint64_t address, std::span<const uint8_t> bytes);
    Output GetOutput();

    /// The application that controlled the camera has gone.
    void Release();
    void ForgetPicture() { m_picture.reset(); }

private:
    FrameFormat Format() const;
    void Validate() const;
    void Execute(std::string_view name);

    std::string m_serial;
    CRegisterFile m_registers{Kind::RemotePort};
    FrameFormat m_pictureFormat;
    std::shared_ptr<const std::vector<uint8_t>> m_picture;
};

} // namespace sim
