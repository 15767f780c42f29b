#include "quovar/QVDeviceInfo.h"

#include "src/QVDeviceInfoImpl.h"

using Orvesta::qvstring;

CQVDeviceInfo::CQVDeviceInfo() = default;
CQVDeviceInfo::CQVDeviceInfo(const CQVDeviceInfo& other) = default;
CQVDeviceInfo& CQVDeviceInfo::operator=(const CQVDeviceInfo& other) = default;
CQVDeviceInfo::~CQVDeviceInfo() = default;

CQVDeviceInfo::CQVDeviceInfo(const QVSmartPtr<IQVDeviceInfoImpl>& record) : m_record(record) {}

qvstring CQVDeviceInfo::GetVendorName() const
{
    return m_record->GetVendorName().c_str();
}

qvstring CQVDeviceInfo::GetModelName() const
{
    return m_record->GetModelName().c_str();
}

qvstring CQVDeviceInfo::GetSN() const
{
    return m_record->GetSN().c_str();
}

qvstring CQVDeviceInfo::GetDisplayName() const
{
    return m_record->GetDisplayName().c_str();
}

qvstring CQVDeviceInfo::GetDeviceID() const
{
    return m_record->GetDeviceID().c_str();
}

qvstring CQVDeviceInfo::GetUserID() const
{
    return m_record->GetUserID().c_str();
}

QV_ACCESS_STATUS CQVDeviceInfo::GetAccessStatus() const
{
    return static_cast<QV_ACCESS_STATUS>(m_record->GetAccessStatus());
}

QV_DEVICE_CLASS_LIST CQVDeviceInfo::GetDeviceClass() const
{
    return static_cast<QV_DEVICE_CLASS_LIST>(m_record->GetDeviceClass());
}

qvstring CQVDeviceInfo::GetMAC() const
{
    return m_record->GetMAC().c_str();
}

qvstring CQVDeviceInfo::GetIP() const
{
    return m_record->GetIP().c_str();
}

qvstring CQVDeviceInfo::GetSubnetMask() const
{
    return m_record->GetSubnetMask().c_str();
}

qvstring CQVDeviceInfo::GetGateway() const
{
    return m_record->GetGateway().c_str();
}

qvstring CQVDeviceInfo::GetNICMAC() const
{
    return m_record->GetNICMAC().c_str();
}

qvstring CQVDeviceInfo::GetNICIP() const
{
    return m_record->GetNICIP().c_str();
}

qvstring CQVDeviceInfo::GetNICSubnetMask() const
{
    return m_record->GetNICSubnetMask().c_str();
}

qvstring CQVDeviceInfo::GetNICGateway() const
{
    return m_record->GetNICGateway().c_str();
}

qvstring CQVDeviceInfo::GetNICDescription() const
{
    return m_record->GetNICDescription().c_str();
}
