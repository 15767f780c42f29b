#pragma once

#include "TLClass/TLClassLoadTL/GenTLLib.h"

/// Asks a module for the ID of its child with an index.
class CModuleID
{
public:
    CModuleID(void* parent, uint32_t index, const CGenTLLib* lib) : m_parent(parent), m_index(index), m_lib(lib) {}

    /// A null buffer asks for the size only.
    virtual GenTL::GC_ERROR GetID(char* buffer, size_t* size) const = 0;

    /// Empty when the ID cannot be read.
    std::string GetIDString() const;
    /// Leaves the ID empty, and gives the producer's status, when it cannot be read.
    GenTL::GC_ERROR ReadIDString(std::string& id) const;

protected:
    ~CModuleID() = default;

    void* m_parent;
    uint32_t m_index;
    const CGenTLLib* m_lib;
};

class CInterfaceID final : public CModuleID
{
public:
    using CModuleID::CModuleID;
    GenTL::GC_ERROR GetID(char* buffer, size_t* size) const override;
};

class CDeviceID final : public CModuleID
{
public:
    using CModuleID::CModuleID;
    GenTL::GC_ERROR GetID(char* buffer, size_t* size) const override;
};

class CDataStreamID final : public CModuleID
{
public:
    using CModuleID::CModuleID;
    GenTL::GC_ERROR GetID(char* buffer, size_t* size) const override;
};
