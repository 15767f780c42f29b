#include "src/QVDeviceInfoImpl.h"

#include "common/QvException.h"

#include <string_view>

namespace
{

constexpr std::pair<std::string_view, QV_DEVICE_CLASS_LIST> kDeviceClasses[] = {
    {"Custom", QV_DEVICE_CLASS_CUSTOM},
    {"GEV", QV_DEVICE_CLASS_GEV},
    {"U3V", QV_DEVICE_CLASS_U3V},
};

uint32_t DeviceClassOf(std::string_view tlType)
{
    for (const auto& [text, deviceClass] : kDeviceClasses)
    {
        if (text == tlType)
            return deviceClass;
    }
    return QV_DEVICE_CLASS_UNKNOWN;
}

} // namespace

void CQVDeviceInfoImpl::SetDeviceClass(std::string tlType)
{
    Write(m_deviceClass, DeviceClassOf(tlType));
}

void CQVDeviceInfoImpl::SetCDevicePointer(const boost::shared_ptr<IDevice>& device)
{
    Write(m_device, device);
    if (!device)
        throw CUnexpectedError("NULL Pointer dereferenced", QV_HERE);
}
