// The records of all children of a module: one for each index, also where the ID cannot be read. Only the query for
// their number can fail.
#pragma once

#include "TLClass/TLClassInfo/ModuleRecords.h"
#include "TLClass/TLClassLoadTL/GenTLLib.h"

struct CAllInterfaceInformationFromTLHandle
{
    void GetAllInterfaceInformation(std::vector<INTERFACE_INFORMATION>& list) const;

    GenTL::TL_HANDLE tl;
    const CGenTLLib* lib;
};

struct CAllDeviceInformationFromIFHandle
{
    void GetAllDeviceInfomation(std::vector<DEVICE_INFORMATION>& list) const;

    GenTL::IF_HANDLE iface;
    const CGenTLLib* lib;
};

std::vector<INTERFACE_INFORMATION> GetInterfaceInformationList(const CGenTLLib* lib, GenTL::TL_HANDLE tl);
std::vector<DEVICE_INFORMATION> GetDeviceInformationList(const CGenTLLib* lib, GenTL::IF_HANDLE iface);
