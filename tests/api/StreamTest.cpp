// Streams and their frames.
#include "tests/api/Fixture.h"

#include <array>

using namespace testing;

namespace
{

class Stream : public Api
{
protected:
    // Compares the metadata first, then every payload byte with what the simulator renders for the
    // same format and frame number. A frame with the right header but another frame's pixels
    // therefore fails. The format is looked up at the time of the check, so the camera must still
    // have the settings it had at the capture.
    void ExpectFrame(IImageData& image, uint64_t frameId, const char* serial = kMono)
    {
        const sim::FrameFormat format = simulator.FormatOf(serial);
        EXPECT_THAT(std::tuple(image.GetStatus(), image.GetFrameID(), image.GetWidth(), image.GetHeight(),
                               image.GetPixelFormat()),
                    FieldsAre(QV_FRAME_STATUS_SUCCESS, frameId, format.width, format.height, format.pixelFormat));
        EXPECT_TRUE(BytesAt(image.GetBuffer(), image.GetPayloadSize()) == sim::RenderFrame(format, frameId));
    }

    // Needs a started stream without a registered handler. GetImage hands out the oldest waiting
    // frame, so the result is the frame triggered here only if no earlier one is still queued.
    QVSmartPtr<IImageData> Snap(OpenedCamera& camera, const char* serial = kMono)
    {
        Trigger(serial);
        return camera.stream->GetImage(kPatienceMs);
    }
};

TEST_F(Stream, EachStreamOfACameraOpensOnce)
{
    simulator.EditCamera(kMono, [](sim::Camera& camera) { camera.streamCount = 0; });
    auto without = OpenDevice();
    auto device = OpenDevice(kTwoStreams);
    EXPECT_EQ(device->GetStreamCount(), 2u);
    // The lambda keeps no handle to the stream it opens, yet the later OpenStream(1) is refused
    // with -8. Letting go of a handle does not close the stream. Index 2 is the first one out of
    // range for two streams.
    const auto idOf = [&](uint32_t index) {
        return device->OpenStream(index)->GetFeatureControl()->GetStringFeature("StreamID")->GetValue();
    };
    EXPECT_NE(idOf(0), idOf(1));
    ExpectRefusals({{[&] { device->OpenStream(1); }, -8, "The DataStream has already been opened"},
                    {[&] { device->OpenStream(2); }, -11, "StreamID is out of the range"},
                    {[&] { without->OpenStream(0); }, -1, "Stream number should not be zero"},
                    {[&] { without->ExportConfigFile("x"); }, -1, "Stream number should not be zero"}});
}

TEST_F(Stream, WaitingGivesCopiesAndReturnsTheBufferAtOnce)
{
    for (const char* serial : {kMono, kTwoStreams, sim::kUsbMono.serial})
    {
        SCOPED_TRACE(serial);
        OpenedCamera camera = OpenTriggered(serial);
        // With a single buffer, the second frame can arrive only if the first GetImage has already
        // given the buffer back, although `first` is still held.
        camera.stream->SetAcqusitionBufferNumber(1);
        camera.Start();
        EXPECT_THAT(simulator.OpenItems(sim::Kind::Buffer), SizeIs(1));
        // Nothing has been triggered yet, so the wait of 1 ms runs out and reports -14.
        EXPECT_THAT([&] { camera.stream->GetImage(1); }, FailsWithStatus(-14));

        auto first = Snap(camera, serial);
        auto second = Snap(camera, serial);
        // The device is closed before the images are checked, which proves that they own their
        // pixels and do not point into the acquisition buffer.
        camera.device->Close();
        ExpectFrame(*first, 1, serial);
        ExpectFrame(*second, 2, serial);
        EXPECT_GT(second->GetTimeStamp(), first->GetTimeStamp());
    }
}

TEST_F(Stream, HandlerSeesEachFrameInTheAcquisitionBufferEvenAfterItThrew)
{
    OpenedCamera camera = OpenTriggered();
    uint64_t frameId = 0;
    CHandler& replaced = Handler();
    // frameId is both the user parameter and the counter: it is raised before the comparison, so
    // the first call expects frame 1. The handler clears the image pointer and throws on each
    // call, and neither may keep the next frame from arriving.
    CHandler& handler = Handler([&](const CHandler::Call& call) {
        EXPECT_EQ(call.userParam, &frameId);
        ExpectFrame(**call.image, ++frameId);
        // The image's address must be that of a buffer the producer still has open, so a handler
        // is given the frame without a copy.
        EXPECT_THAT(simulator.OpenItems(sim::Kind::Buffer),
                    Contains(Field(&sim::OpenItem::memory, (*call.image)->GetBuffer())));
        *call.image = QVSmartPtr<IImageData>();
        throw frameId;
    });
    camera.stream->RegisterCaptureCallback(&replaced, nullptr);
    // The second registration takes the place of the first, so `replaced` must end with zero
    // calls.
    camera.stream->RegisterCaptureCallback(&handler, &frameId);
    camera.Start();
    for (size_t frames = 1; frames <= 3; ++frames)
    {
        Trigger();
        EXPECT_TRUE(handler.WaitForCalls(frames));
    }
    camera.Stop();
    EXPECT_EQ(frameId, 3u);
    EXPECT_EQ(replaced.Calls(), 0u);

    // GetImage is refused while a handler is registered. After unregistering, the same stream must
    // serve Snap again.
    camera.stream->UnregisterCaptureCallback();
    camera.Start();
    EXPECT_NO_THROW(Snap(camera));
}

TEST_F(Stream, GrabbingLocksTheGeometryAndLeavesTheCameraToTheApplication)
{
    OpenedCamera camera = Open();
    auto width = camera.features->GetIntFeature("Width");
    // Stopping an idle stream and starting a running one must both pass without an error.
    camera.stream->StopGrab();
    camera.stream->StartGrab();
    camera.stream->StartGrab();
    // StartGrab prepares only the host side: the camera is not acquiring yet, but its width is
    // already locked and a write fails with -8.
    EXPECT_EQ(simulator.Peek(kMono, "AcquisitionStatus"), 0);
    EXPECT_THAT([&] { width->SetValue(64); }, FailsWithStatus(-8));

    camera.Start();
    // StopGrab frees the buffers and unlocks the width but leaves the camera acquiring. Stopping
    // the camera is up to the application.
    camera.stream->StopGrab();
    EXPECT_EQ(simulator.Peek(kMono, "AcquisitionStatus"), 1);
    EXPECT_THAT(simulator.OpenItems(sim::Kind::Buffer), IsEmpty());
    width->SetValue(64);

    // The parameters are locked before the producer's start is called, so a failing start has to
    // undo the lock. Otherwise the width would stay blocked with no grab running.
    simulator.FailNext(sim::Function::DSStartAcquisition);
    EXPECT_THAT([&] { camera.stream->StartGrab(); }, FailsWithStatus(GenTL::GC_ERR_IO));
    EXPECT_EQ(simulator.Peek(kMono, "TLParamsLocked"), 0);

    camera.Start();
    // The width set above takes effect: 64 x 480 at one byte per pixel gives 30720 bytes.
    EXPECT_EQ(camera.stream->GetImage(kPatienceMs)->GetPayloadSize(), 64u * 480);
    // Unlike StopGrab, closing the stream also ends the camera's acquisition, besides releasing
    // the lock.
    camera.stream->Close();
    EXPECT_EQ(simulator.Peek(kMono, "AcquisitionStatus"), 0);
    EXPECT_EQ(simulator.Peek(kMono, "TLParamsLocked"), 0);
}

TEST_F(Stream, CameraIsLockedBeforeTheStartReadsItAndUnlockedBeforeTheHostStops)
{
    // With chunks on, the start reads the geometry as well as the payload size.
    simulator.Poke(kMono, "ChunkModeActive");
    OpenedCamera camera = Open();
    const uint32_t lock = sim::FindRegister(sim::Kind::RemotePort, "TLParamsLocked").address;
    // Reduces each recorded call to its function and whether it touched the lock register. The
    // value written is not kept, which is why the register is peeked after the start and after the
    // stop to tell locking from unlocking.
    const auto functions = [&] {
        std::vector<std::pair<sim::Function, bool>> seen;
        for (const sim::Call& call : simulator.Calls())
            seen.emplace_back(call.function, call.kind == sim::Kind::RemotePort && call.address == lock);
        return seen;
    };
    const auto lockWrite = std::pair(sim::Function::GCWritePort, true);

    simulator.StartRecording();
    camera.stream->StartGrab();
    const auto start = functions();
    // An assertion rather than an expectation, because front() on an empty list would be
    // undefined.
    ASSERT_THAT(start, Contains(Key(sim::Function::DSStartAcquisition)));
    EXPECT_EQ(start.front(), lockWrite);
    EXPECT_THAT(start, Contains(Key(sim::Function::GCReadPort)));
    EXPECT_EQ(simulator.Peek(kMono, "TLParamsLocked"), 1);

    simulator.StartRecording();
    camera.stream->StopGrab();
    const auto stop = functions();
    ASSERT_THAT(stop, Contains(Key(sim::Function::DSStopAcquisition)));
    // With the lock write as the very first call, the unlock is known to come before
    // DSStopAcquisition.
    EXPECT_EQ(stop.front(), lockWrite);
    EXPECT_EQ(simulator.Peek(kMono, "TLParamsLocked"), 0);
}

TEST_F(Stream, CameraNeedsNeitherAParameterLockNorAChunkMode)
{
    std::string description = simulator.Description(sim::Transport::Gev, sim::Kind::RemotePort);
    for (const std::string name : {"TLParamsLocked", "ChunkModeActive"})
    {
        // The first letter is dropped so that the new name no longer contains the old one:
        // "TLParamsLocked" becomes "OwnLParamsLocked". Merely putting a prefix in front would keep
        // this loop running forever.
        while (description.find(name) != std::string::npos)
            description = Replaced(description, name, "Own" + name.substr(1));
    }
    simulator.EditCamera(kMono, [&](sim::Camera& camera) { camera.remotePort.description = description; });

    OpenedCamera camera = OpenTriggered();
    camera.Start();
    ExpectFrame(*Snap(camera), 1);
    EXPECT_NO_THROW(camera.Stop());
}

TEST_F(Stream, CallsOutOfTurnAreRefused)
{
    OpenedCamera camera = Open();
    IQVStream& stream = *camera.stream;
    CHandler& handler = Handler();
    // Unregistering with no handler registered is accepted as long as the stream is not grabbing.
    stream.UnregisterCaptureCallback();
    stream.RegisterCaptureCallback(&handler, nullptr);
    stream.StartGrab();
    // The stream is grabbing with a handler, so a call can be wrong in two ways at once. A null
    // handler or a buffer count of 0 still gives -5, so arguments are checked before the state;
    // valid arguments give -7.
    ExpectRefusals({
        {[&] { stream.RegisterCaptureCallback(nullptr, nullptr); }, -5, "NULL pointer dereferenced"},
        {[&] { stream.RegisterCaptureCallback(&handler, nullptr); }, -7,
         "Can't register capture callback after start capture"},
        {[&] { stream.UnregisterCaptureCallback(); }, -7, "Can't unregister capture callback after start capture"},
        {[&] { stream.GetImage(0); }, -7, "Can't call GetImage after register capture callback"},
        {[&] { stream.SetAcqusitionBufferNumber(0); }, -5, "The input parameter Invalid"},
        {[&] { stream.SetAcqusitionBufferNumber(2); }, -7, "Can't set acqusition buffer number  when acqusition"},
    });
}

TEST_F(Stream, FlushDropsTheFramesThatWait)
{
    OpenedCamera camera = OpenTriggered();
    camera.Start();
    Trigger();
    Trigger();
    EXPECT_EQ(camera.stream->GetImage(kPatienceMs)->GetFrameID(), 1u);
    // Frame 1 has been fetched and frame 2 is waiting. The flush discards 2, and the next trigger
    // delivers 3.
    camera.stream->FlushQueue();
    EXPECT_EQ(Snap(camera)->GetFrameID(), 3u);
}

TEST_F(Stream, ImageSaysWhatTheProducerDidNotDeliver)
{
    OpenedCamera camera = OpenTriggered();
    camera.Start();
    simulator.SpoilFrames(kMono);
    // A spoiled frame is still handed out and tells of the damage through its status; GetImage
    // does not throw.
    EXPECT_EQ(Snap(camera)->GetStatus(), QV_FRAME_STATUS_INCOMPLETE);

    // Details the producer cannot supply turn into marker values, UINT64_MAX or the undefined
    // format, and not into an exception.
    for (const auto hidden : {GenTL::BUFFER_INFO_WIDTH, GenTL::BUFFER_INFO_HEIGHT, GenTL::BUFFER_INFO_PIXELFORMAT})
        simulator.HideBufferInfo(hidden);
    auto image = Snap(camera);
    EXPECT_THAT(std::tuple(image->GetWidth(), image->GetHeight(), image->GetPixelFormat()),
                FieldsAre(UINT64_MAX, UINT64_MAX, QV_PIXEL_FORMAT_UNDEFINED));

    // In chunk mode the geometry is the camera's at the start.
    camera.Stop();
    // The buffer details are still hidden here, so a correct size can only come from the camera
    // itself.
    camera.features->GetBoolFeature("ChunkModeActive")->SetValue(true);
    camera.Start();
    image = Snap(camera);
    // The image's own number is passed in, so this checks status, geometry and pixels but not the
    // count after the restart.
    ExpectFrame(*image, image->GetFrameID());
}

TEST_F(Stream, ColourFrameIsConvertedAndImprovedWithTheCamerasConfiguration)
{
    OpenedCamera camera = OpenTriggered(kColor);
    camera.features->GetEnumFeature("PixelFormat")->SetValue("BayerGB12");
    camera.Start();
    auto image = Snap(camera, kColor);
    auto config = camera.device->CreateImageProcessConfig();
    config->SetValidBit(QV_BIT_4_11);
    config->EnableConvertFlip(false);

    const sim::FrameFormat format = simulator.FormatOf(kColor);
    const auto converted = BytesAt(image->ConvertToRGB24(QV_BIT_4_11, QV_CONVERT_BILINEAR, false), 640 * 480 * 3);
    const auto improved = BytesAt(image->ImageProcess(config), converted.size());
    // Takes eight samples, x = 40, 120 and so on up to 600, in row 240.
    for (uint32_t x = 40; x < format.width; x += 80)
    {
        const sim::Rgb bar = sim::TrueColor(format, x, 240);
        // Three bytes per pixel, row by row: x = 40 gives (240 * 640 + 40) * 3 = 460920.
        const size_t at = (size_t{240} * 640 + x) * 3;
        EXPECT_THAT(BytesAt(&converted[at], 3), ElementsAre(bar.r, bar.g, bar.b)) << x;
        // The improvement steps shift the exact values, so each channel is only checked for lying
        // on the right side of 127.
        EXPECT_THAT((std::array{improved[at] > 127, improved[at + 1] > 127, improved[at + 2] > 127}),
                    ElementsAre(bar.r > 127, bar.g > 127, bar.b > 127))
            << x;
    }

    // The camera's colour matrix is part of the configuration.
    config->EnableColorCorrection(false);
    // The same configuration object is used again, so a switch changed after its first use must
    // show in the next result.
    EXPECT_FALSE(BytesAt(image->ImageProcess(config), improved.size()) == improved);
}

TEST_F(Stream, ConfigurationKnowsAMonoCameraAndNeedsReadableFeatures)
{
    auto mono = OpenDevice();
    EXPECT_THAT([&] { mono->CreateImageProcessConfig()->IsDenoise(); }, FailsWithStatus(-12, "CamMono"));
    mono->Close();

    for (const std::string name : {"ColorCorrectionParam", "PixelColorFilter"})
    {
        const std::string start = "Name=\"" + name + "\">";
        // Ties the feature's availability to ReverseXReg. While that register reads 0 the feature
        // is unavailable and cannot be read, and the refusal must name it. The edit comes before
        // OpenDevice so that the device is opened with the changed description.
        EditDescription(sim::Kind::RemotePort, start, start + "<pIsAvailable>ReverseXReg</pIsAvailable>", kColor);
        auto device = OpenDevice(kColor);
        ExpectRefusals({{[&] { device->CreateImageProcessConfig(); }, -1, name + " does not support read"}});
        device->Close();
    }
}

} // namespace
