// The input is a URL and, after a line feed, the bytes that lie where it points. No file is opened.
#include "TLClass/TLClassXML/Uncompress.h"
#include "TLClass/TLClassXML/XMLLoader.h"
#include "common/QvException.h"
#include "tests/fuzz/Require.h"

#include <iostream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every archive that cannot be unpacked says so there.
    std::cout.setstate(std::ios::failbit);

    const uint8_t* const end = data + size;
    const uint8_t* const urlEnd = std::find(data, end, '\n');
    XML_URL_INFO info;
    try
    {
        info = CXMLLoader::__AnalyzeUrl(std::string(data, std::find(data, urlEnd, 0)));
    }
    catch (const CUnexpectedError&)
    {
        return 0;
    }
    Require(info.type != XML_URL_INFO::None, "an accepted URL says where the description lies");
    Require(info.length <= kMaxDescriptionSize, "an accepted length is modest");

    const std::string& name = info.type == XML_URL_INFO::Local ? info.localName : info.fileName;
    const std::string text = CXMLLoader::__GetXMLContent(name, {urlEnd == end ? end : urlEnd + 1, end});
    Require(text.size() <= kMaxDescriptionSize, "an unpacked description is modest");
    return 0;
}
