#include "TLClass/TLClassFeature/FeatureFile.h"

#include "TLClass/TLClassMain/Modules.h"
#include "common/Text.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <string_view>

namespace
{

constexpr const char* kVersionKey = "FileVersion";
constexpr const char* kModelKey = "DeviceModelName";
constexpr std::array kSectionTitles = {"Remote device features are as follows:",
                                       "Local device features are as follows:", "Stream features are as follows:"};
constexpr size_t kSeparatorHyphens = 51;
constexpr size_t kNone = std::string::npos;

CFeatureFile FeatureFileOf(const boost::shared_ptr<IDevice>& device)
{
    if (!device)
        throw std::runtime_error("Invalid device");
    const auto streams = device->GetDataStreamList();
    if (streams.empty())
        throw std::runtime_error("No valid stream. The device may be closed.");
    return {device->GetRemoteNodeMap(), device->GetNodeMap(), streams.front()->GetModuleNodeMap()};
}

/// The next "</" that is not part of a value. A value runs to the end of its line, and begins in the header after the
/// first TAB or colon, in a section as the feature bag reads it: after the first TAB, or the first blank of a line
/// without one, since an editor may have turned the TAB into a blank.
size_t FindMarker(const std::string& text, size_t from, bool inSection)
{
    for (size_t at = from; (at = text.find_first_not_of(" \t\r\n", at)) != kNone; at = text.find('\n', at))
    {
        const std::string_view line = std::string_view(text).substr(at, text.find('\n', at) - at);
        size_t valueAt = line.find_first_of(inSection ? "\t" : "\t:");
        if (inSection && valueAt == kNone)
            valueAt = line.find(' ');
        if (const size_t marker = line.substr(0, valueAt).find("</"); marker != kNone)
            return at + marker;
    }
    return kNone;
}

std::runtime_error NotFound(const char* key)
{
    return std::runtime_error(FormatString("Can not find %s", key));
}

std::string RestOfLine(const std::string& text, size_t from)
{
    return text.substr(from, text.find('\n', from) - from);
}

/// What follows the key and its blanks, TABs and colons, up to the end of its line; nothing when that is empty.
std::optional<std::string> FindValue(const std::string& header, std::string_view key)
{
    const size_t keyAt = header.find(key);
    if (keyAt == kNone)
        return std::nullopt;
    const size_t keyEnd = keyAt + key.size();
    const size_t valueAt = header.find_first_not_of(" \t:", keyEnd);
    if (valueAt == kNone || valueAt == keyEnd || header[valueAt] == '\n')
        return std::nullopt;
    return RestOfLine(header, valueAt);
}

/// The whole rest of the key's line after ": ", as export writes it: even a value that is empty or begins with a blank,
/// TAB or colon, which FindValue cannot tell.
std::optional<std::string> FindWrittenValue(const std::string& header, std::string_view key)
{
    const size_t keyAt = header.find(key);
    if (keyAt == kNone || header.compare(keyAt + key.size(), 2, ": ") != 0)
        return std::nullopt;
    return RestOfLine(header, keyAt + key.size() + 2);
}

} // namespace

void DoExportConfigFile(const boost::shared_ptr<IDevice>& device, std::ostream& out)
{
    FeatureFileOf(device).__WriteFeatureFile(out);
}

std::vector<std::string> DoImportConfigFile(const boost::shared_ptr<IDevice>& device, std::istream& in)
{
    return FeatureFileOf(device).__ReadFeatureFile(in);
}

CFeatureFile::CFeatureFile(NodeMapPtr remote, NodeMapPtr local, NodeMapPtr stream)
    : m_nodeMaps{std::move(remote), std::move(local), std::move(stream)}
{
    if (std::any_of(m_nodeMaps.begin(), m_nodeMaps.end(), [](const NodeMapPtr& map) { return !map; }))
        throw std::runtime_error("Invalid feature node maps");
    if (std::any_of(m_nodeMaps.begin(), m_nodeMaps.end(), [](const NodeMapPtr& map) { return !map->_Ptr; }))
        throw std::runtime_error("Invalid feature node map");
}

