#pragma once

#include "common/UnCopyable.h"
#include "platform/gentl/GenTL.h"
#include "platform/os/Os.h"

#include <boost/enable_shared_from_this.hpp>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// The status of a call through an entry that the producer does not export.
constexpr GenTL::GC_ERROR kStatusMissingEntry = -1;

struct GENTL_FUNCTION_TABLE
{
#define QV_TABLE_ENTRY(name) GenTL::P##name name = nullptr;
    GENTL_FUNCTIONS(QV_TABLE_ENTRY)
#undef QV_TABLE_ENTRY
};

/// A loaded producer, always owned by a shared pointer. It has one operation for each GenTL function, which answers
/// kStatusMissingEntry when the producer lacks that function.
class CGenTLLib : public boost::enable_shared_from_this<CGenTLLib>, CUnCopyable
{
public:
    explicit CGenTLLib(const std::string& path);
    virtual ~CGenTLLib();

    /// Unloads the producer while module objects may still refer to this object: every entry is missing afterwards.
    void Unload();

    /// Takes over memory that the producer refused to give back and may still write to.
    void KeepUntilUnload(std::shared_ptr<void> memory);

#define QV_TABLE_CALL(name)                                                                                            \
    template <class... Arguments>                                                                                      \
    GenTL::GC_ERROR name(Arguments... arguments) const                                                                 \
    {                                                                                                                  \
        return m_table.name != nullptr ? m_table.name(arguments...) : kStatusMissingEntry;                             \
    }
    GENTL_FUNCTIONS(QV_TABLE_CALL)
#undef QV_TABLE_CALL

private:
    os::ModuleFunction __GetProcAddress(const std::string& name) const;

    os::ModuleHandle m_module;
    GENTL_FUNCTION_TABLE m_table;

    std::mutex m_keptLock; // guards m_kept
    std::vector<std::shared_ptr<void>> m_kept;
};

/// The second step of reading a text from a producer: `query(buffer, &size)` fills a buffer of the size it asked for.
/// The text ends at its first NUL, or with the buffer; it is empty after a failure.
template <class Query>
GenTL::GC_ERROR ReadProducerTextOfSize(Query&& query, size_t size, std::string& text)
{
    text.assign(size, '\0');
    const GenTL::GC_ERROR status = size == 0 ? GenTL::GC_ERR_SUCCESS : query(text.data(), &size);
    text.resize(status == GenTL::GC_ERR_SUCCESS ? std::min(text.find('\0'), text.size()) : 0);
    return status;
}

/// Both steps: `query(nullptr, &size)` asks for the size first.
template <class Query>
GenTL::GC_ERROR ReadProducerText(Query&& query, std::string& text)
{
    text.clear();
    size_t size = 0;
    const GenTL::GC_ERROR status = query(static_cast<char*>(nullptr), &size);
    return status == GenTL::GC_ERR_SUCCESS ? ReadProducerTextOfSize(query, size, text) : status;
}
