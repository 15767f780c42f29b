// Node maps: the features of a device, built from its GenICam description. This header brings in all of the room.
#pragma once

#include "platform/genapi/Adapters.h"
#include "platform/genapi/Exceptions.h"
#include "platform/genapi/FeatureBag.h"
#include "platform/genapi/Interfaces.h"
#include "platform/genapi/Lock.h"
#include "platform/genapi/NodeMapRef.h"
