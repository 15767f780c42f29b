/*
 * Holds the settings of an acquisition as plain values behind an abstract interface, so that code
 * can read or change them without knowing the class that stores them. The setters store what they
 * are given without checking it against the other settings, so keeping them consistent is up to
 * the caller.
 */
#pragma once

#include <cstdint>

namespace TLClass
{

/// The settings with which an acquisition starts. The geometry and the pixel format count only in chunk mode.
class IBufferInitInfo
{
public:
    virtual uint64_t GetWidth() const = 0;
    virtual void SetWidth(uint64_t value) = 0;
    virtual uint64_t GetHeight() const = 0;
    virtual void SetHeight(uint64_t value) = 0;
    virtual uint64_t GetOffsetX() const = 0;
    virtual void SetOffsetX(uint64_t value) = 0;
    virtual uint64_t GetOffsetY() const = 0;
    virtual void SetOffsetY(uint64_t value) = 0;
    virtual uint64_t GetPayloadSize() const = 0;
    virtual void SetPayloadSize(uint64_t value) = 0;
    virtual uint64_t GetPixelFormat() const = 0;
    virtual void SetPixelFormat(uint64_t value) = 0;
    virtual bool IsChunkModeActive() const = 0;
    virtual void SetChunkModeActive(bool value) = 0;

protected:
    // Protected and not virtual: nobody can delete an object through the interface, so a holder of
    // an IBufferInitInfo pointer never owns it.
    ~IBufferInitInfo() = default;
};

class CBufferInitInfo final : public IBufferInitInfo
{
public:
    uint64_t GetWidth() const override { return m_width; }
    void SetWidth(uint64_t value) override { m_width = value; }
    uint64_t GetHeight() const override { return m_height; }
    void SetHeight(uint64_t value) override { m_height = value; }
    uint64_t GetOffsetX() const override { return m_offsetX; }
    void SetOffsetX(uint64_t value) override { m_offsetX = value; }
    uint64_t GetOffsetY() const override { return m_offsetY; }
    void SetOffsetY(uint64_t value) override { m_offsetY = value; }
    uint64_t GetPayloadSize() const override { return m_payloadSize; }
    void SetPayloadSize(uint64_t value) override { m_payloadSize = value; }
    uint64_t GetPixelFormat() const override { return m_pixelFormat; }
    void SetPixelFormat(uint64_t value) override { m_pixelFormat = value; }
    bool IsChunkModeActive() const override { return m_chunkModeActive; }
    void SetChunkModeActive(bool value) override { m_chunkModeActive = value; }

    // Reads through the getters, so the source may be any implementation of the interface. A
    // setting added to the interface must be added here too, or the copy silently keeps its old
    // value.
    void CopyFrom(const IBufferInitInfo& other)
    {
        SetPayloadSize(other.GetPayloadSize());
        SetWidth(other.GetWidth());
        SetHeight(other.GetHeight());
        SetOffsetX(other.GetOffsetX());
        SetOffsetY(other.GetOffsetY());
        SetPixelFormat(other.GetPixelFormat());
        SetChunkModeActive(other.IsChunkModeActive());
    }

private:
    // All settings start at zero and chunk mode off; nothing records whether a zero was set or is
    // still the default.
    uint64_t m_payloadSize = 0;
    uint64_t m_width = 0;
    uint64_t m_height = 0;
    uint64_t m_offsetX = 0;
    uint64_t m_offsetY = 0;
    uint64_t m_pixelFormat = 0;
    bool m_chunkModeActive = false;
};

} // namespace TLClass
