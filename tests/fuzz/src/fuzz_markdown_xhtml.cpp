// Markdown through the metadata block, the markers and the renderer: the
// XHTML must always parse, since the layout reads it as XML, and hold only
// well-formed UTF-8 of characters XML allows, which TinyXML does not check.
#include "DocConvert.h"
#include "XhtmlCheck.h"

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
    const std::string fault = xhtmlParseError(xhtml);
    if (!fault.empty()) {
        std::fprintf(stderr, "XHTML is not well-formed: %s\n%s\n", fault.c_str(), xhtml.c_str());
        std::abort();
    }
    return 0;
}
