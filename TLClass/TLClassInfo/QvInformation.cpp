/*
 * Reads what a GenTL producer tells about itself, its modules and its buffers into records. Each
 * reading function builds a query, lays out a table of commands and fields, and lets Fill pass it
 * to a batch getter, which calls the query's GetInfo for every command and writes each value with
 * its valid flag. The query classes differ only in the producer function they call and the handle
 * or ID they pass. They own neither the library nor the handles, so both must stay usable while a
 * query exists; here none outlives the function that builds it.
 */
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
        // An entry that the producer lacks, or that went with Unload, answers kStatusMissingEntry.
        // The batch getters treat that like any other failure, so the field just stays invalid.
        return m_lib->GCGetInfo(command, type, buffer, size);
    }

private:
    const CGenTLLib* m_lib;
};

/// A query about a module that its parent knows by an ID.
class CInformationFromID : public CQvInformation
{
public:
    // The parent is an untyped handle: a TL_HANDLE when an interface is asked about, an IF_HANDLE
    // for a device. The compiler cannot tell them apart, so the caller must match the handle to
    // the derived class.
    CInformationFromID(void* parent, std::string id, const CGenTLLib* lib)
        : m_parent(parent), m_id(std::move(id)), m_lib(lib)
    {
    }

protected:
    void* m_parent;
    // A copy, so that the c_str() passed to the producer stays valid whatever becomes of the
    // caller's string.
    std::string m_id;
    const CGenTLLib* m_lib;
};

// Goes through the transport layer, so the interface need not be open.
class CInterfaceInformationFromID final : public CInformationFromID
{
public:
    using CInformationFromID::CInformationFromID;

    GC_ERROR GetInfo(int32_t command, INFO_DATATYPE* type, void* buffer, size_t* size) const override
    {
        return m_lib->TLGetInterfaceInfo(m_parent, m_id.c_str(), command, type, buffer, size);
    }
};

// Goes through the interface, so the device need not be open, and its access status can be read
// beforehand.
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

// Needs the stream as well, because a buffer handle has a meaning only within the stream that
// announced it.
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

template <class T>
struct Row
{
    int32_t command;
    // A reference into the record being filled, so a row must not outlive that record.
    Reported<T>& field;
};

/// Lays a table of commands and fields out as the three lists that a batch getter takes.
template <auto Getter, class T, size_t N>
inline void Fill(const CQvInformation& query, const Row<T> (&rows)[N])
{
    // All three have N entries, so the getter's size check holds, and they lie on the stack, so
    // reading a frame's buffer allocates nothing. Position i belongs to row i throughout: where
    // the third row is BUFFER_INFO_WIDTH with info.width, values[2] points at info.width.value and
    // flags[2] at info.width.valid.
    std::array<int32_t, N> commands;
    std::array<T*, N> values;
    std::array<bool*, N> flags;
    for (size_t i = 0; i < N; ++i)
    {
        commands[i] = rows[i].command;
        values[i] = &rows[i].field.value;
        flags[i] = &rows[i].field.valid;
    }
    (query.*Getter)(commands, values, flags);
}

} // namespace

// The place is that of the getter whose batch was uneven, handed down through the check, so the
// error points there and not here.
void CQvInformation::__ThrowInvalidBatch(const SourcePlace& place)
{
    throw CUnexpectedError("Invalid vector size", place);
}

// Takes two calls for each text: one with a null buffer for the size, then one for the characters.
// If the first fails, the second is skipped. A size of 0 makes no second call and counts as a
// valid empty text.
void CQvInformation::_GetStringInfo(Commands commands, Outputs<std::string> values, Outputs<bool> flags) const
{
    __CheckBatch(commands.size(), values.size(), flags.size(), QV_HERE);
    for (size_t i = 0; i < commands.size(); ++i)
    {
        // Type and size are set anew for each command, because the producer may write to both.
        INFO_DATATYPE type = INFO_DATATYPE_STRING;
        size_t size = 0;
        // When the size query fails nothing else touches the text, so without this an old value
        // would remain beside a false flag.
        values[i]->clear();
        *flags[i] = GetInfo(commands[i], &type, nullptr, &size) == GC_ERR_SUCCESS &&
                    __GetStringInfoBySize(commands[i], size, *values[i]) == GC_ERR_SUCCESS;
    }
}

