// Conversion and improvement of a 5-megapixel frame on one thread, against OpenCV doing the same work.
#include "bench/Figures.h"
#include "src/ImageData.h"
#include "src/ImageProcessConfig.h"

#include <benchmark/benchmark.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// 2448 by 2048 gives 5,013,504 pixels, hence 15,040,512 bytes of RGB. That size is a multiple of
// 16, which the streaming loop in WriteRgbAlone relies on.
constexpr int kWidth = 2448;
constexpr int kHeight = 2048;
constexpr int64_t kMildCorrection = 0x0000'F0FC'F8F8'FCF0;

// The upper bound of randu is exclusive, so 256 levels give values from 0 to 255 and 4096 give 0
// to 4095.
cv::Mat Noise(int height, int width, int type, int levels)
{
    cv::Mat noise(height, width, type);
    cv::randu(noise, 0, levels);
    return noise;
}

// Mono12 is held in 16 bits per pixel; any other format gets one byte per pixel, so a further wide
// format needs its own case here.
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

/// Our side of a comparison. As in a capture callback, each call gives the image a new frame.
class COurs
{
public:
    // Copying the cv::Mat shares its pixels and keeps them alive, so the caller may pass a
    // temporary. The description's length follows from the element size: 5,013,504 bytes for an
    // 8-bit frame and 10,027,008 for Mono12.
    COurs(const cv::Mat& frame, uint32_t format, Work work)
        : m_frame(frame), m_description{0, 1, kWidth, kHeight, frame.total() * frame.elemSize(), format, 0},
          m_work(std::move(work))
    {
    }

    void operator()()
    {
        // Adopting the frame is part of the timed call, so its cost counts on our side.
        m_image.Adopt(m_description, m_frame.data);
        m_work(m_image);
    }

private:
    const cv::Mat m_frame;
    const FRAME_DESCRIPTION m_description;
    const Work m_work;
    CImageData m_image{IMAGE_BUFFER_REFERENCE};
};

// These live as long as the benchmark. OpenCV allocates an output only when its size or type
// changes, so after the first call the result's memory is reused. The table has one entry for each
// 8-bit value.
struct OpenCvImages
{
    cv::Mat frame;
    cv::Mat lut = Noise(1, 256, CV_8UC1, 256);
    cv::Mat result{};
};

using OpenCvWork = void (*)(OpenCvImages&);

/// OpenCV's side of a comparison.
class COpenCv
{
public:
    // Zero makes OpenCV run its functions without worker threads. The setting holds for the whole
    // process, not just for this object.
    COpenCv(const cv::Mat& frame, OpenCvWork work) : m_images{frame}, m_work(work) { cv::setNumThreads(0); }

    void operator()() { m_work(m_images); }

private:
    OpenCvImages m_images;
    const OpenCvWork m_work;
};

void BackToBack(benchmark::State& state, uint32_t format, const Work& work)
{
    // Repeat gets a std::ref because a std::function would otherwise hold a copy; this way the
    // object whose image was warmed up is also the one that is timed.
    COurs ours(MakeFrame(format), format, work);
    Repeat(state, std::ref(ours));
}

void OpenCvBackToBack(benchmark::State& state, uint32_t format, OpenCvWork work)
{
    COpenCv theirs(MakeFrame(format), work);
    Repeat(state, std::ref(theirs));
}

// Takes a copy because nth_element reorders it. The values must not be empty; of an even number,
// the upper of the middle two is returned.
double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

