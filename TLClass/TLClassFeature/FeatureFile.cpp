#include "TLClass/TLClassFeature/FeatureFile.h"

#include "TLClass/TLClassMain/Modules.h"
#include "common/Text.h"

#include <algorithm>
#include <sstream>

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

/// The next "</" that is not part of a value, which runs from the TAB or colon after a name to the end of its line.
size_t FindMarker(const std::string& text, size_t from)
{
    for (size_t at = from; (at = text.find_first_not_of(" \t\r\n", at)) != kNone;)
    {
        while ((at = text.find_first_of("<\t:\n", at)) != kNone && text[at] == '<')
        {
            if (text.compare(at, 2, "</") == 0)
                return at;
            ++at;
        }
        at = text.find('\n', at);
    }
    return kNone;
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

    const std::string fileModel = __FindFeatureFileValue(pieces[0], kModelKey);
    const std::string deviceModel = __GetDeviceModelName();
    if (fileModel != deviceModel)
    {
        throw std::runtime_error(FormatString("The device model(%s) in file is not the same as that in the device(%s)",
                                              fileModel.c_str(), deviceModel.c_str()));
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
    for (size_t at = 0; (at = text.find_first_not_of("\r\n ", at)) != kNone;)
    {
        const size_t marker = FindMarker(text, at);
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
    }
    return pieces;
}

std::string CFeatureFile::__FindFeatureFileValue(const std::string& header, const char* key)
{
    if (const size_t keyAt = header.find(key); keyAt != kNone)
    {
        const size_t keyEnd = keyAt + std::string_view(key).size();
        const size_t valueAt = header.find_first_not_of(" \t:", keyEnd);
        if (valueAt != kNone && valueAt != keyEnd && header[valueAt] != '\n')
            return header.substr(valueAt, header.find('\n', valueAt) - valueAt);
    }
    throw std::runtime_error(FormatString("Can not find %s", key));
}
