#pragma once

#include "src/Boundary.h"
#include "src/QVDeviceInfoImpl.h"
#include "src/QVStream.h"

#include <quovar/IQVDevice.h>

#include <map>

class CQVDevice final : public IQVDevice
{
public:
    /// Around the record's internal device, which is open already.
    explicit CQVDevice(const QVSmartPtr<IQVDeviceInfoImpl>& record);

    CQVDeviceInfo& GetDeviceInfo() override;
    uint32_t GetStreamCount() override;
    QVSmartPtr<IQVStream> OpenStream(uint32_t index) override;
    QVSmartPtr<IQVFeatureControl> GetFeatureControl() override;
    QVSmartPtr<IQVFeatureControl> GetRemoteFeatureControl() override;
    void FlushEvent() override;
    uint32_t GetEventNumInQueue() override;
    void* RegisterDeviceOfflineCallback(IDeviceOfflineCallbackHandler* handler, void* userParam) override;
    void UnregisterDeviceOfflineCallback(void* handle) override;
    void ExportConfigFile(const Orvesta::qvstring& path) override;
    void ImportConfigFile(const Orvesta::qvstring& path) override;
    void Close() override;
    QVSmartPtr<IImageProcessConfig> CreateImageProcessConfig() override;
    void ExportConfigFileW(const wchar_t* pFilePath) override;
    void ImportConfigFileW(const wchar_t* pFilePath) override;

    // For the factory, which closes a device in two steps.
    void __CloseAllStream();
    IDevice& GetInternalDevice() const { return *pDevice; }

    /// The device's information as it stands, without asking the camera.
    const CQVDeviceInfo& GetKnownDeviceInfo() const { return objDeviceInfo; }
    const QVSmartPtr<IQVDeviceInfoImpl>& GetKnownRecord() const { return objRecord; }

private:
    /// Refuses a caller that runs on one of the threads that a close of the device waits for.
    void CheckNotOnItsThreads(const SourcePlace& place) const;
    /// The object has a state of its own, since the next opening of the camera uses the same internal device.
    enum class State
    {
        Open,
        Closing,
        Closed,
    };
    struct ConfigFileRefusals;

    template <class Body>
    decltype(auto) __WhileOpen(const SourcePlace& place, Body body)
    {
        return Guarded([&]() -> decltype(auto) {
            __CheckIsOpen(place);
            return RefusedIfClosedMeanwhile(body, [&] { __CheckIsOpen(place); });
        });
    }

    void __CheckIsOpen(const SourcePlace& place) const;
    void __CheckCanClose(const SourcePlace& place) const;
    void __CheckNotInCaptureCallback(const SourcePlace& place) const;
    void __CheckOfflineCallbackCall(const SourcePlace& place, const void* pointer, const char* refusal) const;
    void __CloseDevice();
    std::map<uint32_t, QVSmartPtr<CQVStream>> __GetStreams();

    void __CheckStreamsAreIdle(const ConfigFileRefusals& refusals, const SourcePlace& place) const;
    void __ExportConfigFile(const std::wstring& path, const SourcePlace& place) const;
    void __ImportConfigFile(const std::wstring& path, const SourcePlace& place) const;

    QVSmartPtr<IQVDeviceInfoImpl> objRecord;
    CQVDeviceInfo objDeviceInfo;
    const boost::shared_ptr<IDevice> pDevice;
    QVSmartPtr<CQVFeatureControl> objRemoteFeatureControl;
    QVSmartPtr<CQVFeatureControl> objLocalFeatureControl;
    CSynchronized<QVSmartPtr<IImageProcessConfig>> objLastProcessConfig;

    os::CCriticalSection csClose; // lets one thread close the device while the others wait for it
    std::atomic<State> nState{State::Open};

    os::CCriticalSection csStream; // guards mapStream and orders the opening of streams; never held across a close
    std::map<uint32_t, QVSmartPtr<CQVStream>> mapStream;
};
