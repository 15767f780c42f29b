// IPv4 and MAC addresses as numbers, with the first field in the most significant byte, and as texts.
#pragma once

#include <cstdint>
#include <string>

std::string IpToString(uint32_t ip);

/// The low 48 bits as "AB-CD-EF-01-23-45".
std::string MacToString(uint64_t mac);

/// One to four fields of up to three digits, each below 255, the first not 0.
bool IsValidIpString(const char* text);

/// Missing fields count as 0; a field of more than three characters makes the result 0.
uint32_t IpStringToUInt32(const char* text);

int32_t GetIpFirstOctet(uint32_t ip);

/// Checks and converts the address that an application gives as a text.
class Cipcalc
{
public:
    virtual ~Cipcalc() = default;

    bool IsValid(const char* text) const { return IsValidIpString(text); }
    uint32_t ToUInt32(const char* text) const { return IpStringToUInt32(text); }
};
