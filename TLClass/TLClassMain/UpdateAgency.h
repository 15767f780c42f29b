// The drivers of discovery: first the interface lists of some transport layers, then the device lists of their
// interfaces. One discovery of each kind, generic and GigE Vision, runs at a time in the process.
#pragma once

#include "TLClass/TLClassMain/Modules.h"

class IParallelUpdater
{
public:
    virtual ~IParallelUpdater() = default;
    virtual void UpdateInterfaceList(uint64_t timeoutMs, bool* changed) = 0;
    virtual void UpdateDeviceList(uint64_t timeoutMs, uint32_t intervalMs, bool* changed) = 0;
    virtual ModuleList<IInterface> GetInterfaceList() const = 0;
};

class CGenericParallelUpdater : public IParallelUpdater
{
public:
    explicit CGenericParallelUpdater(ModuleList<ITL> tls) : m_tls(std::move(tls)) {}

    void UpdateInterfaceList(uint64_t timeoutMs, bool* changed) override;
    void UpdateDeviceList(uint64_t timeoutMs, uint32_t intervalMs, bool* changed) override;
    ModuleList<IInterface> GetInterfaceList() const override;

private:
    ModuleList<ITL> m_tls;
};

/// Searches only on the network adapters that have an address.
class CGevParallelUpdater final : public CGenericParallelUpdater
{
public:
    using CGenericParallelUpdater::CGenericParallelUpdater;

    void UpdateDeviceList(uint64_t timeoutMs, uint32_t intervalMs, bool* changed) override;

private:
    static ModuleList<IInterface> __GetUpdatableGevInterfaces(const ModuleList<IInterface>& interfaces);
};

class IUpdateAgency
{
public:
    virtual ~IUpdateAgency() = default;
    /// The timeout and the interval between the starts apply to the device lists.
    virtual void DoUpdate(uint64_t timeoutMs, uint32_t intervalMs, bool* changed) = 0;
};

class IGenericUpdateAgency : public IUpdateAgency
{
};

class IGevUpdateAgency : public IUpdateAgency
{
public:
    /// Also finds the cameras whose address lies outside the adapter's subnet.
    virtual void DoUpdateByLimitedBroadcast(uint64_t timeoutMs, uint32_t intervalMs, bool* changed) = 0;
    virtual void DoUpdateByDirectedSubnetBroadcast(uint64_t timeoutMs, uint32_t intervalMs, bool* changed) = 0;
};

class CGenericUpdateAgency final : public IGenericUpdateAgency
{
public:
    explicit CGenericUpdateAgency(std::unique_ptr<IParallelUpdater> updater) : m_updater(std::move(updater)) {}

    void DoUpdate(uint64_t timeoutMs, uint32_t intervalMs, bool* changed) override;

private:
    std::unique_ptr<IParallelUpdater> m_updater;
};

class CGevUpdateAgency final : public IGevUpdateAgency
{
public:
    explicit CGevUpdateAgency(std::unique_ptr<IParallelUpdater> updater) : m_updater(std::move(updater)) {}

    /// By directed subnet broadcast.
    void DoUpdate(uint64_t timeoutMs, uint32_t intervalMs, bool* changed) override;
    void DoUpdateByLimitedBroadcast(uint64_t timeoutMs, uint32_t intervalMs, bool* changed) override;
    void DoUpdateByDirectedSubnetBroadcast(uint64_t timeoutMs, uint32_t intervalMs, bool* changed) override;

    /// Every GigE Vision discovery holds it. Whoever wants to read the lists as its own search left them holds it on.
    static os::CCriticalSection& GetLock();

private:
    void __UpdateWithListMode(const char* mode, uint64_t timeoutMs, uint32_t intervalMs, bool* changed);

    std::unique_ptr<IParallelUpdater> m_updater;
};