// The size includes the closing NUL if the producer counts it, and the text is cut at the first
// one: size 4 with "GEV" and a NUL gives a text of 3 characters.
GC_ERROR CQvInformation::__GetStringInfoBySize(int32_t command, size_t size, std::string& text) const
{
    INFO_DATATYPE type = INFO_DATATYPE_STRING;
    return ReadProducerTextOfSize([&](char* buffer, size_t* length) { return GetInfo(command, &type, buffer, length); },
                                  size, text);
}

// Repeats the whole reading, not just the type. Fields that the new reading gives replace the
// known ones, and a field that it fails to give keeps its old value. If the type fails again it
// stays invalid, so a later call asks once more.
TL_INFORMATION WithTLTypeAskedAgain(const CGenTLLib* lib, const TL_INFORMATION& known)
{
    return known.tlType.valid ? known : Refreshed(known, GetTLInformation(lib));
}

TL_INFORMATION GetTLInformation(const CGenTLLib* lib)
{
    TL_INFORMATION info;
    Fill<&CQvInformation::_GetStringInfo, std::string>(CTLInfomationFromEmpty(lib),
                                                       {{TL_INFO_VENDOR, info.vendor},
                                                        {TL_INFO_MODEL, info.model},
                                                        {TL_INFO_VERSION, info.version},
                                                        {TL_INFO_TLTYPE, info.tlType},
                                                        {TL_INFO_NAME, info.name},
                                                        {TL_INFO_PATHNAME, info.pathName},
                                                        {TL_INFO_DISPLAYNAME, info.displayName}});
    return info;
}

namespace
{

/// A module's record names the ID by which its parent listed it, which it would itself have given.
void KeepListedID(Reported<std::string>& id, const std::string& listed)
{
    // A valid answer of the module wins even if it differs from the listed ID. An empty listed ID
    // is not taken, as it would mark an empty field valid.
    if (!id.valid && !listed.empty())
        id = {listed, true};
}

} // namespace

INTERFACE_INFORMATION GetInterfaceInformation(const CGenTLLib* lib, TL_HANDLE tl, const std::string& id)
{
    INTERFACE_INFORMATION info;
    Fill<&CQvInformation::_GetStringInfo, std::string>(CInterfaceInformationFromID(tl, id, lib),
                                                       {{INTERFACE_INFO_ID, info.id},
                                                        {INTERFACE_INFO_DISPLAYNAME, info.displayName},
                                                        {INTERFACE_INFO_TLTYPE, info.tlType}});
    // Must follow Fill, which overwrites both the value and the flag of the ID.
    KeepListedID(info.id, id);
    return info;
}

DEVICE_INFORMATION GetDeviceInformation(const CGenTLLib* lib, IF_HANDLE iface, const std::string& id)
{
    // One query serves both batches below; they are separate because a batch holds fields of a
    // single data type.
    const CDeviceInformationFromID query(iface, id, lib);
    DEVICE_INFORMATION info;
    Fill<&CQvInformation::_GetStringInfo, std::string>(query, {{DEVICE_INFO_ID, info.id},
                                                               {DEVICE_INFO_VENDOR, info.vendor},
                                                               {DEVICE_INFO_MODEL, info.model},
                                                               {DEVICE_INFO_TLTYPE, info.tlType},
                                                               {DEVICE_INFO_DISPLAYNAME, info.displayName}});
    // A failure leaves 0 here, so the valid flag must be checked before the status is compared
    // with anything.
    Fill<&CQvInformation::_GetInt32Info, int32_t>(query, {{DEVICE_INFO_ACCESS_STATUS, info.accessStatus}});
    KeepListedID(info.id, id);
    return info;
}

