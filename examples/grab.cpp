// Lists the cameras, opens one, grabs frames in both ways and saves a picture.
//
//     grab [serial number]
#include <quovar/Quovar.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>

namespace
{

const uint32_t kTimeoutMs = 2000;

/// Keeps the library initialised. Uninit closes whatever is still open, also when an exception passes.
struct Library
{
    Library() { factory.Init(); }
    ~Library() { factory.Uninit(); }

    IQVFactory& factory = IQVFactory::GetInstance();
};

void PrintFrame(const char* way, IImageData& image)
{
    std::printf("%-9s frame %" PRIu64 ": %" PRIu64 " x %" PRIu64 ", %" PRIu64 " bytes, %s\n", way, image.GetFrameID(),
                image.GetWidth(), image.GetHeight(), image.GetPayloadSize(),
                image.GetStatus() == QV_FRAME_STATUS_SUCCESS ? "complete" : "incomplete");
}

/// Runs on a thread of the library. The image's pixels are valid only until it returns.
class FrameCounter : public ICaptureCallbackHandler
{
public:
    void OnCaptureCallback(QVSmartPtr<IImageData>& image, void*) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_missing == 0)
            return;
        PrintFrame("callback:", *image);
        --m_missing;
        m_changed.notify_one();
    }

    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(kTimeoutMs), [this] { return m_missing == 0; }))
            throw CQuovarException(QV_STATUS_TIMEOUT, "The camera sends no frames");
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_missing = 3;
};

Orvesta::TList_vector ListCameras(IQVFactory& factory)
{
    Orvesta::TList_vector cameras;
    factory.UpdateDeviceList(kTimeoutMs, cameras);

    const char* const row = "%-14s %-14s %-26s %-18s %s\n";
    std::printf(row, "serial number", "vendor", "model", "MAC address", "IP address");
    for (const CQVDeviceInfo& info : cameras)
    {
        std::printf(row, info.GetSN().c_str(), info.GetVendorName().c_str(), info.GetModelName().c_str(),
                    info.GetMAC().c_str(), info.GetIP().c_str());
    }
    return cameras;
}

bool IsColor(IQVDevice& device)
{
    QVSmartPtr<IQVFeatureControl> features = device.GetRemoteFeatureControl();
    return features->IsImplemented("PixelColorFilter") &&
           features->GetEnumFeature("PixelColorFilter")->GetValue() != "None";
}

QVSmartPtr<IQVDevice> OpenColorCamera(IQVFactory& factory, const Orvesta::TList_vector& cameras)
{
    for (const CQVDeviceInfo& info : cameras)
    {
        QVSmartPtr<IQVDevice> device;
        try
        {
            device = factory.OpenDeviceBySN(info.GetSN(), QV_ACCESS_EXCLUSIVE);
        }
        catch (const CQuovarException& error)
        {
            // Another application may be using it, which gives QV_STATUS_INVALID_ACCESS.
            std::printf("skipped %s: status %d: %s\n", info.GetSN().c_str(), error.GetErrorCode(), error.what());
            continue;
        }
        if (IsColor(*device))
            return device;
        device->Close();
    }
    throw CQuovarException(QV_STATUS_NOT_FOUND_DEVICE, "No colour camera was found");
}

// Older cameras name the exposure time ExposureTimeAbs, some count it in whole microseconds, and some have none that
// can be set at present.
void SetExposureTime(IQVFeatureControl& camera, double microseconds)
{
    for (const char* name : {"ExposureTime", "ExposureTimeAbs"})
    {
        if (!camera.IsImplemented(name) || !camera.IsWritable(name))
            continue;
        if (camera.GetFeatureType(name) == QV_FEATURE_TYPE_INTEGER)
            camera.GetIntFeature(name)->SetValue(static_cast<int64_t>(microseconds));
        else
            camera.GetFloatFeature(name)->SetValue(microseconds);
        return;
    }
    std::printf("the camera has no exposure time to set\n");
}

// The library prepares the host for frames; telling the camera to send them is up to the application.
void Start(IQVStream& stream, IQVFeatureControl& camera)
{
    stream.StartGrab();
    camera.GetCommandFeature("AcquisitionStart")->Execute();
}

void Stop(IQVStream& stream, IQVFeatureControl& camera)
{
    camera.GetCommandFeature("AcquisitionStop")->Execute();
    stream.StopGrab();
}

void SavePng(const char* path, IImageData& image, int channels, const void* pixels)
{
    if (!stbi_write_png(path, static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()), channels, pixels,
                        0))
        throw CQuovarException(QV_STATUS_ERROR, Orvesta::qvstring("Can't write ") + path);
    std::printf("saved %s\n", path);
}

void Run(const char* serialNumber)
{
    FrameCounter counter; // Outlives the library, which may call it until the stream is closed.
    const Library library;

    const Orvesta::TList_vector cameras = ListCameras(library.factory);
    QVSmartPtr<IQVDevice> device = serialNumber != nullptr
                                       ? library.factory.OpenDeviceBySN(serialNumber, QV_ACCESS_EXCLUSIVE)
                                       : OpenColorCamera(library.factory, cameras);
    std::printf("\nopened %s\n", device->GetDeviceInfo().GetDisplayName().c_str());

    QVSmartPtr<IQVFeatureControl> camera = device->GetRemoteFeatureControl();
    camera->GetIntFeature("Width")->SetValue(640);
    camera->GetIntFeature("Height")->SetValue(480);
    SetExposureTime(*camera, 10000);

    QVSmartPtr<IQVStream> stream = device->OpenStream(0);
    stream->RegisterCaptureCallback(&counter, nullptr);
    Start(*stream, *camera);
    counter.Wait();
    Stop(*stream, *camera);
    stream->UnregisterCaptureCallback();

    // An image that was waited for is a copy, and stays valid for as long as it is held.
    Start(*stream, *camera);
    QVSmartPtr<IImageData> image = stream->GetImage(kTimeoutMs);
    PrintFrame("waited:", *image);
    Stop(*stream, *camera);

    const bool isColor = IsColor(*device);
    QVSmartPtr<IImageProcessConfig> config = device->CreateImageProcessConfig();
    config->EnableAccelerate(true);
    if (isColor)
        config->EnableConvertFlip(false); // A PNG file starts with the top row.
    SavePng("converted.png", *image, 3, image->ConvertToRGB24(QV_BIT_0_7, QV_CONVERT_BILINEAR, false));
    SavePng("improved.png", *image, isColor ? 3 : 1, image->ImageProcess(config));

    device->Close();
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        Run(argc > 1 ? argv[1] : nullptr);
        return 0;
    }
    catch (const CQuovarException& error)
    {
        std::fprintf(stderr, "grab: status %d: %s\n", error.GetErrorCode(), error.what());
        return 1;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "grab: %s\n", error.what());
        return 1;
    }
}
