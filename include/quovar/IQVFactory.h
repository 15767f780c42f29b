#pragma once

#include "Export.h"
#include "IQVDevice.h"
#include "QVSmartPtr.h"
#include "TList_vector.h"
#include "qvstring.h"

#include <cstdint>

/// What the application may do with a camera that it opens.
enum QV_ACCESS_MODE : uint32_t
{
    QV_ACCESS_READONLY = 2,  ///< Read features; the streams refuse to start.
    QV_ACCESS_CONTROL = 3,   ///< Read, write and stream, while others may read.
    QV_ACCESS_EXCLUSIVE = 4, ///< Read, write and stream, with no access for others.
};

/// The entry to the library: it loads the producers, and lists and opens cameras.
///
/// Every operation may be called from any thread. Init and Uninit apart, it throws QV_STATUS_NOT_INIT_API while the
/// library is not initialised.
class QUOVAR_API IQVFactory
{
protected:
    IQVFactory();
    virtual ~IQVFactory();

public:
    IQVFactory(const IQVFactory&) = delete;
    IQVFactory& operator=(const IQVFactory&) = delete;

    /// The one factory, which lives until the process ends.
    static IQVFactory& GetInstance();

    /// Loads the producers; does nothing when the library is initialised. Throws QV_STATUS_NOT_FOUND_TL when none is
    /// found. Of several threads that call it at once, each returns with the library initialised. One that meets
    /// another thread's Uninit waits for it to end and then initialises again. From a handler of any kind, whose
    /// caller may hold what the Uninit needs, it throws QV_STATUS_INVALID_CALL at once instead of waiting.
    virtual void Init() = 0;
    /// Closes every open device and unloads the producers; does nothing when the library is not initialised. Objects
    /// that the application still holds may be released later, and Init may be called again. Throws
    /// QV_STATUS_INVALID_CALL where IQVDevice::Close does; the library then stays initialised.
    virtual void Uninit() = 0;

    /// Searches for cameras for at most about the given time, for GigE cameras in each adapter's own subnet, and fills
    /// the list. These become the known cameras, which can be opened. The entries are valid for as long as they are
    /// held. A search that fails on one adapter or producer leaves the cameras of the others listed. A camera is listed
    /// only as the producer describes it now: one whose ID, kind or (for GigE) addresses the producer failed to tell,
    /// or whose adapter failed to list its cameras, is left out until a later search reads them; names that a query
    /// fails to tell keep what an earlier search read. Throws QV_STATUS_INVALID_PARAMETER when the list is not empty.
    virtual void UpdateDeviceList(uint32_t timeoutMs, Orvesta::TList_vector& list) = 0;
    /// As UpdateDeviceList, but also finds GigE cameras whose address lies outside the adapter's subnet. This needs the
    /// interface feature DeviceUpdateListMode; on an interface without it, the search is that of UpdateDeviceList.
    virtual void UpdateAllDeviceList(uint32_t timeoutMs, Orvesta::TList_vector& list) = 0;

    /// \name Opening a camera
    /// Each opens the first known camera whose CQVDeviceInfo has exactly that text; accessMode is a QV_ACCESS_MODE.
    /// Each throws QV_STATUS_INVALID_PARAMETER for an empty text or another mode, QV_STATUS_NOT_FOUND_DEVICE (also for
    /// a known camera that has left the producer's list since the search), and QV_STATUS_INVALID_ACCESS when the camera
    /// denies the access or is open already in this process, however it was opened: by any of these texts, by another
    /// spelling of its address, through another adapter, or by its address before a search listed it; so too where the
    /// last search left the open camera out because the producer failed to describe it. Of two threads that open one
    /// camera at once, one gets that. After a failure, and once the device is closed, the camera can be opened again in
    /// every way.
    /// \{
    /// By IP address. One that is not known is tried on every GigE adapter, so this needs no search beforehand.
    /// Throws QV_STATUS_INVALID_PARAMETER for a malformed address.
    virtual QVSmartPtr<IQVDevice> OpenDeviceByIP(const Orvesta::qvstring& strIP, uint32_t accessMode) = 0;
    /// By MAC address, in the form "00-1A-2B-3C-4D-5E".
    virtual QVSmartPtr<IQVDevice> OpenDeviceByMAC(const Orvesta::qvstring& strMAC, uint32_t accessMode) = 0;
    /// By serial number. The producer must report it, through the interface's feature DeviceSerialNumber or the GenTL
    /// device information; a camera whose producer does neither has an empty one, and is not found this way.
    virtual QVSmartPtr<IQVDevice> OpenDeviceBySN(const Orvesta::qvstring& strSN, uint32_t accessMode) = 0;
    /// By user-defined name. The producer must report it, through the interface's feature DeviceUserID or the GenTL
    /// device information; a camera whose producer does neither has an empty one, and is not found this way.
    virtual QVSmartPtr<IQVDevice> OpenDeviceByUserID(const Orvesta::qvstring& strUserID, uint32_t accessMode) = 0;
    /// \}

    /// \name Commands to a GigE camera that need not be known or reachable by IP
    /// Each searches all adapters for the MAC address, in the form "00-1A-2B-3C-4D-5E", and leaves the known cameras as
    /// they are. The other arguments go to the producer unchanged, which defines their meaning. Each needs the
    /// producer's extension function IFIpConfiguration, IFForceIp or IFResetDevice, which are not standard GenTL. Each
    /// throws QV_STATUS_INVALID_PARAMETER for an empty MAC address or another mode, QV_STATUS_NOT_FOUND_DEVICE, and
    /// QV_STATUS_ERROR with "The TL library is not complete" when the producer lacks its function.
    /// \{
    /// Sets how the camera gets its address; the mode is 4, 5, 6 or 7.
    virtual void GigEIpConfiguration(const Orvesta::qvstring& strDeviceMacAddress, uint32_t mode,
                                     const Orvesta::qvstring& ipAddress, const Orvesta::qvstring& subnetMask,
                                     const Orvesta::qvstring& defaultGateway,
                                     const Orvesta::qvstring& producerText) = 0;
    /// Gives the camera an address now.
    virtual void GigEForceIp(const Orvesta::qvstring& strDeviceMacAddress, const Orvesta::qvstring& ipAddress,
                             const Orvesta::qvstring& subnetMask, const Orvesta::qvstring& defaultGateway) = 0;
    /// Resets the camera; the mode is 1 or 2.
    virtual void GigEResetDevice(const Orvesta::qvstring& strDeviceMacAddress, uint32_t mode) = 0;
    /// \}
};
