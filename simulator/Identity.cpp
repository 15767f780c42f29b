// Compiled once for each producer, with SIM_TRANSPORT naming it.
#include "simulator/Identity.h"

namespace sim
{

const Identity& Self()
{
    static constexpr Identity kIdentities[] = {
        {Transport::Gev, "GEV", "QvGevProducer", Identity::LocalZip},
        {Transport::U3v, "U3V", "QvU3vProducer", Identity::Local},
        {Transport::Usb, "Custom", "QvUsbProducer", Identity::File},
    };
    return kIdentities[static_cast<size_t>(Transport::SIM_TRANSPORT)];
}

} // namespace sim
