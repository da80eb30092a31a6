// Markdown through the metadata block, the markers and the renderer: the
// XHTML must always parse, since the layout reads it as XML, and hold only
// well-formed UTF-8 of characters XML allows, which TinyXML does not check.
#include "DocConvert.h"

#include <QString>
#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Qt's decoder judges the UTF-8: what it cannot read comes back changed.
const char* characterFault(const std::string& a_xhtml)
{
    const QString text = QString::fromUtf8(a_xhtml.data(), int(a_xhtml.size()));
    if (text.toUtf8() != QByteArray::fromRawData(a_xhtml.data(), int(a_xhtml.size())))
        return "not UTF-8";
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            return "a character XML does not allow";
    }
    return nullptr;
}

} // namespace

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
    if (const char* fault = characterFault(xhtml)) {
        std::fprintf(stderr, "XHTML holds %s\n%s\n", fault, xhtml.c_str());
        std::abort();
    }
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
