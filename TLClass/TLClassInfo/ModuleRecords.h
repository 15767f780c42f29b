// What a producer tells about its modules through its information functions.
#pragma once

#include "TLClass/TLClassInfo/NodeMapRecords.h"

/// The TL type of the modules that have GigE Vision variants.
constexpr const char* kTLTypeGev = "GEV";
/// The TL type of a module whose children may be of different kinds.
constexpr const char* kTLTypeMixed = "Mixed";

struct TL_INFORMATION
{
    Reported<std::string> vendor;
    Reported<std::string> model;
    Reported<std::string> version;
    Reported<std::string> tlType;
    Reported<std::string> name;
    Reported<std::string> pathName;
    Reported<std::string> displayName;

    static constexpr auto Fields()
    {
        return std::tuple{&TL_INFORMATION::vendor,     &TL_INFORMATION::model, &TL_INFORMATION::version,
                          &TL_INFORMATION::tlType,     &TL_INFORMATION::name,  &TL_INFORMATION::pathName,
                          &TL_INFORMATION::displayName};
    }
};

struct INTERFACE_INFORMATION
{
    Reported<std::string> id;
    Reported<std::string> displayName;
    Reported<std::string> tlType;

    /// Set only during an update of the transport layer, and null in the copy that an interface keeps.
    SPECIAL_INFO* special = nullptr;

    static constexpr auto Fields()
    {
        return std::tuple{&INTERFACE_INFORMATION::id, &INTERFACE_INFORMATION::displayName,
                          &INTERFACE_INFORMATION::tlType};
    }
};

struct DEVICE_INFORMATION
{
    Reported<std::string> id;
    Reported<std::string> vendor;
    Reported<std::string> model;
    Reported<std::string> tlType;
    Reported<std::string> displayName;
    Reported<int32_t> accessStatus;

    /// Set only during an update of the interface, and null in the copy that a device keeps.
    COMMON_DEVICE_INFO* common = nullptr;
    SPECIAL_INFO* special = nullptr;

    static constexpr auto Fields()
    {
        return std::tuple{&DEVICE_INFORMATION::id,          &DEVICE_INFORMATION::vendor,
                          &DEVICE_INFORMATION::model,       &DEVICE_INFORMATION::tlType,
                          &DEVICE_INFORMATION::displayName, &DEVICE_INFORMATION::accessStatus};
    }
};

/// A module whose own TL type could not be read is of its parent's kind, unless the parent mixes kinds.
inline void InheritTLType(Reported<std::string>& tlType, const Reported<std::string>& parents)
{
    if (!tlType.valid && parents.valid && parents.value != kTLTypeMixed)
        tlType = parents;
}

struct DATASTREAM_INFORMATION
{
    Reported<std::string> id;
    Reported<size_t> payloadSize;
    Reported<size_t> maxChunks;
    Reported<size_t> announceMin;
    Reported<size_t> announceMax;
    Reported<size_t> alignment;
};

struct BUFFER_INFORMATION
{
    Reported<size_t> size;
    Reported<size_t> sizeFilled;
    Reported<size_t> width;
    Reported<size_t> height;
    Reported<size_t> offsetX;
    Reported<size_t> offsetY;
    Reported<size_t> paddingX;
    Reported<size_t> paddingY;
    Reported<size_t> imageOffset;
    Reported<size_t> payloadType;
    uint64_t payloadSize = 0; ///< Not the producer's: the size with which the acquisition was started.
    Reported<uint64_t> timestamp;
    Reported<uint64_t> frameID;
    Reported<uint64_t> pixelFormat;
    Reported<uint64_t> pixelFormatNamespace;
    Reported<bool> incomplete;
    Reported<void*> base;
    Reported<void*> userPointer;
};
