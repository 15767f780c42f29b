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
