#pragma once

#include "TLClass/TLClassMain/Modules.h"

class ITLManager
{
public:
    virtual ~ITLManager() = default;

    /// Loads and opens the named producers that exist. When one of them fails, none stays loaded.
    virtual void DoInit(const std::vector<std::string>& producerFileNames) = 0;
    virtual void DoUninit() = 0;
    /// In load order.
    virtual ModuleList<ITL> GetTLList() = 0;
};

/// The process-wide owner of the loaded producers.
class CTLManager final : public ITLManager, CUnCopyable
{
public:
    static CTLManager* GetInstance();

    void DoInit(const std::vector<std::string>& producerFileNames) override;
    void DoUninit() override;
    ModuleList<ITL> GetTLList() override;

    /// The shared pointer of a listed transport layer, which it hands to its interfaces.
    boost::shared_ptr<ITL> __FindTL(const ITL* tl);

private:
    struct Producer
    {
        boost::shared_ptr<ITL> tl;
        boost::shared_ptr<CGenTLLib> lib;
    };

    class CGCInitLibAgency;
    class CTLListAgency;
    class CLoadTLsAgency;

    static void __SetGenICamEnvironment(const char* source, const char* target);
    void __LoadAndOpenTLs(const std::vector<std::string>& paths);
    void __CloseAllTLs();

    os::CCriticalSection m_lock; // guards the members below
    std::vector<Producer> m_producers;
    bool m_initialized = false;
};
