#include "quovar/TList_vector.h"

#include "src/qvvectorImpl.h"
#include "src/qvvectorIteratorImpl.h"

namespace Orvesta
{

template class QUOVAR_INSTANCE_API qvvector_const_iterator<CQVDeviceInfo>;
template class QUOVAR_INSTANCE_API qvvector_iterator<CQVDeviceInfo>;
template class QUOVAR_INSTANCE_API qvvector<CQVDeviceInfo>;

TList_vector::TList_vector() = default;
TList_vector::TList_vector(const TList_vector& other) = default;
TList_vector& TList_vector::operator=(const TList_vector& other) = default;
TList_vector::~TList_vector() = default;

TList_vector::TList_vector(std::size_t count)
{
    qvvector::assign(count, CQVDeviceInfo());
}

TList_vector::iterator operator+=(const TList_vector::iterator& position, std::ptrdiff_t n)
{
    return position + n;
}

TList_vector::iterator operator-=(const TList_vector::iterator& position, std::ptrdiff_t n)
{
    return position - n;
}

TList_vector::const_iterator operator+=(const TList_vector::const_iterator& position, std::ptrdiff_t n)
{
    return position + n;
}

TList_vector::const_iterator operator-=(const TList_vector::const_iterator& position, std::ptrdiff_t n)
{
    return position - n;
}

} // namespace Orvesta