std::string CFeatureFile::GetFeatureFileVersion()
{
    return "1.0";
}

void CFeatureFile::__WriteFeatureFile(std::ostream& out) const
{
    out << kVersionKey << ": " << GetFeatureFileVersion() << '\n';
    const std::string model = __GetDeviceModelName();
    out << kModelKey << ": " << model << '\n';

    for (size_t i = 0; i < m_nodeMaps.size(); ++i)
    {
        out << __MakeSectionSeparator(kSectionTitles[i]);
        GenApi::CFeatureBag bag;
        bag.StoreToBag(m_nodeMaps[i]->_Ptr, -1);
        out << bag;
    }
}

std::vector<std::string> CFeatureFile::__ReadFeatureFile(std::istream& in) const
{
    std::ostringstream text;
    text << in.seekg(0).rdbuf();
    const std::vector<std::string> pieces = __SplitFeatureFile(text.str());
    if (pieces.size() != 1 + m_nodeMaps.size())
        throw std::runtime_error("Invalid feature file format");

    const std::string version = __FindFeatureFileValue(pieces[0], kVersionKey);
    if (version > GetFeatureFileVersion())
    {
        throw std::runtime_error(FormatString(
            "The file with version %s is not supported. Please select a file with version smaller than or equal to %s",
            version.c_str(), GetFeatureFileVersion().c_str()));
    }

    // A camera's own export names its model whole, also one that is empty or begins with a separator; otherwise the
    // model line is read as any header line.
    const std::optional<std::string> writtenModel = FindWrittenValue(pieces[0], kModelKey);
    const std::optional<std::string> fileModel = FindValue(pieces[0], kModelKey);
    if (!writtenModel && !fileModel)
        throw NotFound(kModelKey);
    const std::string deviceModel = __GetDeviceModelName();
    if (writtenModel != deviceModel && fileModel != deviceModel)
    {
        if (!fileModel)
            throw NotFound(kModelKey);
        throw std::runtime_error(FormatString("The device model(%s) in file is not the same as that in the device(%s)",
                                              fileModel->c_str(), deviceModel.c_str()));
    }

    std::vector<std::string> errors;
    for (size_t i = 0; i < m_nodeMaps.size(); ++i)
    {
        std::istringstream section(pieces[1 + i]);
        GenApi::CFeatureBag bag;
        section >> bag;
        bag.LoadFromBag(m_nodeMaps[i]->_Ptr, false, &errors);
    }
    return errors;
}

std::string CFeatureFile::__GetDeviceModelName() const
{
    auto* value = dynamic_cast<GenApi::IValue*>(m_nodeMaps[0]->_Ptr->GetNode(kModelKey));
    if (value == nullptr)
        throw std::runtime_error("Failed to get device model");
    const std::string model = value->ToString();
    return model.substr(0, model.find('\0'));
}

std::string CFeatureFile::__MakeSectionSeparator(const std::string& title)
{
    const std::string hyphens(kSeparatorHyphens, '-');
    return "\n</" + hyphens + title + hyphens + ">\n";
}

std::vector<std::string> CFeatureFile::__SplitFeatureFile(const std::string& text)
{
    std::vector<std::string> pieces;
    bool inSection = false;
    for (size_t at = 0; (at = text.find_first_not_of("\r\n ", at)) != kNone;)
    {
        const size_t marker = FindMarker(text, at, inSection);
        if (marker != at)
            pieces.push_back(text.substr(at, marker - at));
        if (marker == kNone)
            break;

        const size_t markerEnd = text.find('>', marker);
        if (markerEnd == kNone)
        {
            const auto lineFeeds = std::count(text.data(), text.data() + marker, '\n');
            throw std::runtime_error(FormatString("Failed to parse the %dth line", static_cast<int>(lineFeeds) + 1));
        }
        at = markerEnd + 1;
        inSection = true;
    }
    return pieces;
}

std::string CFeatureFile::__FindFeatureFileValue(const std::string& header, const char* key)
{
    if (std::optional<std::string> value = FindValue(header, key))
        return *std::move(value);
    throw NotFound(key);
}