template <class Call>
double Seconds(Call& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Each iteration times one call of ours and then one of OpenCV's on the same frame, so that each finds the caches as
/// the other left them, as a frame does in an application that does other work between frames.
void InTurns(benchmark::State& state, uint32_t format, const Work& work, OpenCvWork openCvWork)
{
    // Both sides share the pixels of this one frame, so neither gets easier data than the other.
    const cv::Mat frame = MakeFrame(format);
    COurs ours(frame, format, work);
    COpenCv theirs(frame, openCvWork);
    // These untimed calls let both sides allocate their results and create what they keep, as
    // Repeat does with its first run.
    ours();
    theirs();
    std::vector<double> ratios;
    std::vector<double> ourSeconds;
    std::vector<double> theirSeconds;
    for ([[maybe_unused]] auto pair : state)
    {
        ourSeconds.push_back(Seconds(ours));
        theirSeconds.push_back(Seconds(theirs));
        // Each ratio is formed within its pair: 4 ms of ours against 10 ms of theirs gives 0.4.
        // Load that slows both calls of a pair largely cancels out, which it would not in a ratio
        // of two separate medians.
        ratios.push_back(ourSeconds.back() / theirSeconds.back());
    }
    ReportRatios(state, std::move(ratios));
    state.counters["ourMs"] = 1e3 * Median(std::move(ourSeconds));
    state.counters["theirMs"] = 1e3 * Median(std::move(theirSeconds));
}

// The configuration is created in the first call, which the benchmarks leave untimed, and is then
// kept in the mutable lambda. Only the copies of the Work inside COurs are called, so each
// benchmark run sets up its own configuration.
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
    // An RG mosaic has R G in its first row and G B G B in its second, whose second and third
    // pixels are B G; hence the BG in the name.
    cv::cvtColor(images.frame, images.result, cv::COLOR_BayerBG2RGB);
}

void Narrow(OpenCvImages& images)
{
    // Dividing by 16 brings 12 bits down to 8. convertTo rounds and saturates, so 4095 becomes
    // 255.94 and ends as 255.
    images.frame.convertTo(images.result, CV_8U, 1.0 / 16);
}

void LookUp(OpenCvImages& images)
{
    cv::LUT(images.frame, images.lut, images.result);
}

void ImproveColor(OpenCvImages& images)
{
    // Each row adds up to 1, so a grey pixel stays grey: 100, 100, 100 comes out unchanged. The
    // later steps work in place on an image of the same size and type, so they need no new result.
    const cv::Matx33f matrix(1.3F, -0.2F, -0.1F, -0.1F, 1.2F, -0.1F, -0.1F, -0.2F, 1.3F);
    Demosaic(images);
    cv::transform(images.result, images.result, matrix);
    cv::LUT(images.result, images.lut, images.result);
}

/// The floor of a conversion to RGB: writing the image alone, through the caches as memset does or, where the processor
/// has them, with stores that pass the caches by.
Work WriteRgbAlone(bool pastTheCaches)
{
    return [pastTheCaches, rgb = std::vector<uint8_t>()](CImageData&) mutable {
        const size_t size = 3 * kWidth * kHeight;
        constexpr size_t kLine = 64;
        // Only the first, untimed call allocates; later calls find the size unchanged. The extra
        // line leaves room to move the start.
        rgb.resize(size + kLine);
        // Moves the start up to a multiple of 64, since streaming stores need an address aligned
        // to 16 bytes. A remainder of 16 skips 48 bytes; with a remainder of 0 the outer modulo
        // turns 64 into 0.
        uint8_t* const start = rgb.data() + (kLine - reinterpret_cast<uintptr_t>(rgb.data()) % kLine) % kLine;
        if (!pastTheCaches)
            std::memset(start, 0x55, size);
#ifdef __SSE2__
        else
        {
            // The size divides evenly into 940,032 stores of 16 bytes, so there is no tail to
            // write.
            for (size_t at = 0; at < size; at += sizeof(__m128i))
                _mm_stream_si128(reinterpret_cast<__m128i*>(start + at), _mm_set1_epi8(0x55));
            // Streaming stores are weakly ordered and may linger in write-combining buffers; the
            // fence makes them part of this call's work.
            _mm_sfence();
        }
#endif
        // Tells the compiler that the memory may be read, so that it does not drop stores nobody
        // uses.
        benchmark::ClobberMemory();
    };
}

// With 41 sorted ratios the quartiles and the median fall exactly on the elements 10, 20 and 30.
constexpr int kPairs = 41;

