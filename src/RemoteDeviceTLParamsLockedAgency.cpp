#include "src/RemoteDeviceTLParamsLockedAgency.h"

#include "TLClass/TLClassFeature/IFeatureControl.h"
#include "common/LogWriter.h"
#include "common/QvException.h"

namespace
{
constexpr const char* kFeature = "TLParamsLocked";
}

void SetRemoteTLParamsLocked(IFeatureControl& camera, int64_t value, const SourcePlace& place)
{
    try
    {
        camera.DoSetInt(kFeature, value);
    }
    catch (const CNotImplementedError&)
    {
        LogFromFunction("RemoteDevice XML not find TLParamsLocked", place);
    }
    catch (const GenICam::GenericException& error)
    {
        LogFromFunction(error.what(), place);
    }
}

CRemoteDeviceTLParamsLockedAgency::CRemoteDeviceTLParamsLockedAgency(IFeatureControl* camera) : m_camera(camera)
{
    SetRemoteTLParamsLocked(*camera, 1, QV_HERE);
}

CRemoteDeviceTLParamsLockedAgency::~CRemoteDeviceTLParamsLockedAgency()
{
    if (_MustUndo())
    {
        ReportFailure([this] { m_camera->DoSetInt(kFeature, 0); },
                      [](const char* text) { LogFromFunction(text, QV_HERE); });
    }
}
