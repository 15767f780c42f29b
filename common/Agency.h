#pragma once

#include "common/UnCopyable.h"

/// Base of the guards that take a step in their constructor and undo it in their destructor unless it was committed.
/// A constructor that fails undoes nothing, and an undo that fails is only logged.
class CAgency : CUnCopyable
{
public:
    void Commit() { m_active = false; }

    template <class... Agencies>
    static void CommitAll(Agencies&... agencies)
    {
        (agencies.Commit(), ...);
    }

protected:
    CAgency() = default;
    ~CAgency() = default;

    bool _MustUndo() const { return m_active; }

private:
    bool m_active = true;
};
