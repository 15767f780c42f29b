#pragma once

#include "simulator/Scene.h"

namespace sim
{

/// All that sets the three producers apart.
struct Identity
{
    enum Delivery
    {
        Local,
        LocalZip,
        File,
    };

    Transport transport;
    const char* tlType;
    const char* name;
    Delivery cameraDescription; ///< The other modules' descriptions are always plain LOCAL.
    /// Whether the interface has the features DeviceSerialNumber and DeviceUserID. Without them the serial number
    /// and the user-defined name are told only by IFGetDeviceInfo and DevGetInfo, as with many producers.
    bool interfaceNamesDevices = true;

    bool IsGigE() const { return transport == Transport::Gev; }
};

/// Of the module that this code is linked into.
const Identity& Self();

} // namespace sim
