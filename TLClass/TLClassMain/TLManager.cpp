#include "TLClass/TLClassMain/TLManager.h"

#include "TLClass/TLClassInfo/QvInformation.h"
#include "TLClass/TLClassLoadTL/CtiRetrival.h"
#include "TLClass/TLClassMain/GcFactory.h"
#include "TLClass/TLClassMain/HandleAgency.h"
#include "TLClass/TLClassMain/TL.h"
#include "common/Immortal.h"

#include <boost/make_shared.hpp>

class CTLManager::CGCInitLibAgency : public CHandleAgency
{
public:
    explicit CGCInitLibAgency(const CGenTLLib* lib) : CHandleAgency(lib) { _Check(lib->GCInitLib(), QV_HERE); }
    ~CGCInitLibAgency()
    {
        if (_MustUndo())
            _Log(m_lib->GCCloseLib(), QV_HERE);
    }
};

class CTLManager::CTLListAgency : public CAgency
{
public:
    CTLListAgency(std::vector<Producer>& list, const Producer& producer) : m_list(list) { list.push_back(producer); }
    ~CTLListAgency()
    {
        if (_MustUndo())
            m_list.pop_back();
    }

private:
    std::vector<Producer>& m_list;
};

class CTLManager::CLoadTLsAgency : public CAgency
{
public:
    explicit CLoadTLsAgency(CTLManager& manager) : m_manager(manager) {}
    ~CLoadTLsAgency()
    {
        if (_MustUndo())
            m_manager.__CloseAllTLs();
    }

private:
    CTLManager& m_manager;
};

CTLManager* CTLManager::GetInstance()
{
    return &Immortal<CTLManager>();
}

void CTLManager::DoInit(const std::vector<std::string>& producerFileNames)
{
    const os::CScopedLock lock(m_lock);
    if (m_initialized)
        throw CUnexpectedError("Can not initialize again without uninitialization", QV_HERE);

    __SetGenICamEnvironment("QUOVAR_GENICAM_ROOT", "GENICAM_ROOT_V3_0");
    __SetGenICamEnvironment("QUOVAR_GENICAM_LOG_CONFIG", "GENICAM_LOG_CONFIG_V3_0");
    __SetGenICamEnvironment("QUOVAR_GENICAM_CACHE", "GENICAM_CACHE_V3_0");
    const std::vector<std::string> paths = CCtiRetrival::GetTLFilePathList(producerFileNames);

    CLoadTLsAgency loading(*this);
    __LoadAndOpenTLs(paths);
    loading.Commit();
    m_initialized = true;
}

void CTLManager::DoUninit()
{
    const os::CScopedLock lock(m_lock);
    __CloseAllTLs();
    m_initialized = false;
}

ModuleList<ITL> CTLManager::GetTLList()
{
    const os::CScopedLock lock(m_lock);
    ModuleList<ITL> list;
    // Only an allocation can fail here, and then the caller gets the part listed so far.
    LogFailure([&] {
        list.reserve(m_producers.size());
        for (const Producer& producer : m_producers)
            list.push_back(producer.tl);
    });
    return list;
}

boost::shared_ptr<ITL> CTLManager::__FindTL(const ITL* tl)
{
    for (const auto& listed : GetTLList())
    {
        if (listed.get() == tl)
            return listed;
    }
    return nullptr;
}

void CTLManager::__SetGenICamEnvironment(const char* source, const char* target)
{
    const auto value = os::GetEnvironment(source);
    if (!value)
        throw CUnexpectedError("Failed to get environment", QV_HERE);
    if (!os::SetEnvironment(target, *value))
        throw CUnexpectedError("Failed to set environment", QV_HERE);
}

void CTLManager::__LoadAndOpenTLs(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
    {
        const auto lib = boost::make_shared<CGenTLLib>(path);
        CGCInitLibAgency initialization(lib.get());
        const auto tl = CTLFactory::CreateTL(lib.get(), WithTLTypeAskedAgain(lib.get(), GetTLInformation(lib.get())));
        CTLListAgency listing(m_producers, {tl, lib});
        tl->DoOpenTL();
        CAgency::CommitAll(initialization, listing);
    }
}

void CTLManager::__CloseAllTLs()
{
    for (const Producer& producer : m_producers)
    {
        producer.tl->DoCloseTL();
        producer.lib->GCCloseLib();
        // Device information keeps modules alive, and with them this object; it must not keep the producer loaded.
        producer.lib->Unload();
    }
    m_producers.clear();
}
