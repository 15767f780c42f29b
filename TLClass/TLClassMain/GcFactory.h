// Each makes the GigE Vision variant of its module when the record's TL type is exactly "GEV", else the plain one.
#pragma once

#include "TLClass/TLClassMain/Modules.h"

class CDevice;
class CInterface;
class CTL;

class CTLFactory
{
public:
    static boost::shared_ptr<CTL> CreateTL(CGenTLLib* lib, const TL_INFORMATION& info);
};

class CInterfaceFactory
{
public:
    static boost::shared_ptr<CInterface> CreateInterface(CGenTLLib* lib, const boost::shared_ptr<ITL>& parent,
                                                         GenTL::TL_HANDLE tl, const INTERFACE_INFORMATION& info);
};

class CDeviceFactory
{
public:
    /// The record must link to its common information and, for GigE Vision, to its addresses.
    static boost::shared_ptr<CDevice> CreateDevice(CGenTLLib* lib, const boost::shared_ptr<IInterface>& parent,
                                                   GenTL::IF_HANDLE iface, const DEVICE_INFORMATION& info);
};
