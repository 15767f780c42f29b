// What qvstring_vector and TList_vector have in common. Use it through those two: the library holds no other instance.
#pragma once

#include "Export.h"

#include <cstddef>
#include <iterator>
#include <memory>

namespace Orvesta
{

template <class T>
struct qvvector_storage; // The library's own, and not exported.

/// A random-access iterator that is a plain pointer to an element, and as unchecked as one.
template <class T>
class qvvector_const_iterator
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    qvvector_const_iterator(T* element = nullptr);

    const T& operator*() const;
    const T* operator->() const;
    const T& operator[](difference_type n) const;

    qvvector_const_iterator& operator++();
    qvvector_const_iterator& operator--();
    qvvector_const_iterator operator++(int);
    qvvector_const_iterator operator--(int);
    qvvector_const_iterator& operator+=(difference_type n);
    qvvector_const_iterator& operator-=(difference_type n);
    qvvector_const_iterator operator+(difference_type n) const;
    qvvector_const_iterator operator-(difference_type n) const;
    difference_type operator-(const qvvector_const_iterator& other) const;

    bool operator==(const qvvector_const_iterator& other) const;
    bool operator!=(const qvvector_const_iterator& other) const;
    bool operator<(const qvvector_const_iterator& other) const;
    bool operator>(const qvvector_const_iterator& other) const;
    bool operator<=(const qvvector_const_iterator& other) const;
    bool operator>=(const qvvector_const_iterator& other) const;

protected:
    T* m_element;
};

/// The iterator through which elements can be changed.
template <class T>
class qvvector_iterator : public qvvector_const_iterator<T>
{
public:
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;

    qvvector_iterator(T* element = nullptr);

    T& operator*() const;
    T* operator->() const;
    T& operator[](difference_type n) const;

    qvvector_iterator& operator++();
    qvvector_iterator& operator--();
    qvvector_iterator operator++(int);
    qvvector_iterator operator--(int);
    qvvector_iterator& operator+=(difference_type n);
    qvvector_iterator& operator-=(difference_type n);
    qvvector_iterator operator+(difference_type n) const;
    qvvector_iterator operator-(difference_type n) const;
    using qvvector_const_iterator<T>::operator-;
};

template <class T>
qvvector_const_iterator<T> operator+(std::ptrdiff_t n, const qvvector_const_iterator<T>& position)
{
    return position + n;
}

template <class T>
qvvector_iterator<T> operator+(std::ptrdiff_t n, const qvvector_iterator<T>& position)
{
    return position + n;
}

/// The first virtual operations of a vector. They stand apart because the vector of strings has one more among them.
template <class T>
class qvvector_head
{
public:
    virtual ~qvvector_head() = default;
    virtual void assign(std::size_t count, const T& value) = 0;
};

/// A vector whose storage the library allocates and frees. It behaves as std::vector does where nothing else is said,
/// also in how long references and iterators stay valid.
///
/// It takes no lock: threads may share one only for reading. Failures are standard exceptions: std::length_error beyond
/// max_size(), std::bad_alloc, and that of at(). No other operation checks its index or position.
template <class T>
class qvvector : public qvvector_head<T>
{
public:
    using value_type = T;
    using iterator = qvvector_iterator<T>;
    using const_iterator = qvvector_const_iterator<T>;

    ~qvvector() override;

    using qvvector_head<T>::assign;
    /// Replaces the elements by count copies of value.
    void assign(std::size_t count, const T& value) override;
    /// Removes all elements and keeps the capacity.
    virtual void clear();
    /// Removes the element at the index.
    virtual void erase(std::size_t index);
    /// Removes the element and returns the position of the one after it, or end().
    virtual iterator erase(iterator position);
    /// Throws std::out_of_range when the index is not below size().
    virtual T& at(std::size_t index);
    virtual const T& at(std::size_t index) const;
    virtual T& back();
    virtual const T& back() const;
    /// On an empty vector, begin() and end() are the null iterator.
    virtual const_iterator begin() const;
    virtual iterator begin();
    virtual std::size_t capacity() const;
    virtual iterator end();
    virtual const_iterator end() const;
    virtual T& front();
    virtual const T& front() const;
    virtual std::size_t max_size() const;
    virtual std::size_t size() const;
    /// Inserts a copy of value before the index, which may be size().
    virtual void insert(std::size_t index, const T& value);
    /// Inserts a copy of value before the position and returns the position of that copy.
    virtual iterator insert(iterator position, const T& value);
    virtual bool empty() const;
    /// Removes the last element, if there is one.
    virtual void pop_back();
    virtual void push_back(const T& value);
    /// Cuts the vector to count elements, or fills it up with copies of value.
    virtual void resize(std::size_t count, const T& value);
    virtual void reserve(std::size_t count);

    T& operator[](std::size_t index);
    const T& operator[](std::size_t index) const;

    /// \name A vector on the heap lives in the library's heap, whichever side makes or deletes it.
    /// \{
    static void* operator new(std::size_t size);
    static void operator delete(void* memory);
    /// \}

protected:
    qvvector();
    qvvector(const qvvector& other);
    qvvector& operator=(const qvvector& other);

private:
    using Storage = qvvector_storage<T>;
    std::unique_ptr<Storage> m_storage;
};

} // namespace Orvesta
