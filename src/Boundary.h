// The application sees one exception type. Every public operation that can fail runs its whole body in Guarded.
#pragma once

/// Throws the CQuovarException that stands for the exception being handled.
[[noreturn]] void RethrowAsPublicException();

template <class Body>
auto Guarded(Body&& body) -> decltype(body())
{
    try
    {
        return body();
    }
    catch (...)
    {
        RethrowAsPublicException();
    }
}

/// A call that a close of its object overtook fails as every call on the closed object does, whatever it met on the
/// way: `checkIsOpen` throws that refusal when the object is closed by now.
template <class Body, class CheckIsOpen>
auto RefusedIfClosedMeanwhile(Body&& body, CheckIsOpen&& checkIsOpen) -> decltype(body())
{
    try
    {
        return body();
    }
    catch (...)
    {
        checkIsOpen();
        throw;
    }
}
