// GenTL's five information functions behind one query. A command that fails leaves its field zero and invalid; it is
// neither logged nor thrown.
#pragma once

#include "TLClass/TLClassInfo/ModuleRecords.h"
#include "TLClass/TLClassLoadTL/GenTLLib.h"
#include "common/SourcePlace.h"

#include <span>

class CQvInformation
{
public:
    using Commands = std::span<const int32_t>;
    template <class T>
    using Outputs = std::span<T* const>;

    virtual ~CQvInformation() = default;

    /// A null buffer asks for the size only.
    virtual GenTL::GC_ERROR GetInfo(int32_t command, GenTL::INFO_DATATYPE* type, void* buffer, size_t* size) const = 0;

    // Each reads a batch of commands of one data type into the values and valid flags at the same positions.
    void _GetSizetInfo(Commands commands, Outputs<size_t> values, Outputs<bool> flags) const;
    void _GetInt32Info(Commands commands, Outputs<int32_t> values, Outputs<bool> flags) const;
    void _GetUint64Info(Commands commands, Outputs<uint64_t> values, Outputs<bool> flags) const;
    void _GetBoolInfo(Commands commands, Outputs<bool> values, Outputs<bool> flags) const;
    void _GetPtrInfo(Commands commands, Outputs<void*> values, Outputs<bool> flags) const;
    void _GetStringInfo(Commands commands, Outputs<std::string> values, Outputs<bool> flags) const;

private:
    static void __CheckBatch(size_t commands, size_t values, size_t flags, const SourcePlace& place)
    {
        if (commands != values || commands != flags)
            __ThrowInvalidBatch(place);
    }
    [[noreturn]] static void __ThrowInvalidBatch(const SourcePlace& place);

    template <class Wire, class T>
    void __GetFixedInfo(GenTL::INFO_DATATYPE dataType, Commands commands, Outputs<T> values, Outputs<bool> flags,
                        const SourcePlace& place) const;
    GenTL::GC_ERROR __GetStringInfoBySize(int32_t command, size_t size, std::string& text) const;
};

// These are inline so that the batches of a frame compile down to the bare calls into the producer.

template <class Wire, class T>
inline void CQvInformation::__GetFixedInfo(GenTL::INFO_DATATYPE dataType, Commands commands, Outputs<T> values,
                                           Outputs<bool> flags, const SourcePlace& place) const
{
    __CheckBatch(commands.size(), values.size(), flags.size(), place);
    for (size_t i = 0; i < commands.size(); ++i)
    {
        GenTL::INFO_DATATYPE type = dataType;
        Wire value{};
        size_t size = sizeof value;
        const bool valid = GetInfo(commands[i], &type, &value, &size) == GenTL::GC_ERR_SUCCESS;
        *values[i] = valid ? static_cast<T>(value) : T{};
        *flags[i] = valid;
    }
}

inline void CQvInformation::_GetSizetInfo(Commands commands, Outputs<size_t> values, Outputs<bool> flags) const
{
    __GetFixedInfo<size_t>(GenTL::INFO_DATATYPE_SIZET, commands, values, flags, QV_HERE);
}

inline void CQvInformation::_GetInt32Info(Commands commands, Outputs<int32_t> values, Outputs<bool> flags) const
{
    __GetFixedInfo<int32_t>(GenTL::INFO_DATATYPE_INT32, commands, values, flags, QV_HERE);
}

inline void CQvInformation::_GetUint64Info(Commands commands, Outputs<uint64_t> values, Outputs<bool> flags) const
{
    __GetFixedInfo<uint64_t>(GenTL::INFO_DATATYPE_UINT64, commands, values, flags, QV_HERE);
}

inline void CQvInformation::_GetBoolInfo(Commands commands, Outputs<bool> values, Outputs<bool> flags) const
{
    __GetFixedInfo<GenTL::bool8_t>(GenTL::INFO_DATATYPE_BOOL8, commands, values, flags, QV_HERE);
}

inline void CQvInformation::_GetPtrInfo(Commands commands, Outputs<void*> values, Outputs<bool> flags) const
{
    __GetFixedInfo<void*>(GenTL::INFO_DATATYPE_PTR, commands, values, flags, QV_HERE);
}

TL_INFORMATION GetTLInformation(const CGenTLLib* lib);
/// The record, with the producer asked once more for a TL type that it failed to tell: the type decides how the
/// producer's modules are treated.
TL_INFORMATION WithTLTypeAskedAgain(const CGenTLLib* lib, const TL_INFORMATION& known);
/// `id` is the one by which the parent lists the module. Where the module's own ID command fails, the record holds
/// that one, as the command would have.
INTERFACE_INFORMATION GetInterfaceInformation(const CGenTLLib* lib, GenTL::TL_HANDLE tl, const std::string& id);
DEVICE_INFORMATION GetDeviceInformation(const CGenTLLib* lib, GenTL::IF_HANDLE iface, const std::string& id);
/// Asks the producer for the fields of the record that the interface's node map did not give, and asks nothing when
/// it gave them all.
void CompleteCommonDeviceInfo(const CGenTLLib* lib, GenTL::IF_HANDLE iface, const std::string& id,
                              COMMON_DEVICE_INFO& common);
DATASTREAM_INFORMATION GetDataStreamInformation(const CGenTLLib* lib, GenTL::DS_HANDLE stream);
/// Runs once for every frame, and allocates nothing.
BUFFER_INFORMATION GetBufferInformation(const CGenTLLib* lib, GenTL::DS_HANDLE stream, GenTL::BUFFER_HANDLE buffer);
