// The members of qvvector, for the two sources that instantiate it.
#pragma once

#include "quovar/qvvector.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace Orvesta
{

/// The checks are made here because each standard library words its own differently.
template <class T>
struct qvvector_storage
{
    using iterator = qvvector_iterator<T>;

    std::vector<T> elements;

    void CheckLength(std::size_t count) const
    {
        if (count > elements.max_size())
            throw std::length_error("vector<T> too long");
    }

    T& At(std::size_t index)
    {
        if (index >= elements.size())
            throw std::out_of_range("invalid vector<T> subscript");
        return elements[index];
    }

    iterator Position(std::size_t index) { return elements.empty() ? nullptr : elements.data() + index; }
    std::size_t IndexOf(iterator position) { return elements.empty() ? 0 : position - Position(0); }
};

template <class T>
qvvector<T>::qvvector() : m_storage(std::make_unique<Storage>())
{
}

template <class T>
qvvector<T>::qvvector(const qvvector& other)
    : qvvector_head<T>(), m_storage(std::make_unique<Storage>(*other.m_storage))
{
}

template <class T>
qvvector<T>::~qvvector() = default;

template <class T>
qvvector<T>& qvvector<T>::operator=(const qvvector& other)
{
    if (this != &other)
        *m_storage = *other.m_storage;
    return *this;
}

template <class T>
void qvvector<T>::assign(std::size_t count, const T& value)
{
    m_storage->CheckLength(count);
    // The value may be one of the elements, which std::vector does not allow here.
    m_storage->elements.assign(count, T(value));
}

template <class T>
void qvvector<T>::erase(std::size_t index)
{
    m_storage->elements.erase(m_storage->elements.begin() + index);
}

template <class T>
typename qvvector<T>::iterator qvvector<T>::erase(iterator position)
{
    const std::size_t index = m_storage->IndexOf(position);
    erase(index);
    return m_storage->Position(index);
}

template <class T>
void qvvector<T>::insert(std::size_t index, const T& value)
{
    m_storage->elements.insert(m_storage->elements.begin() + index, value);
}

template <class T>
typename qvvector<T>::iterator qvvector<T>::insert(iterator position, const T& value)
{
    const std::size_t index = m_storage->IndexOf(position);
    insert(index, value);
    return m_storage->Position(index);
}

template <class T>
void qvvector<T>::pop_back()
{
    if (!empty())
        m_storage->elements.pop_back();
}

template <class T>
void qvvector<T>::resize(std::size_t count, const T& value)
{
    m_storage->CheckLength(count);
    m_storage->elements.resize(count, T(value));
}

template <class T>
void qvvector<T>::reserve(std::size_t count)
{
    m_storage->CheckLength(count);
    m_storage->elements.reserve(count);
}

template <class T>
void qvvector<T>::clear()
{
    m_storage->elements.clear();
}

template <class T>
void qvvector<T>::push_back(const T& value)
{
    m_storage->elements.push_back(value);
}

template <class T>
T& qvvector<T>::at(std::size_t index)
{
    return m_storage->At(index);
}

template <class T>
const T& qvvector<T>::at(std::size_t index) const
{
    return m_storage->At(index);
}

template <class T>
T& qvvector<T>::operator[](std::size_t index)
{
    return m_storage->elements[index];
}

template <class T>
const T& qvvector<T>::operator[](std::size_t index) const
{
    return m_storage->elements[index];
}

template <class T>
T& qvvector<T>::front()
{
    return m_storage->elements.front();
}

template <class T>
const T& qvvector<T>::front() const
{
    return m_storage->elements.front();
}

template <class T>
T& qvvector<T>::back()
{
    return m_storage->elements.back();
}

template <class T>
const T& qvvector<T>::back() const
{
    return m_storage->elements.back();
}

template <class T>
typename qvvector<T>::iterator qvvector<T>::begin()
{
    return m_storage->Position(0);
}

template <class T>
typename qvvector<T>::const_iterator qvvector<T>::begin() const
{
    return m_storage->Position(0);
}

template <class T>
typename qvvector<T>::iterator qvvector<T>::end()
{
    return m_storage->Position(size());
}

template <class T>
typename qvvector<T>::const_iterator qvvector<T>::end() const
{
    return m_storage->Position(size());
}

template <class T>
std::size_t qvvector<T>::size() const
{
    return m_storage->elements.size();
}

template <class T>
std::size_t qvvector<T>::capacity() const
{
    return m_storage->elements.capacity();
}

template <class T>
std::size_t qvvector<T>::max_size() const
{
    return m_storage->elements.max_size();
}

template <class T>
bool qvvector<T>::empty() const
{
    return m_storage->elements.empty();
}

template <class T>
void* qvvector<T>::operator new(std::size_t size)
{
    return ::operator new(size);
}

template <class T>
void qvvector<T>::operator delete(void* memory)
{
    ::operator delete(memory);
}

} // namespace Orvesta
