// Every operation that begins by checking the library and its own object, under the name that its errors carry.
#pragma once

#include "tests/api/Fixture.h"

#include <map>

/// Each call holds on to its object and to nothing else.
using Operations = std::multimap<std::string, Step>;

// Builds tables of calls, each stored under the qualified name of its operation, so that a test
// can make them later, once the library or the object refuses them. The tables for a device and a
// stream fetch controls and features while they are built, so the device or stream must be open
// then. A caller merges the tables it wants, brings about the refusing state, and then walks the
// result or hands it to ExpectAllRefused. Keys may repeat, which is why the table is a multimap.
#define OPERATION(Class, object, Name, ...)                                                                            \
    {                                                                                                                  \
#Class "::" #Name, [held = object]() mutable { held->Name __VA_ARGS__; }                                       \
    }

// The empty strings, zeros and unfilled list are fillers, because a refusal by the opening check
// comes before the arguments matter. Building the table makes none of these calls.
inline Operations FactoryOperations()
{
    IQVFactory* const factory = &IQVFactory::GetInstance();
    // The list is static so that the stored calls can name it without a capture, since OPERATION
    // captures only `held`. An automatic variable would not compile there.
    static Orvesta::TList_vector list;
    // This entry becomes the key "CQVFactory::UpdateDeviceList" and a closure that runs
    // held->UpdateDeviceList (0, list). The parentheses are part of the macro's last argument, so
    // an argument list of any length passes through whole. The closure is mutable because its copy
    // of the object would otherwise be const.
    return {OPERATION(CQVFactory, factory, UpdateDeviceList, (0, list)),
            OPERATION(CQVFactory, factory, UpdateAllDeviceList, (0, list)),
            OPERATION(CQVFactory, factory, OpenDeviceByIP, ("", 0)),
            OPERATION(CQVFactory, factory, OpenDeviceByMAC, ("", 0)),
            OPERATION(CQVFactory, factory, OpenDeviceBySN, ("", 0)),
            OPERATION(CQVFactory, factory, OpenDeviceByUserID, ("", 0)),
            OPERATION(CQVFactory, factory, GigEIpConfiguration, ("", 0, "", "", "", "")),
            OPERATION(CQVFactory, factory, GigEForceIp, ("", "", "", "")),
            OPERATION(CQVFactory, factory, GigEResetDevice, ("", 0))};
}

// Gives the same 16 keys for whichever control it gets, so a table merged from several controls
// holds each of them several times.
inline Operations ControlOperations(QVSmartPtr<IQVFeatureControl> control)
{
    static Orvesta::qvstring_vector names;
    return {OPERATION(CQVFeatureControl, control, GetFeatureNameList, (names)),
            OPERATION(CQVFeatureControl, control, GetFeatureType, ("")),
            OPERATION(CQVFeatureControl, control, IsImplemented, ("")),
            OPERATION(CQVFeatureControl, control, IsReadable, ("")),
            OPERATION(CQVFeatureControl, control, IsWritable, ("")),
            OPERATION(CQVFeatureControl, control, ReadPort, (0, nullptr, nullptr)),
            OPERATION(CQVFeatureControl, control, WritePort, (0, nullptr, nullptr)),
            OPERATION(CQVFeatureControl, control, GetIntFeature, ("")),
            OPERATION(CQVFeatureControl, control, GetFloatFeature, ("")),
            OPERATION(CQVFeatureControl, control, GetEnumFeature, ("")),
            OPERATION(CQVFeatureControl, control, GetBoolFeature, ("")),
            OPERATION(CQVFeatureControl, control, GetStringFeature, ("")),
            OPERATION(CQVFeatureControl, control, GetCommandFeature, ("")),
            OPERATION(CQVFeatureControl, control, GetRegisterFeature, ("")),
            OPERATION(CQVFeatureControl, control, RegisterFeatureCallback, ("", nullptr, nullptr)),
            OPERATION(CQVFeatureControl, control, UnregisterFeatureCallback, (nullptr))};
}

