#pragma once

#include "Export.h"
#include "QVDeviceInfo.h"
#include "qvvector.h"

namespace Orvesta
{

extern template class QUOVAR_EXTERN_API qvvector_const_iterator<CQVDeviceInfo>;
extern template class QUOVAR_EXTERN_API qvvector_iterator<CQVDeviceInfo>;
extern template class QUOVAR_EXTERN_API qvvector<CQVDeviceInfo>;

/// The list of cameras that a discovery fills; qvvector describes its operations. A copy of an element shares the
/// element's record.
class QUOVAR_API TList_vector : public qvvector<CQVDeviceInfo>
{
public:
    TList_vector();
    /// Makes count elements that describe no camera.
    explicit TList_vector(std::size_t count);
    TList_vector(const TList_vector& other);
    ~TList_vector() override;

    TList_vector& operator=(const TList_vector& other);
};

/// \name On an iterator that is itself const, += and -= return a moved copy, as + and - do.
/// \{
QUOVAR_API TList_vector::iterator operator+=(const TList_vector::iterator& position, std::ptrdiff_t n);
QUOVAR_API TList_vector::iterator operator-=(const TList_vector::iterator& position, std::ptrdiff_t n);
QUOVAR_API TList_vector::const_iterator operator+=(const TList_vector::const_iterator& position, std::ptrdiff_t n);
QUOVAR_API TList_vector::const_iterator operator-=(const TList_vector::const_iterator& position, std::ptrdiff_t n);
/// \}

} // namespace Orvesta
