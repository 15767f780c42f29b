/*
 * Lists the interfaces of a transport layer and the devices of an interface: it asks the producer
 * for their number, then turns each index into an ID and the ID into a record. The free functions
 * wrap the two structs and return the list by value.
 */
#include "TLClass/TLClassInfo/Enumerators.h"

#include "TLClass/TLClassInfo/ModuleID.h"
#include "TLClass/TLClassInfo/QvInformation.h"
#include "TLClass/TLClassMain/GenTLErrrorCodeVerifier.h"

void CAllInterfaceInformationFromTLHandle::GetAllInterfaceInformation(std::vector<INTERFACE_INFORMATION>& list) const
{
    // Cleared before the query, so a failed count leaves the list empty rather than with old
    // records.
    list.clear();
    uint32_t count = 0;
    Verifier::ThrowExceptionIfFailed(lib->TLGetNumInterfaces(tl, &count), lib, QV_HERE);
    for (uint32_t index = 0; index < count; ++index)
        list.push_back(GetInterfaceInformation(lib, tl, CInterfaceID(tl, index, lib).GetIDString()));
}

void CAllDeviceInformationFromIFHandle::GetAllDeviceInfomation(std::vector<DEVICE_INFORMATION>& list) const
{
    list.clear();
    uint32_t count = 0;
    Verifier::ThrowExceptionIfFailed(lib->IFGetNumDevices(iface, &count), lib, QV_HERE);
    // An unreadable ID is passed on as an empty string and still adds a record, so a record's
    // position equals its index.
    for (uint32_t index = 0; index < count; ++index)
        list.push_back(GetDeviceInformation(lib, iface, CDeviceID(iface, index, lib).GetIDString()));
}

std::vector<INTERFACE_INFORMATION> GetInterfaceInformationList(const CGenTLLib* lib, GenTL::TL_HANDLE tl)
{
    std::vector<INTERFACE_INFORMATION> list;
    // The braces follow the order of the struct's members, handle before library, the reverse of
    // this function's parameters.
    CAllInterfaceInformationFromTLHandle{tl, lib}.GetAllInterfaceInformation(list);
    return list;
}

std::vector<DEVICE_INFORMATION> GetDeviceInformationList(const CGenTLLib* lib, GenTL::IF_HANDLE iface)
{
    std::vector<DEVICE_INFORMATION> list;
    CAllDeviceInformationFromIFHandle{iface, lib}.GetAllDeviceInfomation(list);
    return list;
}
