// The device's export and import of its settings.
#include "src/QVDevice.h"

#include "TLClass/TLClassFeature/FeatureFile.h"
#include "common/Text.h"

#include <numeric>
#include <sstream>

struct CQVDevice::ConfigFileRefusals
{
    const char* streamNotOpen;
    const char* streamStarted;

    static const ConfigFileRefusals kExport;
    static const ConfigFileRefusals kImport;
};

const CQVDevice::ConfigFileRefusals CQVDevice::ConfigFileRefusals::kExport{
    "Can't export configuration files before stream opened", "Can't export config file after capture started"};
const CQVDevice::ConfigFileRefusals CQVDevice::ConfigFileRefusals::kImport{
    "Can't import configuration file before stream opened", "Can't import config file after capture started"};

namespace
{

constexpr const char* kCannotOpen = "Can't open file path";

void CheckPathIsGiven(bool isGiven, const SourcePlace& place)
{
    if (!isGiven)
        throw CInvalidParameterError("argument should not be NULL", place);
}

std::wstring WidePath(const Orvesta::qvstring& path, const SourcePlace& place)
{
    std::wstring wide;
    if (!AnsiToWide(path.c_str(), wide))
        throw CUnexpectedError("Failed to resolve file path", place);
    return wide;
}

} // namespace

void CQVDevice::ExportConfigFile(const Orvesta::qvstring& path)
{
    __WhileOpen(QV_HERE, [&] {
        CheckPathIsGiven(!path.empty(), QV_HERE);
        __CheckStreamsAreIdle(ConfigFileRefusals::kExport, QV_HERE);
        __ExportConfigFile(WidePath(path, QV_HERE), QV_HERE);
    });
}

void CQVDevice::ExportConfigFileW(const wchar_t* pFilePath)
{
    __WhileOpen(QV_HERE, [&] {
        CheckPathIsGiven(pFilePath != nullptr, QV_HERE);
        __CheckStreamsAreIdle(ConfigFileRefusals::kExport, QV_HERE);
        __ExportConfigFile(pFilePath, QV_HERE);
    });
}

void CQVDevice::ImportConfigFile(const Orvesta::qvstring& path)
{
    __WhileOpen(QV_HERE, [&] {
        CheckPathIsGiven(!path.empty(), QV_HERE);
        __CheckStreamsAreIdle(ConfigFileRefusals::kImport, QV_HERE);
        __ImportConfigFile(WidePath(path, QV_HERE), QV_HERE);
    });
}

void CQVDevice::ImportConfigFileW(const wchar_t* pFilePath)
{
    __WhileOpen(QV_HERE, [&] {
        CheckPathIsGiven(pFilePath != nullptr, QV_HERE);
        __CheckStreamsAreIdle(ConfigFileRefusals::kImport, QV_HERE);
        __ImportConfigFile(pFilePath, QV_HERE);
    });
}

void CQVDevice::__CheckStreamsAreIdle(const ConfigFileRefusals& refusals, const SourcePlace& place) const
{
    const ModuleList<IDataStream> dataStreams = pDevice->GetDataStreamList();
    if (dataStreams.empty())
        throw CUnexpectedError("Stream number should not be zero", place);
    for (const auto& dataStream : dataStreams)
    {
        if (!dataStream->IsOpen())
            throw CInvalidCallError(refusals.streamNotOpen, place);
        if (dataStream->IsStarted())
            throw CInvalidCallError(refusals.streamStarted, place);
    }
}

void CQVDevice::__ExportConfigFile(const std::wstring& path, const SourcePlace& place) const
{
    std::ostringstream text;
    DoExportConfigFile(pDevice, text);

    const os::WriteResult result = os::ReplaceTextFile(path, text.str());
    if (result != os::WriteResult::Written)
        throw CUnexpectedError(result == os::WriteResult::CannotOpen ? kCannotOpen : "Failed to write file", place);
}

void CQVDevice::__ImportConfigFile(const std::wstring& path, const SourcePlace& place) const
{
    const auto text = os::ReadTextFile(path);
    if (!text)
        throw CUnexpectedError(kCannotOpen, place);

    std::istringstream in(*text);
    const std::vector<std::string> errors = DoImportConfigFile(pDevice, in);
    if (!errors.empty())
        throw CUnexpectedError(std::accumulate(errors.begin(), errors.end(), std::string()), place);
}
