#include "src/FeatureSource.h"

#include "TLClass/TLClassFeature/FeatureControl.h"
#include "TLClass/TLClassMain/Device.h"
#include "src/QVFactory.h"

CFeatureSource::CUse::CUse(const CFeatureSource& source, const SourcePlace& place)
    : m_opening(source.__GetOpening(place)), m_lock(m_opening->nodeMap->_Ptr->GetLock())
{
    if (!m_opening->features)
        source.__ThrowClosed(place);
}

void CFeatureSource::Open(const NodeMapPtr& nodeMap, GenTL::PORT_HANDLE port, const CGenTLLib* lib)
{
    m_opening.Set(std::make_shared<Opening>(
        Opening{++m_openings, nodeMap, port, lib, std::make_unique<CFeatureControl>(nodeMap)}));
}

void CFeatureSource::Close()
{
    if (const auto opening = m_opening.Set(nullptr))
    {
        const GenApi::AutoLock lock(opening->nodeMap->_Ptr->GetLock());
        opening->features.reset();
    }
}

std::shared_ptr<const CFeatureSource::Opening> CFeatureSource::__GetOpening(const SourcePlace& place) const
{
    CQVFactory::GetInstance()->CheckInit(place);
    auto opening = m_opening.Get();
    if (!opening)
        __ThrowClosed(place);
    return opening;
}

void CFeatureSource::__ThrowClosed(const SourcePlace& place) const
{
    throw CInvalidHandleError(m_kind == FEATURE_CONTROL_DATA_STREAM ? kStreamClosed : kDeviceClosed, place);
}
