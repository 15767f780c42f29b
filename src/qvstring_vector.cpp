#include "quovar/qvstring_vector.h"

#include "src/qvvectorImpl.h"
#include "src/qvvectorIteratorImpl.h"

namespace Orvesta
{

template class QUOVAR_INSTANCE_API qvvector_const_iterator<qvstring>;
template class QUOVAR_INSTANCE_API qvvector_iterator<qvstring>;
template class QUOVAR_INSTANCE_API qvvector<qvstring>;

qvstring_vector::qvstring_vector() = default;
qvstring_vector::qvstring_vector(const qvstring_vector& other) = default;
qvstring_vector& qvstring_vector::operator=(const qvstring_vector& other) = default;
qvstring_vector::~qvstring_vector() = default;

qvstring_vector::qvstring_vector(std::size_t count, const qvstring& value)
{
    qvvector::assign(count, value);
}

qvstring_vector& qvstring_vector::assign(const qvstring_vector& other)
{
    return *this = other;
}

} // namespace Orvesta
