/*
 * Checks how CImageData converts and processes the frame it holds, and what becomes of its data
 * and fields when a frame is adopted, refused or dropped. The parameterised fixture runs the same
 * rules over Raw8, RGB24 and two kinds of processing: a test gives m_frame to m_image, runs
 * m_operation and compares the bytes with FreshResult. The fixture's image refers to the frame's
 * own memory, so inverting the frame without giving it again tells a kept result from a new one.
 */
#include "common/QvException.h"
#include "tests/images/Fixtures.h"
#include "tests/support/AllocationCounter.h"

#include <future>
#include <memory>
#include <thread>

namespace
{

constexpr uint64_t kNotReported = ~uint64_t{0};

// The lambda captures both arguments by value, so the Operation stays usable after this returns.
// The 3 counts the bytes per pixel, against 1 for Raw8.
Operation ToRgb(uint32_t convertType, bool flip)
{
    return {"RGB24", 3,
            [=](IImageData& image, uint32_t bits) { return image.ConvertToRGB24(bits, convertType, flip); }};
}

/// The rules that conversions and processing share.
class EveryOperation : public testing::TestWithParam<int>
{
public:
    // Static, because the suite's name generator calls it without a fixture. The list is built
    // anew for each call, and index must stay within 0 to 3, the range given at the instantiation.
    static Operation Make(int index)
    {
        const Operation operations[] = {
            {"Raw8", 1, &IImageData::ConvertToRaw8},
            ToRgb(QV_CONVERT_BILINEAR, false),
            Processing(MakeConfig(false), false),
            Processing(MakeConfig(true), true),
        };
        return operations[index];
    }

protected:
    auto Calling(uint32_t validBits = QV_BIT_0_7)
    {
        return [this, validBits] { m_operation.call(m_image, validBits); };
    }

