// An application that ends in the middle of its work, in the way that its argument names. It passes by exiting with 0.
#include "tests/robustness/Rig.h"

namespace
{

/// Destroyed after the other globals, and lets the library's threads run on for a while without them.
struct LastGlobal
{
    ~LastGlobal()
    {
        if (frames != nullptr && !frames->WaitForCalls(frames->Calls() + 20))
            std::_Exit(EXIT_FAILURE);
    }

    CHandler* frames = nullptr;
} g_last;

// Made before the library's own objects, and so destroyed after any of them that has a destructor.
Orvesta::TList_vector g_list;
QVSmartPtr<IQVDevice> g_device;
QVSmartPtr<IQVStream> g_stream;
QVSmartPtr<IFloatFeature> g_feature;
QVSmartPtr<IImageData> g_copiedImage;
QVSmartPtr<IImageData> g_shownImage;

/// Never deleted, since a handler must live for as long as it is registered.
CHandler* Register(OpenedCamera camera, const std::function<void()>& afterFrame)
{
    auto* onOther = new CHandler(
        [camera](const CHandler::Call&) mutable { camera.features->GetIntFeature("EventTestValue")->GetValue(); });
    auto* onFrame = new CHandler([camera, afterFrame](const CHandler::Call& call) mutable {
        (*call.image)->ConvertToRGB24(QV_BIT_0_7, 0, false);
        camera.features->GetCommandFeature("TestEventGenerate")->Execute();
        Attempt([&] { camera.features->GetIntFeature("Missing"); });
        afterFrame();
    });
    camera.device->RegisterDeviceOfflineCallback(onOther, nullptr);
    camera.features->RegisterFeatureCallback("EventTestValue", onOther, nullptr);
    camera.stream->RegisterCaptureCallback(onFrame, nullptr);
    camera.Start();
    return onOther;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string way = argc > 1 ? argv[1] : "";
    const sim::CSimulator simulator;
    for (const auto& camera : {sim::kGevMono, sim::kGevColor, sim::kU3vColor, sim::kUsbMono})
    {
        UseSmallFrames(simulator, camera.serial);
        simulator.Poke(camera.serial, "AcquisitionFrameRate", 500);
    }
    IQVFactory::GetInstance().Init();
    IQVFactory::GetInstance().UpdateDeviceList(1000, g_list);

    OpenedCamera waited(sim::kUsbMono.serial);
    waited.Start();
    g_copiedImage = waited.stream->GetImage(kPatienceMs);

    OpenedCamera held(sim::kGevMono.serial);
    g_device = held.device;
    g_stream = held.stream;
    g_feature = held.features->GetFloatFeature("Gain");
    g_last.frames = new CHandler([first = true](const CHandler::Call& call) mutable {
        if (std::exchange(first, false))
            g_shownImage = *call.image;
    });
    held.stream->RegisterCaptureCallback(g_last.frames, nullptr);
    held.Start();

    if (!g_last.frames->WaitForCalls(1) || !Register(OpenedCamera(sim::kGevColor.serial), [] {})->WaitForCalls(3))
        return EXIT_FAILURE;

    if (way == "ExitInHandler")
    {
        Register(OpenedCamera(sim::kU3vColor.serial), [] { std::exit(EXIT_SUCCESS); });
        CHandler().WaitForCalls(1);
    }
    if (way == "Exit")
        std::exit(EXIT_SUCCESS);
    return way == "Return" ? EXIT_SUCCESS : EXIT_FAILURE;
}
