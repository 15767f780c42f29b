#pragma once

#include "common/Agency.h"
#include "common/SourcePlace.h"

class IFeatureControl;

/// Writes the camera's TLParamsLocked. That the camera has no such feature is only logged.
void SetRemoteTLParamsLocked(IFeatureControl& camera, int64_t value, const SourcePlace& place);

/// Locks the camera's transport parameters for an acquisition that is being started.
class CRemoteDeviceTLParamsLockedAgency : public CAgency
{
public:
    explicit CRemoteDeviceTLParamsLockedAgency(IFeatureControl* camera);
    ~CRemoteDeviceTLParamsLockedAgency();

private:
    IFeatureControl* m_camera;
};
