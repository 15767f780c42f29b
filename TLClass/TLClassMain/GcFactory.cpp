/*
 * Chooses which class stands for a transport layer, an interface or a device, and hands it back as
 * the common base type. The type text of the record alone decides, and the producer, parent handle
 * and record go on to the constructor unchanged. Only the device step has checks of its own,
 * because it follows the links in its record.
 */
#include "TLClass/TLClassMain/GcFactory.h"

#include "TLClass/TLClassMain/Device.h"
#include "TLClass/TLClassMain/GevInterface.h"
#include "TLClass/TLClassMain/TL.h"
#include "common/QvException.h"

#include <boost/make_shared.hpp>

boost::shared_ptr<CTL> CTLFactory::CreateTL(CGenTLLib* lib, const TL_INFORMATION& info)
{
    if (info.tlType.value == kTLTypeGev)
        return boost::make_shared<CGevTL>(lib, info);
    return boost::make_shared<CTL>(lib, info);
}

boost::shared_ptr<CInterface> CInterfaceFactory::CreateInterface(CGenTLLib* lib, const boost::shared_ptr<ITL>& parent,
                                                                 GenTL::TL_HANDLE tl, const INTERFACE_INFORMATION& info)
{
    if (info.tlType.value == kTLTypeGev)
        return boost::make_shared<CGevInterface>(lib, parent, tl, info);
    return boost::make_shared<CInterface>(lib, parent, tl, info);
}

boost::shared_ptr<CDevice> CDeviceFactory::CreateDevice(CGenTLLib* lib, const boost::shared_ptr<IInterface>& parent,
                                                        GenTL::IF_HANDLE iface, const DEVICE_INFORMATION& info)
{
    // The constructor gets the common information by reference, so a null link has to stop here,
    // whatever the type.
    if (info.common == nullptr)
        throw CUnexpectedError("Invalid parameter", QV_HERE);
    if (info.tlType.value != kTLTypeGev)
        return boost::make_shared<CDevice>(lib, parent, iface, info, *info.common);

    // A cast of null gives null, so a missing link and a link to another kind of record end in the
    // same error.
    const auto* addresses = dynamic_cast<const GEV_DEV_INFO*>(info.special);
    if (addresses == nullptr)
        throw CUnexpectedError("Invalid parameter", QV_HERE);
    return boost::make_shared<CGevDevice>(lib, parent, iface, info, *info.common, *addresses);
}
