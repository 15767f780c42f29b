#pragma once

#include "Export.h"
#include "qvstring.h"
#include "qvvector.h"

namespace Orvesta
{

class QUOVAR_API qvstring_vector;

template <>
class qvvector_head<qvstring>
{
public:
    virtual ~qvvector_head() = default;
    virtual qvstring_vector& assign(const qvstring_vector& other) = 0;
    virtual void assign(std::size_t count, const qvstring& value) = 0;
};

extern template class QUOVAR_EXTERN_API qvvector_const_iterator<qvstring>;
extern template class QUOVAR_EXTERN_API qvvector_iterator<qvstring>;
extern template class QUOVAR_EXTERN_API qvvector<qvstring>;

/// A vector of strings, such as feature names; qvvector describes its operations. An element loses what follows its
/// first NUL whenever it is copied, which includes being moved within the vector.
class QUOVAR_API qvstring_vector : public qvvector<qvstring>
{
public:
    qvstring_vector();
    qvstring_vector(std::size_t count, const qvstring& value);
    qvstring_vector(const qvstring_vector& other);
    ~qvstring_vector() override;

    using qvvector<qvstring>::assign;
    /// Replaces the elements by copies of the other's; assigning a vector to itself changes nothing.
    qvstring_vector& assign(const qvstring_vector& other) override;
    qvstring_vector& operator=(const qvstring_vector& other);
};

} // namespace Orvesta