void CompleteCommonDeviceInfo(const CGenTLLib* lib, IF_HANDLE iface, const std::string& id, COMMON_DEVICE_INFO& common)
{
    const CDeviceInformationFromID query(iface, id, lib);
    // Each missing field is asked for in a batch of its own, because a batch getter clears every
    // field it is given, and a failure would then lose what the node map gave. With only userID
    // missing, the producer is asked for DEVICE_INFO_USER_DEFINED_NAME alone.
    for (const Row<std::string>& row : {Row<std::string>{DEVICE_INFO_SERIAL_NUMBER, common.serialNumber},
                                        Row<std::string>{DEVICE_INFO_VERSION, common.version},
                                        Row<std::string>{DEVICE_INFO_USER_DEFINED_NAME, common.userID}})
    {
        if (!row.field.valid)
            Fill<&CQvInformation::_GetStringInfo, std::string>(query, {row});
    }
}

DATASTREAM_INFORMATION GetDataStreamInformation(const CGenTLLib* lib, DS_HANDLE stream)
{
    const CDataStreamInformationFromHandle query(stream, lib);
    DATASTREAM_INFORMATION info;
    Fill<&CQvInformation::_GetStringInfo, std::string>(query, {{STREAM_INFO_ID, info.id}});
    // A limit that the producer does not tell is 0 and invalid, which is not the same as a limit
    // of zero.
    Fill<&CQvInformation::_GetSizetInfo, size_t>(query, {{STREAM_INFO_PAYLOAD_SIZE, info.payloadSize},
                                                         {STREAM_INFO_NUM_CHUNKS_MAX, info.maxChunks},
                                                         {STREAM_INFO_BUF_ANNOUNCE_MIN, info.announceMin},
                                                         {STREAM_INFO_BUF_ALIGNMENT, info.alignment},
                                                         {STREAM_INFO_BUF_ANNOUNCE_MAX, info.announceMax}});
    return info;
}

// Makes one producer call for each field, 17 for a frame, in batches by data type. Call it before
// the buffer is queued again, since the producer may then refill it and the answers would no
// longer describe this frame.
BUFFER_INFORMATION GetBufferInformation(const CGenTLLib* lib, DS_HANDLE stream, BUFFER_HANDLE buffer)
{
    const CBufferInformationFromHandle query(stream, buffer, lib);
    BUFFER_INFORMATION info;
    Fill<&CQvInformation::_GetSizetInfo, size_t>(query, {{BUFFER_INFO_SIZE, info.size},
                                                         {BUFFER_INFO_SIZE_FILLED, info.sizeFilled},
                                                         {BUFFER_INFO_WIDTH, info.width},
                                                         {BUFFER_INFO_HEIGHT, info.height},
                                                         {BUFFER_INFO_XOFFSET, info.offsetX},
                                                         {BUFFER_INFO_YOFFSET, info.offsetY},
                                                         {BUFFER_INFO_XPADDING, info.paddingX},
                                                         {BUFFER_INFO_YPADDING, info.paddingY},
                                                         {BUFFER_INFO_IMAGEOFFSET, info.imageOffset},
                                                         {BUFFER_INFO_PAYLOADTYPE, info.payloadType}});
    Fill<&CQvInformation::_GetUint64Info, uint64_t>(query,
                                                    {{BUFFER_INFO_TIMESTAMP, info.timestamp},
                                                     {BUFFER_INFO_FRAMEID, info.frameID},
                                                     {BUFFER_INFO_PIXELFORMAT, info.pixelFormat},
                                                     {BUFFER_INFO_PIXELFORMAT_NAMESPACE, info.pixelFormatNamespace}});
    // The user pointer is the one given at the announcement, which CBuffer::AnnounceBuffer sets to
    // the CBuffer itself. It leads from a frame back to its buffer object.
    Fill<&CQvInformation::_GetPtrInfo, void*>(
        query, {{BUFFER_INFO_BASE, info.base}, {BUFFER_INFO_USER_PTR, info.userPointer}});
    Fill<&CQvInformation::_GetBoolInfo, bool>(query, {{BUFFER_INFO_IS_INCOMPLETE, info.incomplete}});
    return info;
}
