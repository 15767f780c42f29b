#include "TLClass/TLClassInfo/QvInformation.h"

#include "common/QvException.h"

#include <array>

using namespace GenTL;

namespace
{

class CTLInfomationFromEmpty final : public CQvInformation
{
public:
    explicit CTLInfomationFromEmpty(const CGenTLLib* lib) : m_lib(lib) {}

    GC_ERROR GetInfo(int32_t command, INFO_DATATYPE* type, void* buffer, size_t* size) const override
    {
        return m_lib->GCGetInfo(command, type, buffer, size);
    }

private:
    const CGenTLLib* m_lib;
};

/// A query about a module that its parent knows by an ID.
class CInformationFromID : public CQvInformation
{
public:
    CInformationFromID(void* parent, std::string id, const CGenTLLib* lib)
        : m_parent(parent), m_id(std::move(id)), m_lib(lib)
    {
    }

protected:
    void* m_parent;
    std::string m_id;
    const CGenTLLib* m_lib;
};

class CInterfaceInformationFromID final : public CInformationFromID
{
public:
    using CInformationFromID::CInformationFromID;

    GC_ERROR GetInfo(int32_t command, INFO_DATATYPE* type, void* buffer, size_t* size) const override
    {
        return m_lib->TLGetInterfaceInfo(m_parent, m_id.c_str(), command, type, buffer, size);
    }
};

class CDeviceInformationFromID final : public CInformationFromID
{
public:
    using CInformationFromID::CInformationFromID;

    GC_ERROR GetInfo(int32_t command, INFO_DATATYPE* type, void* buffer, size_t* size) const override
    {
        return m_lib->IFGetDeviceInfo(m_parent, m_id.c_str(), command, type, buffer, size);
    }
};

class CDataStreamInformationFromHandle final : public CQvInformation
{
public:
    CDataStreamInformationFromHandle(DS_HANDLE stream, const CGenTLLib* lib) : m_stream(stream), m_lib(lib) {}

    GC_ERROR GetInfo(int32_t command, INFO_DATATYPE* type, void* buffer, size_t* size) const override
    {
        return m_lib->DSGetInfo(m_stream, command, type, buffer, size);
    }

private:
    DS_HANDLE m_stream;
    const CGenTLLib* m_lib;
};

class CBufferInformationFromHandle final : public CQvInformation
{
public:
    CBufferInformationFromHandle(DS_HANDLE stream, BUFFER_HANDLE buffer, const CGenTLLib* lib)
        : m_stream(stream), m_buffer(buffer), m_lib(lib)
    {
    }

    GC_ERROR GetInfo(int32_t command, INFO_DATATYPE* type, void* buffer, size_t* size) const override
    {
        return m_lib->DSGetBufferInfo(m_stream, m_buffer, command, type, buffer, size);
    }

private:
    DS_HANDLE m_stream;
    BUFFER_HANDLE m_buffer;
    const CGenTLLib* m_lib;
};

void CheckBatch(size_t commands, size_t values, size_t flags, const SourcePlace& place)
{
    if (commands != values || commands != flags)
        throw CUnexpectedError("Invalid vector size", place);
}

template <class T>
struct Row
{
    int32_t command;
    Reported<T>& field;
};

template <class T>
using Getter = void (CQvInformation::*)(CQvInformation::Commands, CQvInformation::Outputs<T>,
                                        CQvInformation::Outputs<bool>) const;

/// Lays a table of commands and fields out as the three lists that a batch getter takes.
template <class T, size_t N>
void Fill(const CQvInformation& query, Getter<T> getter, const Row<std::type_identity_t<T>> (&rows)[N])
{
    std::array<int32_t, N> commands;
    std::array<T*, N> values;
    std::array<bool*, N> flags;
    for (size_t i = 0; i < N; ++i)
    {
        commands[i] = rows[i].command;
        values[i] = &rows[i].field.value;
        flags[i] = &rows[i].field.valid;
    }
    (query.*getter)(commands, values, flags);
}

} // namespace

template <class Wire, class T>
void CQvInformation::__GetFixedInfo(INFO_DATATYPE dataType, Commands commands, Outputs<T> values, Outputs<bool> flags,
                                    const SourcePlace& place) const
{
    CheckBatch(commands.size(), values.size(), flags.size(), place);
    for (size_t i = 0; i < commands.size(); ++i)
    {
        INFO_DATATYPE type = dataType;
        Wire value{};
        size_t size = sizeof value;
        const bool valid = GetInfo(commands[i], &type, &value, &size) == GC_ERR_SUCCESS;
        *values[i] = valid ? static_cast<T>(value) : T{};
        *flags[i] = valid;
    }
}

void CQvInformation::_GetSizetInfo(Commands commands, Outputs<size_t> values, Outputs<bool> flags) const
{
    __GetFixedInfo<size_t>(INFO_DATATYPE_SIZET, commands, values, flags, QV_HERE);
}

void CQvInformation::_GetInt32Info(Commands commands, Outputs<int32_t> values, Outputs<bool> flags) const
{
    __GetFixedInfo<int32_t>(INFO_DATATYPE_INT32, commands, values, flags, QV_HERE);
}

void CQvInformation::_GetUint64Info(Commands commands, Outputs<uint64_t> values, Outputs<bool> flags) const
{
    __GetFixedInfo<uint64_t>(INFO_DATATYPE_UINT64, commands, values, flags, QV_HERE);
}

void CQvInformation::_GetBoolInfo(Commands commands, Outputs<bool> values, Outputs<bool> flags) const
{
    __GetFixedInfo<bool8_t>(INFO_DATATYPE_BOOL8, commands, values, flags, QV_HERE);
}

