#pragma once

#include "quovar/QVDeviceInfo.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

class IDevice;

/// The record of one camera, shared by the factory's lists, the opened device and every CQVDeviceInfo made from it.
class IQVDeviceInfoImpl
{
public:
    virtual ~IQVDeviceInfoImpl() = default;

    virtual std::string GetVendorName() const = 0;
    virtual std::string GetModelName() const = 0;
    virtual std::string GetSN() const = 0;
    virtual std::string GetDisplayName() const = 0;
    virtual std::string GetDeviceID() const = 0;
    virtual std::string GetUserID() const = 0;
    virtual uint32_t GetAccessStatus() const = 0;
    virtual uint32_t GetDeviceClass() const = 0;
    virtual std::string GetMAC() const = 0;
    virtual std::string GetIP() const = 0;
    virtual std::string GetSubnetMask() const = 0;
    virtual std::string GetGateway() const = 0;
    virtual std::string GetNICMAC() const = 0;
    virtual std::string GetNICIP() const = 0;
    virtual std::string GetNICSubnetMask() const = 0;
    virtual std::string GetNICGateway() const = 0;
    virtual std::string GetNICDescription() const = 0;
    virtual boost::shared_ptr<IDevice> GetCDevicePointer() const = 0;

    virtual void SetVendorName(std::string text) = 0;
    virtual void SetModelName(std::string text) = 0;
    virtual void SetSN(std::string text) = 0;
    virtual void SetDisplayName(std::string text) = 0;
    virtual void SetDeviceID(std::string text) = 0;
    virtual void SetUserID(std::string text) = 0;
    virtual void SetAccessStatus(const uint32_t& status) = 0;
    /// Takes the producer's transport-layer type text.
    virtual void SetDeviceClass(std::string tlType) = 0;
    virtual void SetMAC(std::string text) = 0;
    virtual void SetIP(std::string text) = 0;
    virtual void SetSubnetMask(std::string text) = 0;
    virtual void SetGateway(std::string text) = 0;
    virtual void SetNICMAC(std::string text) = 0;
    virtual void SetNICIP(std::string text) = 0;
    virtual void SetNICSubnetMask(std::string text) = 0;
    virtual void SetNICGateway(std::string text) = 0;
    virtual void SetNICDescription(std::string text) = 0;
    /// A null device is stored and then refused with CUnexpectedError.
    virtual void SetCDevicePointer(const boost::shared_ptr<IDevice>& device) = 0;
};

class CQVDeviceInfoImpl : public IQVDeviceInfoImpl
{
public:
    std::string GetVendorName() const override { return Read(m_vendorName); }
    std::string GetModelName() const override { return Read(m_modelName); }
    std::string GetSN() const override { return Read(m_serialNumber); }
    std::string GetDisplayName() const override { return Read(m_displayName); }
    std::string GetDeviceID() const override { return Read(m_deviceId); }
    std::string GetUserID() const override { return Read(m_userId); }
    uint32_t GetAccessStatus() const override { return Read(m_accessStatus); }
    uint32_t GetDeviceClass() const override { return Read(m_deviceClass); }
    std::string GetMAC() const override { return Read(m_mac); }
    std::string GetIP() const override { return Read(m_ip); }
    std::string GetSubnetMask() const override { return Read(m_subnetMask); }
    std::string GetGateway() const override { return Read(m_gateway); }
    std::string GetNICMAC() const override { return Read(m_nicMac); }
    std::string GetNICIP() const override { return Read(m_nicIp); }
    std::string GetNICSubnetMask() const override { return Read(m_nicSubnetMask); }
    std::string GetNICGateway() const override { return Read(m_nicGateway); }
    std::string GetNICDescription() const override { return Read(m_nicDescription); }
    boost::shared_ptr<IDevice> GetCDevicePointer() const override { return Read(m_device); }

    void SetVendorName(std::string text) override { Write(m_vendorName, std::move(text)); }
    void SetModelName(std::string text) override { Write(m_modelName, std::move(text)); }
    void SetSN(std::string text) override { Write(m_serialNumber, std::move(text)); }
    void SetDisplayName(std::string text) override { Write(m_displayName, std::move(text)); }
    void SetDeviceID(std::string text) override { Write(m_deviceId, std::move(text)); }
    void SetUserID(std::string text) override { Write(m_userId, std::move(text)); }
    void SetAccessStatus(const uint32_t& status) override { Write(m_accessStatus, status); }
    void SetDeviceClass(std::string tlType) override;
    void SetMAC(std::string text) override { Write(m_mac, std::move(text)); }
    void SetIP(std::string text) override { Write(m_ip, std::move(text)); }
    void SetSubnetMask(std::string text) override { Write(m_subnetMask, std::move(text)); }
    void SetGateway(std::string text) override { Write(m_gateway, std::move(text)); }
    void SetNICMAC(std::string text) override { Write(m_nicMac, std::move(text)); }
    void SetNICIP(std::string text) override { Write(m_nicIp, std::move(text)); }
    void SetNICSubnetMask(std::string text) override { Write(m_nicSubnetMask, std::move(text)); }
    void SetNICGateway(std::string text) override { Write(m_nicGateway, std::move(text)); }
    void SetNICDescription(std::string text) override { Write(m_nicDescription, std::move(text)); }
    void SetCDevicePointer(const boost::shared_ptr<IDevice>& device) override;

private:
    template <class T>
    T Read(const T& field) const
    {
        const std::lock_guard lock(m_mutex);
        return field;
    }

    /// Swaps, so that the former value, which may be the last reference to a device, ends outside the lock.
    template <class T>
    void Write(T& field, T value)
    {
        const std::lock_guard lock(m_mutex);
        std::swap(field, value);
    }

    std::string m_vendorName;
    std::string m_modelName;
    std::string m_serialNumber;
    std::string m_displayName;
    std::string m_deviceId;
    std::string m_userId;
    std::string m_mac;
    std::string m_ip;
    std::string m_subnetMask;
    std::string m_gateway;
    std::string m_nicMac;
    std::string m_nicIp;
    std::string m_nicSubnetMask;
    std::string m_nicGateway;
    std::string m_nicDescription;
    uint32_t m_deviceClass = QV_DEVICE_CLASS_UNKNOWN;
    uint32_t m_accessStatus = QV_ACCESS_STATUS_UNKNOWN;
    boost::shared_ptr<IDevice> m_device;

    /// Guards every field: an opened device refreshes the user-defined name while other threads read their copies.
    mutable std::mutex m_mutex;
};
