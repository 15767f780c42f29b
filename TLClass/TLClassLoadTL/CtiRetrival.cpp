/*
 * Turns producer file names into paths by trying each name in the directories of an environment
 * variable. An unset variable throws CUnexpectedError, a search without any hit CNotFoundTLError.
 */
#include "TLClass/TLClassLoadTL/CtiRetrival.h"

#include "common/QvException.h"
#include "platform/os/Os.h"

std::vector<std::string> CCtiRetrival::GetTLFilePathList(const std::vector<std::string>& fileNames)
{
    std::vector<std::string> paths;
    __GetFilePath(fileNames, __GetTLDirectoryPath(), paths);
    return paths;
}

std::vector<std::string> CCtiRetrival::__GetTLDirectoryPath()
{
    const auto searchPath = os::GetEnvironment("GENICAM_GENTL64_PATH");
    if (!searchPath)
        throw CUnexpectedError("Failed to get GenTL path", QV_HERE);
    return os::SplitSearchPath(*searchPath);
}

void CCtiRetrival::__GetFilePath(const std::vector<std::string>& fileNames, const std::vector<std::string>& directories,
                                 std::vector<std::string>& paths)
{
    paths.clear();
    for (const std::string& name : fileNames)
    {
        for (const std::string& directory : directories)
        {
            std::string candidate = os::JoinPath(directory, name);
            if (os::PathExists(candidate))
            {
                paths.push_back(std::move(candidate));
                // The first directory wins, so a name yields at most one path.
                break;
            }
        }
    }
    // Names not found are dropped silently as long as one is found, so positions in the result
    // need not match those of the names.
    if (paths.empty())
        throw CNotFoundTLError("Not found TL library", QV_HERE);
}
