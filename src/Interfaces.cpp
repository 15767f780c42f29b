// Defining these members here gives each interface one virtual table and one type identity, which the library exports.
#include "quovar/Quovar.h"

// NOLINTBEGIN(bugprone-macro-parentheses): the arguments are types
#define DEFINE_INTERFACE(Name)                                                                                         \
    Name::Name() = default;                                                                                            \
    Name::Name(const Name&) = default;                                                                                 \
    Name::~Name() = default;                                                                                           \
    Name& Name::operator=(const Name&) = default;

#define DEFINE_POINTER(Name) template class QUOVAR_INSTANCE_API QVSmartPtr<Name>;
// NOLINTEND(bugprone-macro-parentheses)

QUOVAR_FOR_EACH_SHARED_INTERFACE(DEFINE_INTERFACE)
QUOVAR_FOR_EACH_SHARED_INTERFACE(DEFINE_POINTER)

DEFINE_INTERFACE(IQVDeviceInfo)
DEFINE_INTERFACE(ICaptureCallbackHandler)
DEFINE_INTERFACE(IDeviceOfflineCallbackHandler)
DEFINE_INTERFACE(IFeatureCallbackHandler)

IQVFactory::IQVFactory() = default;
IQVFactory::~IQVFactory() = default;
