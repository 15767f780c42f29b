// The configuration file: a version, the camera's model, and one feature bag for each node map of an open device.
// Its own failures are std::runtime_error.
#pragma once

#include "TLClass/TLClassXML/XMLAnalyzer.h"

#include <boost/shared_ptr.hpp>

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

class IDevice;

void DoExportConfigFile(const boost::shared_ptr<IDevice>& device, std::ostream& out);

/// Returns one text for each feature that could not be applied; the others are applied all the same.
std::vector<std::string> DoImportConfigFile(const boost::shared_ptr<IDevice>& device, std::istream& in);

class CFeatureFile
{
public:
    CFeatureFile(NodeMapPtr remote, NodeMapPtr local, NodeMapPtr stream);

    static std::string GetFeatureFileVersion();

    void __WriteFeatureFile(std::ostream& out) const;
    std::vector<std::string> __ReadFeatureFile(std::istream& in) const;

private:
    std::string __GetDeviceModelName() const;
    static std::string __MakeSectionSeparator(const std::string& title);
    /// The header and the sections: the texts between the markers "</...>".
    static std::vector<std::string> __SplitFeatureFile(const std::string& text);
    static std::string __FindFeatureFileValue(const std::string& header, const char* key);

    std::array<NodeMapPtr, 3> m_nodeMaps; // in the order of the sections
};
