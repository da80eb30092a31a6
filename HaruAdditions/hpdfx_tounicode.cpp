// The ToUnicode map of Identity-H fonts.  The library gives them its
// encoding CMap, whose cidrange operators a ToUnicode map may not hold, so
// readers warn and may extract no text; the map is written anew here: code
// equals code point (surrogates excepted).
#include "hpdfx_internal.h"

#include <hpdf_streams.h>

#include <cstdio>

namespace hpdfx {
namespace {

const unsigned kRangesPerBlock = 100; // the most one bfrange block may hold

std::string identityRanges()
{
    std::vector<unsigned> highBytes;
    for (unsigned high = 0; high <= 0xFF; ++high)
        if (high < 0xD8 || high > 0xDF)
            highBytes.push_back(high);
    std::string text;
    char line[32];
    for (size_t i = 0; i < highBytes.size(); ++i) {
        if (i % kRangesPerBlock == 0) {
            const size_t count = std::min<size_t>(kRangesPerBlock, highBytes.size() - i);
            std::snprintf(line, sizeof line, "%zu beginbfrange\n", count);
            text += line;
        }
        std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <%02X00>\n", highBytes[i], highBytes[i], highBytes[i]);
        text += line;
        if (i % kRangesPerBlock == kRangesPerBlock - 1 || i + 1 == highBytes.size())
            text += "endbfrange\n";
    }
    return text;
}

const std::string& identityToUnicode()
{
    static const std::string text = "/CIDInit /ProcSet findresource begin\n"
                                    "12 dict begin\n"
                                    "begincmap\n"
                                    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                                    "/CMapName /Adobe-Identity-UCS def\n"
                                    "/CMapType 2 def\n"
                                    "1 begincodespacerange\n"
                                    "<0000> <FFFF>\n"
                                    "endcodespacerange\n"
                                    + identityRanges()
                                    + "endcmap\n"
                                      "CMapName currentdict /CMap defineresource pop\n"
                                      "end\n"
                                      "end\n";
    return text;
}

} // namespace

void rewriteToUnicode(HPDF_Font font)
{
    HPDF_FontAttr attr = fontAttr(font);
    HPDF_Dict map = attr->cmap_stream;
    if (attr->type != HPDF_FONT_TYPE0_TT || !map || !map->stream
        || HPDF_Dict_GetItem(font, "ToUnicode", HPDF_OCLASS_DICT) != map)
        return;
    // The encoding's own entries describe the CMap the stream held before.
    for (const char* key : {"Type", "CMapName", "CIDSystemInfo", "WMode"})
        HPDF_Dict_RemoveElement(map, key);
    HPDF_MemStream_FreeData(map->stream);
    const std::string& text = identityToUnicode();
    if (HPDF_Stream_Write(map->stream, reinterpret_cast<const HPDF_BYTE*>(text.data()), HPDF_UINT(text.size()))
        != HPDF_OK)
        HPDF_CheckError(font->error);
}

} // namespace hpdfx
