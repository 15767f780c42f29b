#pragma once

#include "simulator/Firmware.h"
#include "simulator/Module.h"

namespace sim
{

/// The cameras' clock, in nanoseconds.
inline uint64_t TimestampOf(Clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

/// A data stream. No thread drives it: whoever looks at it or changes it first lets the frames arrive that have fallen
/// due, and a waiter sleeps until the next one does. From outside that cannot be told from a free-running camera.
class CStream final : public CModule
{
public:
    static constexpr Kind kKind = Kind::Stream;

    CStream(const Place& place, std::string id, bool mayStart);
    const std::string& Id() const { return m_id; }

    // ---- Under the producer's lock ----

    void Follow(Scene& scene) override;
    void Trigger();
    void Spoil(uint32_t count);

    // ---- Under the slot's lock ----

    void* Announce(void* memory, size_t size, void* user);
    void Revoke(void* handle, void** memory, void** user);
    void Queue(void* handle);
    void Flush(ACQ_QUEUE_TYPE operation);
    void Start(uint64_t frameCount);
    void Stop();
    GC_ERROR Info(STREAM_INFO_CMD command, const CReply& reply);
    GC_ERROR BufferInfo(void* handle, BUFFER_INFO_CMD command, const CReply& reply);
    void FlushEvent() override { Flush(ACQ_QUEUE_OUTPUT_DISCARD); }
    void List(std::vector<OpenItem>& items) const override;

private:
    struct Buffer
    {
        void* handle = nullptr;
        uint8_t* memory = nullptr;
        size_t size = 0;
        void* user = nullptr;
        bool queued = false; ///< In the input pool or the output queue.
        Buffer* next = nullptr;

        // Of the frame that it holds.
        FrameFormat format{};
        uint64_t frameId = 0;
        uint64_t timestamp = 0;
        size_t filled = 0;
        bool incomplete = false;
        uint64_t picture = 0; ///< The m_pictureNumber of the picture that it holds whole.
    };

    /// Links the buffers themselves, so that moving one allocates nothing.
    class CQueue
    {
    public:
        size_t Size() const { return m_size; }
        Buffer& Front() { return *m_first; }
        void Push(Buffer& buffer);
        Buffer& Pop();
        void Clear();

    private:
        Buffer* m_first = nullptr;
        Buffer* m_last = nullptr;
        size_t m_size = 0;
    };

    CRegisterFile& Registers() override;
    void WriteRegister(uint64_t address, std::span<const uint8_t> bytes) override;
    void OnLost() override { CatchUp(); }
    size_t PendingEvents() override;
    GC_ERROR TakeEvent(const CReply& reply) override;
    Clock::time_point NextEventTime() const override;

    Buffer& BufferOf(void* handle);
    void QueueUnqueued();
    bool IsFlowing() const { return m_framesLeft > 0 && m_camera.picture && !IsLost(); }
    void CatchUp();
    /// Receives one frame, or drops it when no buffer is free.
    void Receive(Clock::time_point time);
    void Drop(uint64_t count);

    const std::string m_id;
    const bool m_mayStart;
    CRegisterFile m_registers{kKind};

    Output m_camera;
    uint64_t m_pictureNumber = 0;
    bool m_unpaced = false;
    std::optional<size_t> m_minBuffers, m_maxBuffers, m_alignment;

    std::vector<std::unique_ptr<Buffer>> m_buffers; ///< By the index in their handles; null where one was revoked.
    size_t m_announced = 0;
    CQueue m_input;
    CQueue m_output;

    bool m_started = false;
    uint64_t m_framesLeft = 0;
    uint64_t m_frameId = 0; ///< Of the last frame; the first after a start is 1.
    Clock::time_point m_nextFrame;
    uint32_t m_toSpoil = 0;
    uint64_t m_delivered = 0;
    uint64_t m_dropped = 0;
};

} // namespace sim
