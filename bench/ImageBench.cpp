// Conversion and improvement of a 5-megapixel frame on one thread, against OpenCV doing the same work.
#include "bench/Figures.h"
#include "src/ImageData.h"
#include "src/ImageProcessConfig.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <functional>
#include <string>

namespace
{

constexpr int kWidth = 2448;
constexpr int kHeight = 2048;
constexpr int64_t kMildCorrection = 0x0000'F0FC'F8F8'FCF0;

cv::Mat Noise(int height, int width, int type, int levels)
{
    cv::Mat noise(height, width, type);
    cv::randu(noise, 0, levels);
    return noise;
}

cv::Mat MakeFrame(uint32_t format)
{
    return format == QV_PIXEL_FORMAT_Mono12 ? Noise(kHeight, kWidth, CV_16UC1, 4096)
                                            : Noise(kHeight, kWidth, CV_8UC1, 256);
}

/// The first run allocates the result and is not timed.
void Repeat(benchmark::State& state, const std::function<void()>& work)
{
    work();
    for ([[maybe_unused]] auto iteration : state)
        work();
}

using Work = std::function<void(CImageData&)>;

/// As in a capture callback, each iteration gives the image a new frame.
void TimeQuovar(benchmark::State& state, uint32_t format, const Work& work)
{
    const cv::Mat frame = MakeFrame(format);
    const FRAME_DESCRIPTION description{0, 1, kWidth, kHeight, frame.total() * frame.elemSize(), format, 0};
    CImageData image(IMAGE_BUFFER_REFERENCE);
    Repeat(state, [&] {
        image.Adopt(description, frame.data);
        work(image);
    });
}

struct OpenCvImages
{
    cv::Mat frame;
    cv::Mat lut = Noise(1, 256, CV_8UC1, 256);
    cv::Mat result{};
};

using OpenCvWork = void (*)(OpenCvImages&);

void TimeOpenCv(benchmark::State& state, uint32_t format, OpenCvWork work)
{
    cv::setNumThreads(0);
    OpenCvImages images{MakeFrame(format)};
    Repeat(state, [&] { work(images); });
}

Work Process(bool isColor, bool accelerate, bool everything)
{
    return [=, config = QVSmartPtr<IImageProcessConfig>()](CImageData& image) mutable {
        if (config.IsNull())
        {
            config = QVSmartPtr<IImageProcessConfig>(new CImageProcessConfig(isColor, kMildCorrection));
            config->EnableAccelerate(accelerate);
            if (everything)
            {
                config->EnableProcessSwitch1(true);
                config->EnableProcessSwitch2(true);
                config->EnableDenoise(true);
                config->SetConvertType(QV_CONVERT_EDGE_DIRECTED);
            }
        }
        image.ImageProcess(config);
    };
}

// OpenCV names a mosaic after the second and third pixels of its second row.
void Demosaic(OpenCvImages& images)
{
    cv::cvtColor(images.frame, images.result, cv::COLOR_BayerBG2RGB);
}

void Narrow(OpenCvImages& images)
{
    images.frame.convertTo(images.result, CV_8U, 1.0 / 16);
}

void LookUp(OpenCvImages& images)
{
    cv::LUT(images.frame, images.lut, images.result);
}

void ImproveColor(OpenCvImages& images)
{
    const cv::Matx33f matrix(1.3F, -0.2F, -0.1F, -0.1F, 1.2F, -0.1F, -0.1F, -0.2F, 1.3F);
    Demosaic(images);
    cv::transform(images.result, images.result, matrix);
    cv::LUT(images.result, images.lut, images.result);
}

bool RegisterAll()
{
    const auto openCv = [](const char* name, uint32_t format, OpenCvWork work) {
        const std::string fullName = std::string("OpenCV/") + name;
        benchmark::RegisterBenchmark(fullName.c_str(), TimeOpenCv, format, work)->Unit(benchmark::kMillisecond);
    };
    openCv("cvtColor", QV_PIXEL_FORMAT_BayerRG8, Demosaic);
    openCv("convertTo", QV_PIXEL_FORMAT_Mono12, Narrow);
    openCv("LUT", QV_PIXEL_FORMAT_Mono8, LookUp);
    openCv("cvtColor+transform+LUT", QV_PIXEL_FORMAT_BayerRG8, ImproveColor);

    const auto toRgb = [](uint32_t type) {
        return [type](CImageData& image) { image.ConvertToRGB24(QV_BIT_0_7, type, false); };
    };
    const struct
    {
        std::string name;
        uint32_t format;
        Work work;
        std::string reference;
        std::optional<double> atMost{};
    } lines[] = {
        {"ConvertToRGB24, bilinear", QV_PIXEL_FORMAT_BayerRG8, toRgb(QV_CONVERT_BILINEAR), "cvtColor", 0.4},
        {"ConvertToRGB24, edge-directed", QV_PIXEL_FORMAT_BayerRG8, toRgb(QV_CONVERT_EDGE_DIRECTED), "cvtColor"},
        {"ConvertToRaw8, Mono12", QV_PIXEL_FORMAT_Mono12, [](CImageData& image) { image.ConvertToRaw8(QV_BIT_4_11); },
         "convertTo", 1.0},
        {"ImageProcess, mono", QV_PIXEL_FORMAT_Mono8, Process(false, true, false), "LUT", 0.6},
        {"ImageProcess, mono, not accelerated", QV_PIXEL_FORMAT_Mono8, Process(false, false, false), "LUT"},
        {"ImageProcess, colour", QV_PIXEL_FORMAT_BayerRG8, Process(true, true, false), "cvtColor+transform+LUT", 0.5},
        {"ImageProcess, colour, not accelerated", QV_PIXEL_FORMAT_BayerRG8, Process(true, false, false),
         "cvtColor+transform+LUT"},
        {"ImageProcess, colour, everything on", QV_PIXEL_FORMAT_BayerRG8, Process(true, true, true),
         "cvtColor+transform+LUT"},
    };
    for (const auto& line : lines)
    {
        const std::string name = "Image/" + line.name;
        benchmark::RegisterBenchmark(name.c_str(), TimeQuovar, line.format, line.work)->Unit(benchmark::kMillisecond);
        AddFigure({line.name + " / OpenCV's " + line.reference, name, "OpenCV/" + line.reference, line.atMost});
    }
    return true;
}

[[maybe_unused]] const bool kRegistered = RegisterAll();

} // namespace