// Fetches one feature of each kind now, because a getter called later would itself be refused,
// under the control's name instead of the feature's. The entries hold the features and not the
// control, so a reference to the control is enough. The camera must be open and have all seven
// features.
inline Operations CameraFeatureOperations(IQVFeatureControl& camera)
{
    const auto integer = camera.GetIntFeature("Width");
    const auto real = camera.GetFloatFeature("Gain");
    const auto choice = camera.GetEnumFeature("TriggerMode");
    const auto flag = camera.GetBoolFeature("ReverseX");
    const auto text = camera.GetStringFeature("UserText");
    const auto block = camera.GetRegisterFeature("UserData");
    const auto command = camera.GetCommandFeature("TriggerSoftware");
    return {OPERATION(CIntFeature, integer, GetMin, ()),
            OPERATION(CIntFeature, integer, GetMax, ()),
            OPERATION(CIntFeature, integer, GetInc, ()),
            OPERATION(CIntFeature, integer, GetValue, ()),
            OPERATION(CIntFeature, integer, SetValue, (8)),
            OPERATION(CFloatFeature, real, GetMin, ()),
            OPERATION(CFloatFeature, real, GetMax, ()),
            OPERATION(CFloatFeature, real, HasInc, ()),
            OPERATION(CFloatFeature, real, GetInc, ()),
            OPERATION(CFloatFeature, real, GetUnit, ()),
            OPERATION(CFloatFeature, real, GetValue, ()),
            OPERATION(CFloatFeature, real, SetValue, (1)),
            OPERATION(CEnumFeature, choice, GetEnumEntryList, ()),
            OPERATION(CEnumFeature, choice, GetValue, ()),
            OPERATION(CEnumFeature, choice, SetValue, ("On")),
            OPERATION(CBoolFeature, flag, GetValue, ()),
            OPERATION(CBoolFeature, flag, SetValue, (true)),
            OPERATION(CStringFeature, text, GetValue, ()),
            OPERATION(CStringFeature, text, SetValue, ("")),
            OPERATION(CStringFeature, text, GetStringMaxLength, ()),
            OPERATION(CRegisterFeature, block, GetLength, ()),
            OPERATION(CRegisterFeature, block, GetBuffer, (nullptr, 0)),
            OPERATION(CRegisterFeature, block, SetBuffer, (nullptr, 0)),
            OPERATION(CCommandFeature, command, Execute, ())};
}

/// Those of the device, Close apart, of its two controls and of the camera's features.
inline Operations DeviceOperations(QVSmartPtr<IQVDevice> device)
{
    Operations operations{OPERATION(CQVDevice, device, GetDeviceInfo, ()),
                          OPERATION(CQVDevice, device, GetStreamCount, ()),
                          OPERATION(CQVDevice, device, OpenStream, (0)),
                          OPERATION(CQVDevice, device, GetFeatureControl, ()),
                          OPERATION(CQVDevice, device, GetRemoteFeatureControl, ()),
                          OPERATION(CQVDevice, device, FlushEvent, ()),
                          OPERATION(CQVDevice, device, GetEventNumInQueue, ()),
                          OPERATION(CQVDevice, device, RegisterDeviceOfflineCallback, (nullptr, nullptr)),
                          OPERATION(CQVDevice, device, UnregisterDeviceOfflineCallback, (nullptr)),
                          OPERATION(CQVDevice, device, ExportConfigFile, ("")),
                          OPERATION(CQVDevice, device, ImportConfigFile, ("")),
                          OPERATION(CQVDevice, device, ExportConfigFileW, (nullptr)),
                          OPERATION(CQVDevice, device, ImportConfigFileW, (nullptr)),
                          OPERATION(CQVDevice, device, CreateImageProcessConfig, ())};
    // Both controls bring equal keys. Merging into a multimap moves them all over, where a map
    // would leave the second set behind. The table ends with 14 + 16 + 16 + 24 = 70 entries.
    operations.merge(ControlOperations(device->GetFeatureControl()));
    operations.merge(ControlOperations(device->GetRemoteFeatureControl()));
    operations.merge(CameraFeatureOperations(*device->GetRemoteFeatureControl()));
    return operations;
}

/// Those of the stream, Close apart, of its control and of one of its features.
inline Operations StreamOperations(QVSmartPtr<IQVStream> stream)
{
    // Its key, CIntFeature::GetValue, also stands in the device's table, so merging the two tables
    // repeats it for a feature of another owner.
    const auto feature = stream->GetFeatureControl()->GetIntFeature("StreamTransferSize");
    Operations operations{OPERATION(CQVStream, stream, StartGrab, ()),
                          OPERATION(CQVStream, stream, StopGrab, ()),
                          OPERATION(CQVStream, stream, RegisterCaptureCallback, (nullptr, nullptr)),
                          OPERATION(CQVStream, stream, UnregisterCaptureCallback, ()),
                          OPERATION(CQVStream, stream, GetImage, (0)),
                          OPERATION(CQVStream, stream, GetFeatureControl, ()),
                          OPERATION(CQVStream, stream, FlushQueue, ()),
                          OPERATION(CQVStream, stream, SetAcqusitionBufferNumber, (0)),
                          OPERATION(CIntFeature, feature, GetValue, ())};
    operations.merge(ControlOperations(stream->GetFeatureControl()));
    return operations;
}

#undef OPERATION

// Expects one status and one text from the whole table, so it suits operations that are all
// refused for the same reason. An empty table passes without a check.
inline void ExpectAllRefused(const Operations& operations, int32_t status, const std::string& text)
{
    for (const auto& [name, call] : operations)
    {
        // Tells which entry failed, as the status and text are the same throughout. For a repeated
        // key it does not tell which object was called.
        SCOPED_TRACE(name);
        ExpectRefusals({{call, status, text}});
    }
}
