#pragma once

#include "Export.h"
#include "QuovarException.h"

#include <utility>

#if defined(_MSC_VER)
#include <intrin.h>
#endif

/// The shared pointer through which the library hands out its objects. The last pointer to an object deletes it.
///
/// Copies of one pointer may be made, used and destroyed on different threads at once. One instance must not be
/// assigned while another thread reads it. To let go of an object, assign QVSmartPtr<T>().
///
/// A const pointer gives a const object, and the operations of the interfaces are not const. So pass a pointer by value
/// or by non-const reference, make a lambda that captures one mutable, or go through getPtr.
template <class T>
class QVSmartPtr
{
public:
    /// Takes ownership of an object made with new that no other pointer owns yet. A null pointer has a count, too.
    QVSmartPtr(T* object = nullptr);
    QVSmartPtr(const QVSmartPtr& other) noexcept;
    /// Shares the other's object when that is a T, and is null otherwise.
    template <class U>
    QVSmartPtr(const QVSmartPtr<U>& other);
    virtual ~QVSmartPtr();

    /// Shares the other's object. The other may belong to the object that this assignment releases.
    QVSmartPtr& operator=(const QVSmartPtr& other) noexcept; // NOLINT(bugprone-unhandled-self-assignment)

    /// \name The object. A null pointer throws CQuovarException with QV_STATUS_ERROR.
    /// \{
    T* operator->();
    const T* operator->() const;
    T& operator*();
    const T& operator*() const;
    /// \}

    /// True for the same object, and for two null pointers.
    bool operator==(const QVSmartPtr& other) const;
    bool operator==(const T* object) const;
    bool IsNull() const;
    /// The object or null, valid as long as a pointer shares it.
    T* getPtr() const;
    /// The number of pointers that share the object. Read it only while no other thread copies or releases one of them.
    long* getUse() const;

private:
    T* Checked() const;
    /// Returns the new count. The ordering lets the thread that reaches 0 see all that the other owners did.
    static long AddToUse(long* use, long step);
    void decrUse();

    T* m_object;
    long* m_use;
};

// No member is inline: for the exported instances the library alone must allocate and free the count, and MinGW exports
// no inline member of a template.

template <class T>
QVSmartPtr<T>::QVSmartPtr(T* object) : m_object(object), m_use(new long(1))
{
}

template <class T>
QVSmartPtr<T>::QVSmartPtr(const QVSmartPtr& other) noexcept : m_object(other.m_object), m_use(other.m_use)
{
    AddToUse(m_use, 1);
}

template <class T>
template <class U>
QVSmartPtr<T>::QVSmartPtr(const QVSmartPtr<U>& other)
    : m_object(dynamic_cast<T*>(other.getPtr())), m_use(other.getUse())
{
    if (m_object != nullptr)
    {
        AddToUse(m_use, 1);
        return;
    }
    const QVSmartPtr null;
    m_use = null.m_use;
    AddToUse(m_use, 1);
}

template <class T>
QVSmartPtr<T>::~QVSmartPtr()
{
    decrUse();
}

template <class T>
QVSmartPtr<T>& QVSmartPtr<T>::operator=(const QVSmartPtr& other) noexcept
{
    // The former object goes last, because its end may be the end of `other`, or of this pointer.
    QVSmartPtr former(other);
    std::swap(m_object, former.m_object);
    std::swap(m_use, former.m_use);
    return *this;
}

template <class T>
T* QVSmartPtr<T>::operator->()
{
    return Checked();
}

template <class T>
const T* QVSmartPtr<T>::operator->() const
{
    return Checked();
}

template <class T>
T& QVSmartPtr<T>::operator*()
{
    return *Checked();
}

template <class T>
const T& QVSmartPtr<T>::operator*() const
{
    return *Checked();
}

template <class T>
bool QVSmartPtr<T>::operator==(const QVSmartPtr& other) const
{
    return m_object == other.m_object;
}

template <class T>
bool QVSmartPtr<T>::operator==(const T* object) const
{
    return m_object == object;
}

template <class T>
bool QVSmartPtr<T>::IsNull() const
{
    return m_object == nullptr;
}

template <class T>
T* QVSmartPtr<T>::getPtr() const
{
    return m_object;
}

template <class T>
long* QVSmartPtr<T>::getUse() const
{
    return m_use;
}

template <class T>
T* QVSmartPtr<T>::Checked() const
{
    if (m_object == nullptr)
        throw CQuovarException(QV_STATUS_ERROR, "Access through NULL pointer");
    return m_object;
}

template <class T>
long QVSmartPtr<T>::AddToUse(long* use, long step)
{
#if defined(_MSC_VER)
    return _InterlockedExchangeAdd(use, step) + step;
#else
    return __atomic_add_fetch(use, step, __ATOMIC_ACQ_REL);
#endif
}

// The static analyser cannot follow the count, and would take every release for the last.
#if !defined(__clang_analyzer__)
template <class T>
void QVSmartPtr<T>::decrUse()
{
    if (AddToUse(m_use, -1) != 0)
        return;
    delete m_object;
    delete m_use;
}
#endif

/// Calls the macro with each interface whose pointer the library exports.
#define QUOVAR_FOR_EACH_SHARED_INTERFACE(Macro)                                                                        \
    Macro(IBoolFeature) Macro(ICommandFeature) Macro(IEnumFeature) Macro(IFloatFeature) Macro(IIntFeature)             \
        Macro(IRegisterFeature) Macro(IStringFeature) Macro(IQVFeatureControl) Macro(IQVStream) Macro(IQVDevice)       \
            Macro(IImageData) Macro(IImageProcessConfig)

#define QUOVAR_DECLARE_POINTER(Name)                                                                                   \
    class QUOVAR_API Name;                                                                                             \
    extern template class QUOVAR_EXTERN_API QVSmartPtr<Name>;
QUOVAR_FOR_EACH_SHARED_INTERFACE(QUOVAR_DECLARE_POINTER)
#undef QUOVAR_DECLARE_POINTER
