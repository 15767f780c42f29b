// Compiled once for each producer, with SIM_TRANSPORT naming it. SIM_INTERFACE_NAMES_DEVICES=0 takes the two
// features away from its interface.
#include "simulator/Identity.h"

#ifndef SIM_INTERFACE_NAMES_DEVICES
#define SIM_INTERFACE_NAMES_DEVICES 1
#endif

namespace sim
{

const Identity& Self()
{
    static constexpr Identity kIdentities[] = {
        {Transport::Gev, "GEV", "QvGevProducer", Identity::LocalZip},
        {Transport::U3v, "U3V", "QvU3vProducer", Identity::Local},
        {Transport::Usb, "Custom", "QvUsbProducer", Identity::File},
    };
    static constexpr Identity kSelf = [] {
        Identity self = kIdentities[static_cast<size_t>(Transport::SIM_TRANSPORT)];
        self.interfaceNamesDevices = SIM_INTERFACE_NAMES_DEVICES != 0;
        return self;
    }();
    return kSelf;
}

} // namespace sim
