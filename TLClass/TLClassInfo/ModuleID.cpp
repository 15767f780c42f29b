/*
 * Reads the ID of a child module: the base class fetches the text through ReadProducerText, and
 * the virtual GetID picks the GenTL function that is asked.
 */
#include "TLClass/TLClassInfo/ModuleID.h"

std::string CModuleID::GetIDString() const
{
    std::string id;
    // The status is dropped here; a caller that needs the reason for an empty ID calls
    // ReadIDString itself.
    ReadIDString(id);
    return id;
}

GenTL::GC_ERROR CModuleID::ReadIDString(std::string& id) const
{
    return ReadProducerText([this](char* buffer, size_t* size) { return GetID(buffer, size); }, id);
}

GenTL::GC_ERROR CInterfaceID::GetID(char* buffer, size_t* size) const
{
    return m_lib->TLGetInterfaceID(m_parent, m_index, buffer, size);
}

GenTL::GC_ERROR CDeviceID::GetID(char* buffer, size_t* size) const
{
    return m_lib->IFGetDeviceID(m_parent, m_index, buffer, size);
}

GenTL::GC_ERROR CDataStreamID::GetID(char* buffer, size_t* size) const
{
    return m_lib->DevGetDataStreamID(m_parent, m_index, buffer, size);
}
