#pragma once

#include "simulator/Control.h"

#include <filesystem>

namespace sim
{

const char* PortName(Kind kind);
std::string DescriptionText(Kind kind);

/// A module's description in the form in which it is handed out.
class CDescription
{
public:
    explicit CDescription(Kind kind);
    explicit CDescription(std::string replacement);
    /// Removes the temporary file, if that is where the description lies.
    ~CDescription();
    CDescription(const CDescription&) = delete;
    CDescription& operator=(const CDescription&) = delete;

    const std::string& Url() const { return m_url; }
    /// What the port shows at kDescriptionAddress.
    const std::string& Bytes() const { return m_bytes; }

private:
    void ServeLocally(const std::string& name, std::string bytes);
    void ServeFromFile(const std::string& stem, const std::string& text);

    std::string m_url;
    std::string m_bytes;
    std::filesystem::path m_file;
};

} // namespace sim
