// Refreshing a list blocks in the producer, so discovery gives each module a short-lived thread for it.
#pragma once

#include "TLClass/TLClassEvent/WorkerThread.h"
#include "TLClass/TLClassMain/Modules.h"

/// Runs the update of one module on a worker thread, whose failure is logged and counts as no change.
class IUpdater : CUnCopyable
{
public:
    /// Waits for the thread.
    virtual ~IUpdater() = default;

    /// Does nothing while an earlier run is still going.
    virtual void DoUpdate(uint64_t timeoutMs) = 0;
    bool IsFinished() { return m_thread.WaitFinished(0); }
    /// Asks a running update to end early.
    virtual void DoStopUpdate() {}

    bool IsChanged() const { return m_changed; }

protected:
    /// The update returns whether the list changed. It must own what it uses, as it can outlast the derived object.
    void _Start(std::function<bool()> update, const SourcePlace& place);

private:
    std::atomic<bool> m_changed{false};
    THREAD_INFO m_thread;
};

class CTLUpdater final : public IUpdater
{
public:
    explicit CTLUpdater(boost::shared_ptr<ITL> tl) : m_tl(std::move(tl)) {}
    void DoUpdate(uint64_t timeoutMs) override;

private:
    static bool __OnThreadTLUpdate(ITL& tl, uint64_t timeoutMs);

    boost::shared_ptr<ITL> m_tl;
};

class CIFUpdater final : public IUpdater
{
public:
    explicit CIFUpdater(boost::shared_ptr<IInterface> iface) : m_interface(std::move(iface)) {}
    void DoUpdate(uint64_t timeoutMs) override;
    void DoStopUpdate() override;

private:
    static bool __OnThreadInterfaceUpdate(IInterface& iface, uint64_t timeoutMs);

    boost::shared_ptr<IInterface> m_interface;
};

/// Refreshes the interface lists of all transport layers at once.
void ParallelUpdateInterfaceLists(const ModuleList<ITL>& tls, uint64_t timeoutMs, bool* changed);

/// Refreshes the device lists of all interfaces at once, started `intervalMs` apart. When the first has finished, the
/// others are told to stop.
void ParallelUpdateDeviceLists(const ModuleList<IInterface>& interfaces, uint64_t timeoutMs, uint32_t intervalMs,
                               bool* changed);

/// The listed interfaces of all transport layers, in order.
ModuleList<IInterface> GetAllInterfaces(const ModuleList<ITL>& tls);
