// What an application of the library writes again and again, for the tests and benchmarks of the public interface.
#pragma once

#include <quovar/Quovar.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

/// The longest that anything is waited for which is sure to happen.
constexpr uint32_t kPatienceMs = 30000;

/// Keeps the library initialised. Make it after the simulator, and after every handler that it may call.
class CLibrary
{
public:
    CLibrary() { IQVFactory::GetInstance().Init(); }
    ~CLibrary() { IQVFactory::GetInstance().Uninit(); }
    CLibrary(const CLibrary&) = delete;
    CLibrary& operator=(const CLibrary&) = delete;
};

inline Orvesta::TList_vector Discover()
{
    Orvesta::TList_vector list;
    IQVFactory::GetInstance().UpdateDeviceList(1000, list);
    return list;
}

/// A camera of the last discovery with its first stream open.
struct OpenedCamera
{
    explicit OpenedCamera(const std::string& serial, uint32_t accessMode = QV_ACCESS_EXCLUSIVE)
        : device(IQVFactory::GetInstance().OpenDeviceBySN(serial.c_str(), accessMode)),
          features(device->GetRemoteFeatureControl()), stream(device->OpenStream(0))
    {
    }

    /// Starts the host and then the camera.
    void Start()
    {
        stream->StartGrab();
        features->GetCommandFeature("AcquisitionStart")->Execute();
    }

    void Stop()
    {
        features->GetCommandFeature("AcquisitionStop")->Execute();
        stream->StopGrab();
    }

    QVSmartPtr<IQVDevice> device;
    QVSmartPtr<IQVFeatureControl> features;
    QVSmartPtr<IQVStream> stream;
};

/// A handler of all three kinds. It runs an action, if it has one, and counts the call when that is over.
class CHandler : public ICaptureCallbackHandler, public IFeatureCallbackHandler, public IDeviceOfflineCallbackHandler
{
public:
    /// What the handler was given; a member stays empty where its kind of callback has none.
    struct Call
    {
        QVSmartPtr<IImageData>* image;
        std::string featureName;
        void* userParam;
    };

    explicit CHandler(std::function<void(const Call&)> action = {}) : m_action(std::move(action)) {}

    void OnCaptureCallback(QVSmartPtr<IImageData>& image, void* userParam) override { Handle({&image, {}, userParam}); }
    void OnDeviceOfflineCallback(void* userParam) override { Handle({nullptr, {}, userParam}); }
    void OnFeatureCallback(const Orvesta::qvstring& featureName, void* userParam) override
    {
        Handle({nullptr, featureName.c_str(), userParam});
    }

    size_t Calls()
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

    bool WaitForCalls(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_counted.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] { return m_calls >= count; });
    }

private:
    void Handle(const Call& call)
    {
        try
        {
            if (m_action)
                m_action(call);
        }
        catch (...)
        {
            Count();
            throw;
        }
        Count();
    }

    void Count()
    {
        const std::lock_guard lock(m_mutex);
        ++m_calls;
        m_counted.notify_all();
    }

    const std::function<void(const Call&)> m_action;
    std::mutex m_mutex; // guards m_calls
    std::condition_variable m_counted;
    size_t m_calls = 0;
};
