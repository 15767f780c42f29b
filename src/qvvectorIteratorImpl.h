// The members of the vectors' iterators. They are not inline, because MinGW exports no inline member of a template.
#pragma once

#include "quovar/qvvector.h"

namespace Orvesta
{

template <class T>
qvvector_const_iterator<T>::qvvector_const_iterator(T* element) : m_element(element)
{
}

template <class T>
const T& qvvector_const_iterator<T>::operator*() const
{
    return *m_element;
}

template <class T>
const T* qvvector_const_iterator<T>::operator->() const
{
    return m_element;
}

template <class T>
const T& qvvector_const_iterator<T>::operator[](difference_type n) const
{
    return m_element[n];
}

template <class T>
qvvector_const_iterator<T>& qvvector_const_iterator<T>::operator++()
{
    return *this += 1;
}

template <class T>
qvvector_const_iterator<T>& qvvector_const_iterator<T>::operator--()
{
    return *this -= 1;
}

template <class T>
qvvector_const_iterator<T> qvvector_const_iterator<T>::operator++(int)
{
    return m_element++;
}

template <class T>
qvvector_const_iterator<T> qvvector_const_iterator<T>::operator--(int)
{
    return m_element--;
}

template <class T>
qvvector_const_iterator<T>& qvvector_const_iterator<T>::operator+=(difference_type n)
{
    return *this = *this + n;
}

template <class T>
qvvector_const_iterator<T>& qvvector_const_iterator<T>::operator-=(difference_type n)
{
    return *this = *this - n;
}

template <class T>
qvvector_const_iterator<T> qvvector_const_iterator<T>::operator+(difference_type n) const
{
    return m_element + n;
}

template <class T>
qvvector_const_iterator<T> qvvector_const_iterator<T>::operator-(difference_type n) const
{
    return m_element - n;
}

template <class T>
std::ptrdiff_t qvvector_const_iterator<T>::operator-(const qvvector_const_iterator& other) const
{
    return m_element - other.m_element;
}

template <class T>
bool qvvector_const_iterator<T>::operator==(const qvvector_const_iterator& other) const
{
    return m_element == other.m_element;
}

template <class T>
bool qvvector_const_iterator<T>::operator!=(const qvvector_const_iterator& other) const
{
    return m_element != other.m_element;
}

template <class T>
bool qvvector_const_iterator<T>::operator<(const qvvector_const_iterator& other) const
{
    return m_element < other.m_element;
}

template <class T>
bool qvvector_const_iterator<T>::operator>(const qvvector_const_iterator& other) const
{
    return m_element > other.m_element;
}

template <class T>
bool qvvector_const_iterator<T>::operator<=(const qvvector_const_iterator& other) const
{
    return m_element <= other.m_element;
}

template <class T>
bool qvvector_const_iterator<T>::operator>=(const qvvector_const_iterator& other) const
{
    return m_element >= other.m_element;
}

template <class T>
qvvector_iterator<T>::qvvector_iterator(T* element) : qvvector_const_iterator<T>(element)
{
}

template <class T>
T& qvvector_iterator<T>::operator*() const
{
    return *this->m_element;
}

template <class T>
T* qvvector_iterator<T>::operator->() const
{
    return this->m_element;
}

template <class T>
T& qvvector_iterator<T>::operator[](difference_type n) const
{
    return this->m_element[n];
}

template <class T>
qvvector_iterator<T>& qvvector_iterator<T>::operator++()
{
    return *this += 1;
}

template <class T>
qvvector_iterator<T>& qvvector_iterator<T>::operator--()
{
    return *this -= 1;
}

template <class T>
qvvector_iterator<T> qvvector_iterator<T>::operator++(int)
{
    return this->m_element++;
}

template <class T>
qvvector_iterator<T> qvvector_iterator<T>::operator--(int)
{
    return this->m_element--;
}

template <class T>
qvvector_iterator<T>& qvvector_iterator<T>::operator+=(difference_type n)
{
    return *this = *this + n;
}

template <class T>
qvvector_iterator<T>& qvvector_iterator<T>::operator-=(difference_type n)
{
    return *this = *this - n;
}

template <class T>
qvvector_iterator<T> qvvector_iterator<T>::operator+(difference_type n) const
{
    return this->m_element + n;
}

template <class T>
qvvector_iterator<T> qvvector_iterator<T>::operator-(difference_type n) const
{
    return this->m_element - n;
}

} // namespace Orvesta
