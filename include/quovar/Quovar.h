/// \file
/// Quovar finds, opens, configures and streams from machine-vision cameras. This header brings in all of it; start with
/// IQVFactory.
///
/// These rules hold for the factory, devices, streams, feature controls and features:
/// - A failure is a CQuovarException. The statuses that every operation of a class can throw are named on the class,
///   the others on the operation. Whatever reaches the camera can also fail with QV_STATUS_OFFLINE, QV_STATUS_TIMEOUT,
///   QV_STATUS_ERROR or a GenTL status of the producer.
/// - Every operation may be called from any thread, also at the same time as a Close, and then ends with a result or an
///   exception. What a handler may not do is said on the handler's interface; in a handler of any kind,
///   IQVFactory::Init also throws QV_STATUS_INVALID_CALL while an IQVFactory::Uninit is under way.
/// - An object lives as long as a QVSmartPtr refers to it. It may be held, called and released after its Close and
///   after IQVFactory::Uninit.
#pragma once

#include "Export.h"
#include "Features.h"
#include "IImageData.h"
#include "IImageProcessConfig.h"
#include "IQVDevice.h"
#include "IQVFactory.h"
#include "IQVFeatureControl.h"
#include "IQVStream.h"
#include "QVDeviceInfo.h"
#include "QVSmartPtr.h"
#include "QuovarException.h"
#include "TList_vector.h"
#include "qvstring.h"
#include "qvstring_vector.h"