void CQvInformation::_GetPtrInfo(Commands commands, Outputs<void*> values, Outputs<bool> flags) const
{
    __GetFixedInfo<void*>(INFO_DATATYPE_PTR, commands, values, flags, QV_HERE);
}

void CQvInformation::_GetStringInfo(Commands commands, Outputs<std::string> values, Outputs<bool> flags) const
{
    CheckBatch(commands.size(), values.size(), flags.size(), QV_HERE);
    for (size_t i = 0; i < commands.size(); ++i)
    {
        INFO_DATATYPE type = INFO_DATATYPE_STRING;
        size_t size = 0;
        values[i]->clear();
        *flags[i] = GetInfo(commands[i], &type, nullptr, &size) == GC_ERR_SUCCESS &&
                    __GetStringInfoBySize(commands[i], size, *values[i]) == GC_ERR_SUCCESS;
    }
}

GC_ERROR CQvInformation::__GetStringInfoBySize(int32_t command, size_t size, std::string& text) const
{
    INFO_DATATYPE type = INFO_DATATYPE_STRING;
    return ReadProducerTextOfSize([&](char* buffer, size_t* length) { return GetInfo(command, &type, buffer, length); },
                                  size, text);
}

TL_INFORMATION GetTLInformation(const CGenTLLib* lib)
{
    TL_INFORMATION info;
    Fill(CTLInfomationFromEmpty(lib), &CQvInformation::_GetStringInfo,
         {{TL_INFO_VENDOR, info.vendor},
          {TL_INFO_MODEL, info.model},
          {TL_INFO_VERSION, info.version},
          {TL_INFO_TLTYPE, info.tlType},
          {TL_INFO_NAME, info.name},
          {TL_INFO_PATHNAME, info.pathName},
          {TL_INFO_DISPLAYNAME, info.displayName}});
    return info;
}

INTERFACE_INFORMATION GetInterfaceInformation(const CGenTLLib* lib, TL_HANDLE tl, const std::string& id)
{
    INTERFACE_INFORMATION info;
    Fill(CInterfaceInformationFromID(tl, id, lib), &CQvInformation::_GetStringInfo,
         {{INTERFACE_INFO_ID, info.id},
          {INTERFACE_INFO_DISPLAYNAME, info.displayName},
          {INTERFACE_INFO_TLTYPE, info.tlType}});
    return info;
}

DEVICE_INFORMATION GetDeviceInformation(const CGenTLLib* lib, IF_HANDLE iface, const std::string& id)
{
    const CDeviceInformationFromID query(iface, id, lib);
    DEVICE_INFORMATION info;
    Fill(query, &CQvInformation::_GetStringInfo,
         {{DEVICE_INFO_ID, info.id},
          {DEVICE_INFO_VENDOR, info.vendor},
          {DEVICE_INFO_MODEL, info.model},
          {DEVICE_INFO_TLTYPE, info.tlType},
          {DEVICE_INFO_DISPLAYNAME, info.displayName}});
    Fill(query, &CQvInformation::_GetInt32Info, {{DEVICE_INFO_ACCESS_STATUS, info.accessStatus}});
    return info;
}

DATASTREAM_INFORMATION GetDataStreamInformation(const CGenTLLib* lib, DS_HANDLE stream)
{
    const CDataStreamInformationFromHandle query(stream, lib);
    DATASTREAM_INFORMATION info;
    Fill(query, &CQvInformation::_GetStringInfo, {{STREAM_INFO_ID, info.id}});
    Fill(query, &CQvInformation::_GetSizetInfo,
         {{STREAM_INFO_PAYLOAD_SIZE, info.payloadSize},
          {STREAM_INFO_NUM_CHUNKS_MAX, info.maxChunks},
          {STREAM_INFO_BUF_ANNOUNCE_MIN, info.announceMin},
          {STREAM_INFO_BUF_ALIGNMENT, info.alignment},
          {STREAM_INFO_BUF_ANNOUNCE_MAX, info.announceMax}});
    return info;
}

BUFFER_INFORMATION GetBufferInformation(const CGenTLLib* lib, DS_HANDLE stream, BUFFER_HANDLE buffer)
{
    const CBufferInformationFromHandle query(stream, buffer, lib);
    BUFFER_INFORMATION info;
    Fill(query, &CQvInformation::_GetSizetInfo,
         {{BUFFER_INFO_SIZE, info.size},
          {BUFFER_INFO_SIZE_FILLED, info.sizeFilled},
          {BUFFER_INFO_WIDTH, info.width},
          {BUFFER_INFO_HEIGHT, info.height},
          {BUFFER_INFO_XOFFSET, info.offsetX},
          {BUFFER_INFO_YOFFSET, info.offsetY},
          {BUFFER_INFO_XPADDING, info.paddingX},
          {BUFFER_INFO_YPADDING, info.paddingY},
          {BUFFER_INFO_IMAGEOFFSET, info.imageOffset},
          {BUFFER_INFO_PAYLOADTYPE, info.payloadType}});
    Fill(query, &CQvInformation::_GetUint64Info,
         {{BUFFER_INFO_TIMESTAMP, info.timestamp},
          {BUFFER_INFO_FRAMEID, info.frameID},
          {BUFFER_INFO_PIXELFORMAT, info.pixelFormat},
          {BUFFER_INFO_PIXELFORMAT_NAMESPACE, info.pixelFormatNamespace}});
    Fill(query, &CQvInformation::_GetPtrInfo,
         {{BUFFER_INFO_BASE, info.base}, {BUFFER_INFO_USER_PTR, info.userPointer}});
    Fill(query, &CQvInformation::_GetBoolInfo, {{BUFFER_INFO_IS_INCOMPLETE, info.incomplete}});
    return info;
}
