#include "common/QvException.h"
#include "src/QVDeviceInfoImpl.h"
#include "tests/support/Failures.h"

#include <quovar/TList_vector.h>

#include <functional>
#include <thread>

namespace
{

class DeviceInfo : public testing::Test
{
protected:
    QVSmartPtr<IQVDeviceInfoImpl> m_record{new CQVDeviceInfoImpl};
    const CQVDeviceInfo m_info{m_record};
};

TEST_F(DeviceInfo, EachGetterReadsItsOwnFieldUpToTheFirstNul)
{
    const struct
    {
        void (IQVDeviceInfoImpl::*set)(std::string);
        Orvesta::qvstring (IQVDeviceInfo::*get)() const;
    } fields[] = {
        {&IQVDeviceInfoImpl::SetVendorName, &IQVDeviceInfo::GetVendorName},
        {&IQVDeviceInfoImpl::SetModelName, &IQVDeviceInfo::GetModelName},
        {&IQVDeviceInfoImpl::SetSN, &IQVDeviceInfo::GetSN},
        {&IQVDeviceInfoImpl::SetDisplayName, &IQVDeviceInfo::GetDisplayName},
        {&IQVDeviceInfoImpl::SetDeviceID, &IQVDeviceInfo::GetDeviceID},
        {&IQVDeviceInfoImpl::SetUserID, &IQVDeviceInfo::GetUserID},
        {&IQVDeviceInfoImpl::SetMAC, &IQVDeviceInfo::GetMAC},
        {&IQVDeviceInfoImpl::SetIP, &IQVDeviceInfo::GetIP},
        {&IQVDeviceInfoImpl::SetSubnetMask, &IQVDeviceInfo::GetSubnetMask},
        {&IQVDeviceInfoImpl::SetGateway, &IQVDeviceInfo::GetGateway},
        {&IQVDeviceInfoImpl::SetNICMAC, &IQVDeviceInfo::GetNICMAC},
        {&IQVDeviceInfoImpl::SetNICIP, &IQVDeviceInfo::GetNICIP},
        {&IQVDeviceInfoImpl::SetNICSubnetMask, &IQVDeviceInfo::GetNICSubnetMask},
        {&IQVDeviceInfoImpl::SetNICGateway, &IQVDeviceInfo::GetNICGateway},
        {&IQVDeviceInfoImpl::SetNICDescription, &IQVDeviceInfo::GetNICDescription},
    };

    for (size_t i = 0; i < std::size(fields); ++i)
    {
        const auto field = fields[i];
        EXPECT_TRUE((m_info.*field.get)().empty()) << i;
        ((*m_record).*field.set)(std::to_string(i) + '\0' + "rest");
    }
    for (size_t i = 0; i < std::size(fields); ++i)
    {
        const auto field = fields[i];
        EXPECT_TRUE((m_info.*field.get)() == std::to_string(i).c_str()) << i;
        EXPECT_THAT([&] { std::invoke(field.get, CQVDeviceInfo()); }, FailsOnNullPointer());
    }
}

TEST_F(DeviceInfo, TheClassFollowsTheExactTypeText)
{
    const std::pair<const char*, uint32_t> cases[] = {{"GEV", 2},  {"gev", 0}, {"Custom", 1},
                                                      {"GEV ", 0}, {"U3V", 3}, {"", 0}};
    EXPECT_EQ(m_info.GetAccessStatus(), QV_ACCESS_STATUS_UNKNOWN);
    m_record->SetAccessStatus(QV_ACCESS_STATUS_READONLY);
    for (const auto& [text, expected] : cases)
    {
        m_record->SetDeviceClass(text);
        EXPECT_EQ(m_info.GetDeviceClass(), expected) << text;
    }
    EXPECT_EQ(m_info.GetAccessStatus(), QV_ACCESS_STATUS_READONLY);
}

TEST_F(DeviceInfo, ANullDeviceReleasesTheFormerAndFails)
{
    // The record never looks into a device, so any address stands for one.
    const boost::shared_ptr<int> owner(new int);
    m_record->SetCDevicePointer({owner, reinterpret_cast<IDevice*>(owner.get())});
    EXPECT_EQ(owner.use_count(), 2);
    EXPECT_TRUE(m_record->GetCDevicePointer());

    EXPECT_THAT([&] { m_record->SetCDevicePointer({}); }, FailsWith<CUnexpectedError>("{NULL Pointer dereferenced}"));
    EXPECT_EQ(owner.use_count(), 1);
}

TEST_F(DeviceInfo, CopiesOnOtherThreadsSeeARefreshedNameWhole)
{
    const std::string before(40, 'a');
    const std::string after(400, 'b');
    m_record->SetUserID(before);
    Orvesta::TList_vector list(1);
    list[0] = m_info;

    std::thread reader([&, copy = list] {
        std::string name;
        do
            name = copy[0].GetUserID().c_str();
        while (name == before);
        EXPECT_EQ(name, after);
    });
    for (int round = 0; round < 10000; ++round)
        m_record->SetUserID(before);
    m_record->SetUserID(after);
    reader.join();
}

} // namespace
