#pragma once

#include "TLClass/TLClassMain/GenTLErrrorCodeVerifier.h"
#include "common/Agency.h"

#include <atomic>

/// Base of the guards whose step makes or uses one handle of a producer.
class CHandleAgency : public CAgency
{
public:
    void* GetHandle() const { return m_handle; }

protected:
    explicit CHandleAgency(const CGenTLLib* lib, void* handle = nullptr) : m_lib(lib), m_handle(handle) {}

    void _Check(GenTL::GC_ERROR status, const SourcePlace& place) const
    {
        Verifier::ThrowExceptionIfFailed(status, m_lib, place);
    }
    void _Log(GenTL::GC_ERROR status, const SourcePlace& place) const
    {
        Verifier::LogErrorIfFailed(status, m_lib, place);
    }

    const CGenTLLib* m_lib;
    void* m_handle;
};

/// A handle that the producer refused to close and so still holds open, which would keep its module from being opened
/// again. The owner offers it once more before the next open, and lets go of it when its parent's close takes it along.
class CUnclosedHandle : CUnCopyable
{
public:
    using CloseFunction = GenTL::GC_ERROR (*)(const CGenTLLib& lib, void* handle);

    CUnclosedHandle(const CGenTLLib* lib, CloseFunction close) : m_lib(lib), m_close(close) {}

    /// Only logs a refusal, and then keeps the handle. False when the producer refused.
    bool Close(void* handle, const SourcePlace& place)
    {
        if (handle == nullptr || Verifier::LogErrorIfFailed(m_close(*m_lib, handle), m_lib, place))
            return true;
        m_handle = handle;
        return false;
    }

    void CloseAgain(const SourcePlace& place) { Close(m_handle.exchange(nullptr), place); }
    bool IsHeld() const { return m_handle != nullptr; }

    /// Offers the handle a last time, for when the parent is about to close and takes whatever is left along.
    void CloseBeforeParent(const SourcePlace& place)
    {
        CloseAgain(place);
        m_handle = nullptr;
    }

private:
    const CGenTLLib* m_lib;
    CloseFunction m_close;
    std::atomic<void*> m_handle{nullptr}; // read by the lists of the parent, which keep its owner while it is held
};

/// Base of the guards whose undo closes the handle that their step opened. One that the producer refuses to close is
/// kept by `unclosed`, and so is not forgotten.
class CClosingHandleAgency : public CHandleAgency
{
protected:
    CClosingHandleAgency(const CGenTLLib* lib, CUnclosedHandle& unclosed, void* handle = nullptr)
        : CHandleAgency(lib, handle), m_unclosed(unclosed)
    {
    }
    ~CClosingHandleAgency()
    {
        if (_MustUndo())
            m_unclosed.Close(m_handle, QV_HERE);
    }

private:
    CUnclosedHandle& m_unclosed;
};