bool RegisterAll()
{
    const struct
    {
        const char* name;
        uint32_t format;
        OpenCvWork work;
    } openCvLines[] = {
        {"cvtColor", QV_PIXEL_FORMAT_BayerRG8, Demosaic},
        {"convertTo", QV_PIXEL_FORMAT_Mono12, Narrow},
        {"LUT", QV_PIXEL_FORMAT_Mono8, LookUp},
        {"cvtColor+transform+LUT", QV_PIXEL_FORMAT_BayerRG8, ImproveColor},
    };
    // Finds OpenCV's function by the name that a line below gives as its reference. A name missing
    // from the table above makes at() throw while the program is still starting.
    std::map<std::string, OpenCvWork> openCvWork;
    for (const auto& line : openCvLines)
    {
        openCvWork[line.name] = line.work;
        const std::string name = std::string("OpenCV/") + line.name;
        benchmark::RegisterBenchmark(name.c_str(), OpenCvBackToBack, line.format, line.work)
            ->Unit(benchmark::kMillisecond);
    }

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
        {"Writing an RGB image alone", QV_PIXEL_FORMAT_BayerRG8, WriteRgbAlone(false), "cvtColor"},
#ifdef __SSE2__
        {"Writing an RGB image alone, past the caches", QV_PIXEL_FORMAT_BayerRG8, WriteRgbAlone(true), "cvtColor"},
#endif
        {"ConvertToRGB24, edge-directed", QV_PIXEL_FORMAT_BayerRG8, toRgb(QV_CONVERT_EDGE_DIRECTED), "cvtColor"},
        {"ConvertToRaw8, Mono12", QV_PIXEL_FORMAT_Mono12, [](CImageData& image) { image.ConvertToRaw8(QV_BIT_4_11); },
         "convertTo", 1.0},
        {"ImageProcess, mono", QV_PIXEL_FORMAT_Mono8, Process(false, true, false), "LUT", 0.6},
        {"ImageProcess, mono, not accelerated", QV_PIXEL_FORMAT_Mono8, Process(false, false, false), "LUT"},
        {"ImageProcess, colour", QV_PIXEL_FORMAT_BayerRG8, Process(true, true, false), "cvtColor+transform+LUT", 0.5},
        {"Writing an RGB image alone", QV_PIXEL_FORMAT_BayerRG8, WriteRgbAlone(false), "cvtColor+transform+LUT"},
        {"ImageProcess, colour, not accelerated", QV_PIXEL_FORMAT_BayerRG8, Process(true, false, false),
         "cvtColor+transform+LUT"},
        {"ImageProcess, colour, everything on", QV_PIXEL_FORMAT_BayerRG8, Process(true, true, true),
         "cvtColor+transform+LUT"},
    };
    std::set<std::string> backToBackNames;
    for (const auto& line : lines)
    {
        // The reference is part of the name, so work that is listed twice, such as writing an RGB
        // image, still gets a distinct benchmark in turns for each reference.
        const std::string work = line.name + " / OpenCV's " + line.reference;
        const std::string backToBack = "Image/" + line.name;
        const std::string inTurns = "InTurns/" + work;
        // The same work may be compared with more than one reference.
        if (backToBackNames.insert(backToBack).second)
            benchmark::RegisterBenchmark(backToBack.c_str(), BackToBack, line.format, line.work)
                ->Unit(benchmark::kMillisecond);
        // The fixed iterations set the number of pairs. The single repetition overrides the
        // default that main passes, and the reporter shows such runs directly because they have no
        // median aggregate.
        benchmark::RegisterBenchmark(inTurns.c_str(), InTurns, line.format, line.work, openCvWork.at(line.reference))
            ->Iterations(kPairs)
            ->Repetitions(1)
            ->Unit(benchmark::kMillisecond);
        // The names must match the registered ones exactly, since the table looks its values up by
        // them.
        AddFigure({work, backToBack, "OpenCV/" + line.reference, line.atMost, "", inTurns});
    }
    return true;
}

// Initialising this constant registers the benchmarks and their figures before main starts.
[[maybe_unused]] const bool kRegistered = RegisterAll();

} // namespace
