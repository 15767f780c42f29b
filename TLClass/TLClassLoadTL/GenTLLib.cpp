/*
 * Loads a producer and fills the table through which its functions are called. A missing function
 * is only logged and its entry stays null; a file that cannot be loaded throws.
 */
#include "TLClass/TLClassLoadTL/GenTLLib.h"

#include "common/LogWriter.h"
#include "common/QvException.h"
#include "common/Text.h"

#include <utility>

CGenTLLib::CGenTLLib(const std::string& path) : m_module(os::LoadSharedModule(path))
{
    if (m_module == nullptr)
        throw CUnexpectedError(FormatString("Failed to load file %s\n", path.c_str()), QV_HERE);

#define QV_RESOLVE(name) m_table.name = reinterpret_cast<GenTL::P##name>(__GetProcAddress(#name));
    GENTL_FUNCTIONS(QV_RESOLVE)
#undef QV_RESOLVE
}

CGenTLLib::~CGenTLLib()
{
    Unload();
}

// The destructor calls this too; the null check makes a second call do nothing.
void CGenTLLib::Unload()
{
    if (m_module == nullptr)
        return;

    // Cleared before the module is freed, so that later calls answer kStatusMissingEntry instead
    // of jumping into unloaded code.
    m_table = {};
    if (!os::FreeSharedModule(std::exchange(m_module, nullptr)))
        LogText("FreeLibrary failed");

    const std::lock_guard lock(m_keptLock);
    m_kept.clear();
}

void CGenTLLib::KeepUntilUnload(std::shared_ptr<void> memory)
{
    const std::lock_guard lock(m_keptLock);
    m_kept.push_back(std::move(memory));
}

os::ModuleFunction CGenTLLib::__GetProcAddress(const std::string& name) const
{
    const os::ModuleFunction function = os::FindModuleFunction(m_module, name.c_str());
    if (function == nullptr)
        LogText(FormatString("Failed to get ProcAddress %s\n", name.c_str()));
    return function;
}
