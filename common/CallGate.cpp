/*
 * Counts admitted calls and closings under one mutex. A pass is admitted only while no closing is
 * in force, and the last admitted one to end wakes the waiters.
 */
#include "common/CallGate.h"

CCallGate::CPass::CPass(CCallGate& gate)
{
    const std::lock_guard lock(gate.m_mutex);
    if (gate.m_closings == 0)
    {
        ++gate.m_calls;
        m_gate = &gate;
    }
}

CCallGate::CPass::~CPass()
{
    // A pass that was refused was never counted.
    if (m_gate == nullptr)
        return;
    const std::lock_guard lock(m_gate->m_mutex);
    if (--m_gate->m_calls == 0)
        m_gate->m_emptied.notify_all();
}

void CCallGate::Open()
{
    const std::lock_guard lock(m_mutex);
    --m_closings;
}

void CCallGate::Close()
{
    const std::lock_guard lock(m_mutex);
    // Closings add up: after two, one Open leaves the gate closed.
    ++m_closings;
}

bool CCallGate::IsClosed()
{
    const std::lock_guard lock(m_mutex);
    return m_closings != 0;
}

bool CCallGate::WaitUntilEmpty(uint32_t timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // Returns false on a timeout. Waiting does not close the gate, so new calls may still enter
    // unless Close came first.
    return m_emptied.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_calls == 0; });
}

void CCallGate::WaitUntilEmpty()
{
    std::unique_lock lock(m_mutex);
    m_emptied.wait(lock, [this] { return m_calls == 0; });
}