    const Operation m_operation = Make(GetParam());
    Frame m_frame{QV_PIXEL_FORMAT_BayerRG12};
    CImageData m_image{IMAGE_BUFFER_REFERENCE};
};

INSTANTIATE_TEST_SUITE_P(Image, EveryOperation, testing::Range(0, 4),
                         [](const auto& test) { return EveryOperation::Make(test.param).name; });

TEST_P(EveryOperation, ComputesOncePerFrameAndArgumentsIntoOneArray)
{
    m_frame.GiveTo(m_image);
    const void* array = m_operation.call(m_image, 2);
    const Bytes first = m_operation(m_image, 2);

    // The image is not told of this change, so an equal result shows that nothing was computed
    // again. Giving it the same memory once more counts as a new frame.
    m_frame.Invert();
    EXPECT_EQ(m_operation(m_image, 2), first);
    m_frame.GiveTo(m_image);
    EXPECT_NE(m_operation(m_image, 2), first);
    EXPECT_EQ(m_operation(m_image, 2), FreshResult(m_frame, m_operation, 2));
    EXPECT_EQ(m_operation(m_image, 4), FreshResult(m_frame, m_operation, 4));
    EXPECT_EQ(m_operation.call(m_image, 3), array);
}

TEST_P(EveryOperation, AllocatesNothingAfterTheFirstFrame)
{
    m_frame.GiveTo(m_image);
    m_operation.call(m_image, 4);
    // Counted after the first call, which may allocate; a second frame of the same size and format
    // must then manage with what is there.
    const uint64_t before = AllocationsOfThisThread();
    m_frame.GiveTo(m_image);
    m_operation.call(m_image, 4);
    EXPECT_EQ(AllocationsOfThisThread(), before);
}

TEST_P(EveryOperation, FollowsChangesOfSizeAndFormat)
{
    // The second frame has twice the pixels in the same payload.
    for (Frame frame : {m_frame, Frame(QV_PIXEL_FORMAT_BayerGB8, 20, 6), Frame(QV_PIXEL_FORMAT_Mono10, 70, 9),
                        Frame(QV_PIXEL_FORMAT_Mono8, 3, 3)})
    {
        frame.GiveTo(m_image);
        EXPECT_EQ(m_operation(m_image), FreshResult(frame, m_operation));
    }
}

TEST_P(EveryOperation, ChecksValidBitsAgainstTheFormat)
{
    const std::string only8 = "{ValidBits should be QV_VALID_BIT_LIST.QV_BIT_0_7}";
    const std::string only10 =
        "{ValidBits should be QV_VALID_BIT_LIST.QV_BIT_0_7 QV_VALID_BIT_LIST.QV_BIT_1_8  QV_VALID_BIT_LIST.QV_BIT_2_9}";
    const struct
    {
        uint32_t format;
        // Also the count of accepted values, as they start at 0: for Mono10 the values 0, 1 and 2
        // pass and 3 fails. A 0 means that the format itself is refused, whatever the value.
        uint32_t firstRefused;
        int32_t status;
        std::string text;
    } cases[] = {
        {QV_PIXEL_FORMAT_Mono8, 1, -5, only8},
        {QV_PIXEL_FORMAT_BayerBG8, 1, -5, only8},
        {QV_PIXEL_FORMAT_Mono10, 3, -5, only10},
        {QV_PIXEL_FORMAT_BayerGR10, 3, -5, only10},
        {QV_PIXEL_FORMAT_Mono12, 9, -1, "{PZ_PARAMETER_OUT_OF_BOUND}"},
        {QV_PIXEL_FORMAT_BayerGB16, 9, -1, "{PZ_PARAMETER_OUT_OF_BOUND}"},
        {0x010C0006, 0, -1, "{Unexpected QV_PIXEL_FORMAT_ENTRY item}"},
        {QV_PIXEL_FORMAT_UNDEFINED, 0, -1, "{Unexpected QV_PIXEL_FORMAT_ENTRY item}"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.format);
        Frame frame(test.format);
        frame.GiveTo(m_image);
        for (uint32_t accepted = 0; accepted < test.firstRefused; ++accepted)
            EXPECT_NO_THROW(Calling(accepted)());
        EXPECT_THAT(Calling(test.firstRefused), FailsWithStatus(test.status, test.text));
        EXPECT_THAT(Calling(0xFFFFFFFF), FailsWithStatus(test.status, test.text));
    }
}

TEST_P(EveryOperation, RefusesAFrameWhosePixelsAreNotAllThere)
{
    // Only the description is changed; the payload stays at 120 bytes, so 61 pixels of two bytes
    // need 122 and fail. 0x1'0000'000A cut to 32 bits would be 10 and pass as 10 x 6, and
    // 0x8000'0000'0000'0001 times 2 wraps to 2 in 64 bits, so a check made after such a loss would
    // let them through.
    const struct
    {
        uint64_t width;
        uint64_t height;
        const char* text;
    } cases[] = {
        {kNotReported, 6, "was not reported"},
        {kNotReported, kNotReported, "was not reported"},
        {10, 0, "{Buffer length should not be zero}"},
        {0x10000, 0x10000, "is too large"},
        {0x1'0000'000A, 6, "is too large"},
        {0x8000'0000'0000'0001, 2, "is too large"},
        {61, 1, "61 x 1 pixels does not fit in its payload of 120 bytes"},
    };
    for (const auto& test : cases)
    {
        m_frame.description.width = test.width;
        m_frame.description.height = test.height;
        m_frame.GiveTo(m_image);
        EXPECT_THAT(Calling(), FailsWithStatus(-1, test.text));
    }
}

TEST_P(EveryOperation, ComputesAgainAfterAFailure)
{
    m_frame.GiveTo(m_image);
    Calling(4)();
    m_frame.Invert();
    // A 12-bit format accepts values up to 8. The second attempt must fail like the first, not
    // return a result left under the same argument.
    EXPECT_ANY_THROW(Calling(9)());
    EXPECT_ANY_THROW(Calling(9)());
    // The frame was inverted after the first result, so a match here shows that the failures
    // discarded that result.
    EXPECT_EQ(m_operation(m_image, 4), FreshResult(m_frame, m_operation, 4));
}

TEST_P(EveryOperation, FailsFromTheDropOfItsBufferUntilTheNextFrame)
{
    m_frame.GiveTo(m_image);
    const Bytes before = m_operation(m_image);
    m_image.DropBuffer();
    EXPECT_EQ(m_image.GetBuffer(), nullptr);
    EXPECT_THAT(Calling(), FailsWithStatus(-1, "buffer has been released"));

    m_frame.GiveTo(m_image);
    EXPECT_EQ(m_operation(m_image), before);
}

// The sanitizers are the judges here.
TEST_P(EveryOperation, NeverReadsABufferThatAnotherThreadHasDropped)
{
    for (int round = 0; round < 20; ++round)
    {
        auto frame = std::make_unique<Frame>(QV_PIXEL_FORMAT_BayerRG12, 400, 100);
        frame->GiveTo(m_image);
        std::promise<void> started;
        const std::future<void> hasStarted = started.get_future();
        std::thread application([&] {
            started.set_value();
            try
            {
                // A buffer seen here may be gone when the conversion starts, so status -1 is an
                // accepted outcome. The exception has to be caught inside the thread, since one
                // that leaves it ends the program.
                if (m_image.GetBuffer())
                    Calling()();
            }
            catch (const CQuovarException& error)
            {
                EXPECT_EQ(error.GetErrorCode(), -1);
            }
        });
        hasStarted.wait();
        m_image.DropBuffer();
        // Frees the pixels at once, so DropBuffer must not return while the other thread still
        // reads them.
        frame.reset();
        application.join();
    }
}

TEST(ImageData, ReportsItsFrameAndCopiesItOnlyInCopyMode)
{
    Bytes data{1, 2, 3, 4, 5, 6, 7};
    const FRAME_DESCRIPTION frame{QV_FRAME_STATUS_INCOMPLETE, 11, 3, 2, 7, QV_PIXEL_FORMAT_Mono8, 0x12'0000'0000};
    CImageData reference(IMAGE_BUFFER_REFERENCE);
    CImageData copy(IMAGE_BUFFER_COPY);
    const uint64_t before = AllocationsOfThisThread();
    reference.Adopt(frame, data.data());
    copy.Adopt(frame, data.data());
    EXPECT_EQ(AllocationsOfThisThread(), before + 1);
    data[0] = 9;

    EXPECT_EQ(reference.GetBuffer(), data.data());
    EXPECT_THAT(BytesAt(copy.GetBuffer(), 7), testing::ElementsAre(1, 2, 3, 4, 5, 6, 7));
    // The payload of 7 bytes is one longer than the 3 x 2 pixels, and the conversion yields the
    // pixels alone.
    EXPECT_THAT(BytesAt(copy.ConvertToRaw8(QV_BIT_0_7), 6), testing::ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_THAT(std::tuple(copy.GetStatus(), copy.GetFrameID(), copy.GetWidth(), copy.GetHeight(),
                           copy.GetPayloadSize(), copy.GetPixelFormat(), copy.GetTimeStamp()),
                testing::FieldsAre(0xFFFFFFFFU, 11U, 3U, 2U, 7U, 0x01080001U, 0x12'0000'0000U));
}

TEST(ImageData, ARefusedFrameLeavesNoDataAndChangesNoField)
{
    Frame frame(QV_PIXEL_FORMAT_Mono8);
    CImageData image(IMAGE_BUFFER_REFERENCE);
    const auto description = [&] {
        return std::tuple(image.GetStatus(), image.GetFrameID(), image.GetWidth(), image.GetHeight(),
                          image.GetPayloadSize(), image.GetPixelFormat(), image.GetTimeStamp());
    };
    // Starts from a good frame, so that there is data to lose: the refused Adopt must leave no
    // buffer, yet keep the earlier frame's description.
    const auto expectRefusal = [&](uint64_t payloadSize, void* buffer, const char* text) {
        frame.GiveTo(image);
        const auto before = description();
        EXPECT_THAT(
            [&] {
                image.Adopt({QV_FRAME_STATUS_INCOMPLETE, 2, 100, 100, payloadSize, QV_PIXEL_FORMAT_Mono16, 7}, buffer);
            },
            testing::ThrowsMessage<CUnexpectedError>(testing::HasSubstr(text)));
        EXPECT_EQ(image.GetBuffer(), nullptr);
        EXPECT_EQ(description(), before);
    };
    expectRefusal(0, frame.data.data(), "PayloadSize should not be zero");
    // 100 x 100 pixels of two bytes make 20000, so the null buffer is the one thing wrong here.
    expectRefusal(20000, nullptr, "NULL pointer dereferenced");
}

TEST(ImageData, Rgb24FollowsItsTypeAndFlipAndKeepsApartFromRaw8)
{
    Frame frame(QV_PIXEL_FORMAT_BayerGR10);
    CImageData image(IMAGE_BUFFER_COPY);
    frame.GiveTo(image);
    const void* raw8 = image.ConvertToRaw8(QV_BIT_1_8);
    const Bytes raw8Before = BytesAt(raw8, frame.pixels);

    Bytes previous;
    // Each step changes one argument, so a result kept without regard to that argument would equal
    // the previous one.
    for (const Operation& operation : {ToRgb(0, false), ToRgb(0, true), ToRgb(1, true)})
    {
        const Bytes result = operation(image);
        EXPECT_NE(result, previous);
        EXPECT_EQ(result, FreshResult(frame, operation));
        previous = result;
    }
    EXPECT_THAT([&] { ToRgb(2, true)(image); }, FailsWithStatus(-1, "{PZ_PARAMETER_INVALID}"));
    // Read through the pointer from before the RGB conversions, which must not have written into
    // that array.
    EXPECT_EQ(BytesAt(raw8, frame.pixels), raw8Before);
}

} // namespace
