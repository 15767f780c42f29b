// The three entry points that only the GigE producer exports.
#include "simulator/EntryPoint.h"
#include "simulator/Interface.h"

using namespace sim;

// The three address strings go on as raw pointers because ConfigureIp parses them in static mode
// alone, whereas id and userId become text for every mode.
SIM_EXPORT GC_ERROR IFIpConfiguration(IF_HANDLE iface, const char* id, uint32_t mode, const char* ip, const char* mask,
                                      const char* gateway, const char* userId)
{
    return WithModule<CInterface>(
        {Function::IFIpConfiguration, {.handle = iface, .code = mode}, id},
        [&](CInterface& module) { module.ConfigureIp(TextOf(id), mode, ip, mask, gateway, TextOf(userId)); });
}

SIM_EXPORT GC_ERROR IFForceIp(IF_HANDLE iface, const char* id, const char* ip, const char* mask, const char* gateway)
{
    return WithModule<CInterface>({Function::IFForceIp, {iface}, id},
                                  [&](CInterface& module) { module.ForceIp(TextOf(id), ip, mask, gateway); });
}

SIM_EXPORT GC_ERROR IFResetDevice(IF_HANDLE iface, const char* id, uint32_t mode)
{
    // The mode goes into the entry as well as the body, so Admit has it before WithModule takes
    // the lock and looks up the handle. Its range is checked later, in ResetDevice.
    return WithModule<CInterface>({Function::IFResetDevice, {.handle = iface, .code = mode}, id},
                                  [&](CInterface& module) { module.ResetDevice(TextOf(id), mode); });
}

SIM_CHECK_SIGNATURE(IFIpConfiguration)
SIM_CHECK_SIGNATURE(IFForceIp)
SIM_CHECK_SIGNATURE(IFResetDevice)
