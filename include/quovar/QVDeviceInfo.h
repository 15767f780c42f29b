#pragma once

#include "Export.h"
#include "QVSmartPtr.h"
#include "qvstring.h"

#include <cstdint>

class IQVDeviceInfoImpl;

enum QV_ACCESS_STATUS : uint32_t
{
    QV_ACCESS_STATUS_UNKNOWN = 0,   ///< The producer reported none of the others.
    QV_ACCESS_STATUS_READWRITE = 1, ///< The camera can be opened for reading and writing.
    QV_ACCESS_STATUS_READONLY = 2,  ///< The camera can be opened for reading only.
    QV_ACCESS_STATUS_NOACCESS = 3,  ///< The camera cannot be opened.
};

enum QV_DEVICE_CLASS_LIST : uint32_t
{
    QV_DEVICE_CLASS_UNKNOWN = 0, ///< None of the others.
    QV_DEVICE_CLASS_CUSTOM = 1,  ///< A transport layer of the producer's own.
    QV_DEVICE_CLASS_GEV = 2,     ///< GigE Vision.
    QV_DEVICE_CLASS_U3V = 3,     ///< USB3 Vision.
};

/// What is known of a camera without opening it. The getters return copies and never reach the camera. They may be
/// called from any thread, also after the device's Close and after IQVFactory::Uninit.
class QUOVAR_API IQVDeviceInfo
{
public:
    QUOVAR_INTERFACE(IQVDeviceInfo);

    /// The camera's maker.
    virtual Orvesta::qvstring GetVendorName() const = 0;
    /// The camera's model.
    virtual Orvesta::qvstring GetModelName() const = 0;
    /// The serial number, from the interface's feature DeviceSerialNumber or else from the GenTL device information;
    /// empty where the producer tells it in neither way.
    virtual Orvesta::qvstring GetSN() const = 0;
    /// A name made by the producer for showing to people.
    virtual Orvesta::qvstring GetDisplayName() const = 0;
    /// The producer's ID of the camera.
    virtual Orvesta::qvstring GetDeviceID() const = 0;
    /// The user-defined name, found as the serial number is. IQVDevice::GetDeviceInfo refreshes it from the camera.
    virtual Orvesta::qvstring GetUserID() const = 0;
    /// How the camera could be opened at the time it was listed.
    virtual QV_ACCESS_STATUS GetAccessStatus() const = 0;
    /// The camera's kind of transport layer.
    virtual QV_DEVICE_CLASS_LIST GetDeviceClass() const = 0;
    /// The camera's MAC address, in the form "00-1A-2B-3C-4D-5E". From here on, texts are empty unless it is a GigE
    /// camera.
    virtual Orvesta::qvstring GetMAC() const = 0;
    /// The camera's IP address, in the form "192.168.1.10".
    virtual Orvesta::qvstring GetIP() const = 0;
    /// The camera's subnet mask.
    virtual Orvesta::qvstring GetSubnetMask() const = 0;
    /// The camera's default gateway.
    virtual Orvesta::qvstring GetGateway() const = 0;
    /// The MAC address of the network adapter through which the camera was found.
    virtual Orvesta::qvstring GetNICMAC() const = 0;
    /// That adapter's IP address.
    virtual Orvesta::qvstring GetNICIP() const = 0;
    /// That adapter's subnet mask.
    virtual Orvesta::qvstring GetNICSubnetMask() const = 0;
    /// That adapter's default gateway.
    virtual Orvesta::qvstring GetNICGateway() const = 0;
    /// That adapter's description.
    virtual Orvesta::qvstring GetNICDescription() const = 0;
};

/// Device information as a value. Its copies share one record, so a refreshed user-defined name shows in all of them.
class QUOVAR_API CQVDeviceInfo : public IQVDeviceInfo
{
public:
    /// Describes no camera: until another value is assigned, every getter throws QV_STATUS_ERROR.
    CQVDeviceInfo();
    /// For the library's own use.
    explicit CQVDeviceInfo(const QVSmartPtr<IQVDeviceInfoImpl>& record);
    CQVDeviceInfo(const CQVDeviceInfo& other);
    CQVDeviceInfo& operator=(const CQVDeviceInfo& other);
    ~CQVDeviceInfo() override;

    Orvesta::qvstring GetVendorName() const override;
    Orvesta::qvstring GetModelName() const override;
    Orvesta::qvstring GetSN() const override;
    Orvesta::qvstring GetDisplayName() const override;
    Orvesta::qvstring GetDeviceID() const override;
    Orvesta::qvstring GetUserID() const override;
    QV_ACCESS_STATUS GetAccessStatus() const override;
    QV_DEVICE_CLASS_LIST GetDeviceClass() const override;
    Orvesta::qvstring GetMAC() const override;
    Orvesta::qvstring GetIP() const override;
    Orvesta::qvstring GetSubnetMask() const override;
    Orvesta::qvstring GetGateway() const override;
    Orvesta::qvstring GetNICMAC() const override;
    Orvesta::qvstring GetNICIP() const override;
    Orvesta::qvstring GetNICSubnetMask() const override;
    Orvesta::qvstring GetNICGateway() const override;
    Orvesta::qvstring GetNICDescription() const override;

private:
    QVSmartPtr<IQVDeviceInfoImpl> m_record;
};
