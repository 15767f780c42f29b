#pragma once

#include "TLClass/TLClassLoadTL/GenTLLib.h"
#include "platform/genapi/GenApi.h"

/// The registers of a GenTL port, as a node map sees them. The node map's lock guards it.
class CPort : public GenApi::IPort
{
public:
    CPort(GenTL::PORT_HANDLE handle, const CGenTLLib* lib) : m_handle(handle), m_lib(lib) {}

    void Read(void* buffer, int64_t address, int64_t length) override;
    void Write(const void* buffer, int64_t address, int64_t length) override;
    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }

    /// From now on nothing reaches the producer, so the handle can be closed while others still hold the node map.
    void Disconnect() { m_lib = nullptr; }

private:
    GenTL::PORT_HANDLE m_handle;
    const CGenTLLib* m_lib;
};
