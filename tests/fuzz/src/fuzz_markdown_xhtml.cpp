// Markdown through the metadata block, the markers and the renderer: the
// XHTML must always parse, since the layout reads it as XML.
#include "DocConvert.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_data, size_t a_size)
{
    DocConvert driver(nullptr);
    driver.SetSourceData(reinterpret_cast<const char*>(a_data), a_size);
    driver.Convert();
    const char* html = nullptr;
    size_t length = 0;
    driver.GetHTMLData(html, length);
    if (!html || length == 0)
        return 0;
    const std::string xhtml(html, length);
    TiXmlBase::SetCondenseWhiteSpace(false);
    TiXmlDocument document;
    document.Parse(xhtml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
        std::fprintf(stderr, "XHTML does not parse: %s at row %d column %d\n%s\n", document.ErrorDesc(),
                     document.ErrorRow(), document.ErrorCol(), xhtml.c_str());
        std::abort();
    }
    return 0;
}
