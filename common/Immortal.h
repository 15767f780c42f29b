#pragma once

/// The one object of a type, made on first use and never destroyed: an application may exit while the library's
/// threads still run, and they must not find their locks and singletons gone. The tag tells objects of one type apart.
template <class T, class Tag = T>
T& Immortal()
{
    static T* const instance = new T;
    return *instance;
}
