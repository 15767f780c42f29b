/*
 * Unpacks ZIP and zlib data in memory. The first four bytes decide which of the two is tried.
 * Either way the output goes into a separate buffer of limited size and replaces the caller's
 * string only after success, so failed data keeps its old content.
 */
#include "TLClass/TLClassXML/Uncompress.h"

#include "common/LogWriter.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <iostream>
#include <memory>

namespace
{

// The local file header of a ZIP archive.
constexpr std::string_view kZipSignature = "PK\x03\x04";
constexpr size_t kCompressedSizeAt = 18;
constexpr size_t kUncompressedSizeAt = 22;
constexpr size_t kNameLengthAt = 26;
constexpr size_t kExtraLengthAt = 28;
constexpr size_t kHeaderSize = 30;

constexpr size_t kMaxZlibRatio = 100;

// Goes from the last byte to the first: the bytes 34 12 (hex) give 0x12, then 0x1234. The caller
// must have checked that the range lies within `bytes`.
uint32_t LittleEndian(const std::string& bytes, size_t offset, size_t width)
{
    uint32_t value = 0;
    for (size_t i = width; i-- > 0;)
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

void PrintLine(const char* text)
{
    std::cout << text << '\n' << std::flush;
}

// `size` is the capacity of the buffer on entry and the number of bytes produced on success. The
// negative window size tells zlib to expect raw deflate data, without a zlib header or checksum,
// as ZIP entries hold it.
int InflateRaw(Bytef* buffer, uint32_t& size, z_stream& stream)
{
    stream.next_out = buffer;
    stream.avail_out = size;
    // The smallest window will do: the output is produced in one call, so references are resolved within it.
    if (const int status = inflateInit2(&stream, -8); status != Z_OK)
        return status;

    const int status = inflate(&stream, Z_FINISH);
    if (status != Z_STREAM_END)
    {
        inflateEnd(&stream);
        // Input that ends too early counts as bad data. Z_BUF_ERROR remains only when input is
        // left over, so the buffer was too small.
        return status == Z_NEED_DICT || (status == Z_BUF_ERROR && stream.avail_in == 0) ? Z_DATA_ERROR : status;
    }
    size = static_cast<uint32_t>(stream.total_out);
    return inflateEnd(&stream);
}

bool UncompressZlibData(std::string& data)
{
    // 1000 packed bytes get a buffer of 100001, while 1 MiB would exceed the limit and gets 64
    // MiB. The added byte keeps the buffer from being empty for empty input. Text that does not
    // fit makes uncompress fail.
    auto size = static_cast<uLongf>(std::min(data.size() * kMaxZlibRatio + 1, kMaxDescriptionSize));
    const auto buffer = std::make_unique_for_overwrite<Bytef[]>(size);
    const auto* source = reinterpret_cast<const Bytef*>(data.data());
    if (uncompress(buffer.get(), &size, source, static_cast<uLong>(data.size())) != Z_OK)
        return false;
    data.assign(buffer.get(), std::find(buffer.get(), buffer.get() + size, 0));
    return true;
}

} // namespace

bool UncompressXMLData(const std::vector<char>& in, std::vector<char>& out)
{
    return Succeeds([&] {
        std::string data(in.begin(), in.end());
        UncompressString(data);
        out.assign(data.begin(), data.end());
    });
}

void UncompressString(std::string& data)
{
    if (data.starts_with(kZipSignature))
    {
        if (!UnzipFirstEntry(data, data))
            PrintLine("Unable to uncompress ZIP file");
    }
    else if (!UncompressZlibData(data))
    {
        PrintLine("Unable to uncompress XML data");
    }
}

bool UnzipFirstEntry(const std::string& archive, std::string& out)
{
    // Must come first, as the fields read below lie within these 30 bytes.
    if (archive.size() < kHeaderSize)
        return false;

    const uint32_t compressedSize = LittleEndian(archive, kCompressedSizeAt, 4);
    uint32_t size = LittleEndian(archive, kUncompressedSizeAt, 4);
    // The name and the extra field follow the fixed header, so a name of 10 bytes and no extra
    // field put the data at offset 40.
    const size_t start =
        kHeaderSize + LittleEndian(archive, kNameLengthAt, 2) + LittleEndian(archive, kExtraLengthAt, 2);
    if (start + compressedSize > archive.size() || size > kMaxDescriptionSize)
        return false;

    z_stream stream{};
    stream.next_in = reinterpret_cast<const Bytef*>(archive.data() + start);
    stream.avail_in = compressedSize;
    const auto buffer = std::make_unique_for_overwrite<Bytef[]>(size);
    if (InflateRaw(buffer.get(), size, stream) != Z_OK)
        return false;
    // Only now may `out` change: it can be the archive, from which the stream was reading until
    // here.
    out.assign(buffer.get(), buffer.get() + size);
    return true;
}
