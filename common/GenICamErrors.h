// Turns the GenICam exceptions of a node access into internal errors. Every other exception passes unchanged.
#pragma once

#include "common/QvException.h"
#include "platform/genapi/GenApi.h"

/// For reads and commands.
template <class Access>
auto MapReadErrors(const SourcePlace& place, Access&& access) -> decltype(access())
{
    try
    {
        return access();
    }
    catch (const GenICam::AccessException& error)
    {
        throw CInvalidAccessError(error.what(), place);
    }
    catch (const GenICam::GenericException& error)
    {
        throw CUnexpectedError(error.what(), place);
    }
}

/// For writes, where a refused value is the caller's mistake.
template <class Access>
void MapWriteErrors(const SourcePlace& place, Access&& access)
{
    MapReadErrors(place, [&] {
        try
        {
            access();
        }
        catch (const GenICam::InvalidArgumentException& error)
        {
            throw CInvalidParameterError(error.what(), place);
        }
        catch (const GenICam::OutOfRangeException& error)
        {
            throw COutOfRangeError(error.what(), place);
        }
    });
}
