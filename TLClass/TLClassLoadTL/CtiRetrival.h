#pragma once

#include <string>
#include <vector>

/// Finds producer files in the directories of GENICAM_GENTL64_PATH.
class CCtiRetrival
{
public:
    /// The paths of the files that exist, in the order of the names. Throws when there is none.
    static std::vector<std::string> GetTLFilePathList(const std::vector<std::string>& fileNames);

private:
    static std::vector<std::string> __GetTLDirectoryPath();
    static void __GetFilePath(const std::vector<std::string>& fileNames, const std::vector<std::string>& directories,
                              std::vector<std::string>& paths);
};
