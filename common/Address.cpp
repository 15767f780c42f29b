/*
 * Converts IPv4 addresses between numbers and texts, and writes MAC addresses as texts. The check
 * and the conversion of IPv4 texts share SplitFields and FieldValue. The conversion does not look
 * for characters other than digits, so callers who need to know whether a text is valid have to
 * ask IsValidIpString.
 */
#include "common/Address.h"

#include "common/Text.h"

#include <cstdlib>
#include <vector>

namespace
{

constexpr size_t kMaxFields = 4;
constexpr size_t kMaxFieldLength = 3;

/// The texts between the dots, empty ones included.
std::vector<std::string> SplitFields(const char* text)
{
    // Starting with one field makes an empty text one empty field, and "1..2" three fields.
    std::vector<std::string> fields(1);
    for (; *text != '\0'; ++text)
    {
        if (*text == '.')
            fields.emplace_back();
        else
            fields.back() += *text;
    }
    return fields;
}

uint32_t FieldValue(const std::string& field)
{
    return static_cast<uint32_t>(std::strtol(field.c_str(), nullptr, 10));
}

} // namespace

std::string IpToString(uint32_t ip)
{
    return FormatString("%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
}

std::string MacToString(uint64_t mac)
{
    const auto byte = [mac](int index) { return static_cast<unsigned>(mac >> (8 * index)) & 0xFF; };
    return FormatString("%02X-%02X-%02X-%02X-%02X-%02X", byte(5), byte(4), byte(3), byte(2), byte(1), byte(0));
}

bool IsValidIpString(const char* text)
{
    const std::vector<std::string> fields = SplitFields(text);
    for (const std::string& field : fields)
    {
        const bool isNumber = !field.empty() && field.find_first_not_of("0123456789") == std::string::npos;
        // The length is tested before the value, so only short runs of digits are converted.
        if (!isNumber || field.size() > kMaxFieldLength || FieldValue(field) >= 255)
            return false;
    }
    return fields.size() <= kMaxFields && GetIpFirstOctet(IpStringToUInt32(text)) != 0;
}

uint32_t IpStringToUInt32(const char* text)
{
    const std::vector<std::string> fields = SplitFields(text);
    uint32_t ip = 0;
    for (size_t i = 0; i < fields.size() && i < kMaxFields; ++i)
    {
        if (fields[i].size() > kMaxFieldLength)
            return 0;
        // The shifts are 24, 16, 8 and 0: "10.1" gives 0x0A000000 + 0x00010000, which is 10.1.0.0.
        ip += FieldValue(fields[i]) << (24 - 8 * i);
    }
    return ip;
}

int32_t GetIpFirstOctet(uint32_t ip)
{
    return static_cast<int32_t>(ip >> 24);
}
