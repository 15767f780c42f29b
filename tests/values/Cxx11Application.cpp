// Compiled as C++11 and never run: it instantiates the templates and overloads that including a header does not.
#include <quovar/Quovar.h>

#include <algorithm>

#if defined(BOOST_VERSION) || defined(BOOST_CONFIG_HPP)
#error "A public header includes Boost"
#endif

bool UseValueTypes(IQVFactory& factory)
{
    Orvesta::TList_vector cameras;
    factory.UpdateDeviceList(100, cameras);
    const Orvesta::TList_vector::const_iterator camera =
        std::find_if(cameras.begin(), cameras.end(), [](const CQVDeviceInfo& info) { return "A" == info.GetUserID(); });
    if (camera == cameras.end())
        return false;

    CQVDeviceInfo info;
    info = *camera;
    const Orvesta::qvstring::qvwchar wideName = info.GetUserID().w_str();
    QVSmartPtr<IQVDevice> device = factory.OpenDeviceBySN(info.GetSN(), QV_ACCESS_CONTROL);
    device->ExportConfigFileW(wideName);

    Orvesta::qvstring_vector names;
    device->GetRemoteFeatureControl()->GetFeatureNameList(names);
    std::sort(names.begin(), names.end());
    return QVSmartPtr<IQVStream>(device).IsNull() && device == device.getPtr() && names[0] != "x";
}
