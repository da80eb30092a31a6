// The ToUnicode map of Identity-H fonts.  The library gives them its
// encoding CMap, whose cidrange operators a ToUnicode map may not hold, so
// readers warn and may extract no text; the map is written anew here: code
// equals code point (surrogates excepted), for every code or, once the
// document's text is drawn, for the codes its subset keeps.
#include "hpdfx_internal.h"

#include <hpdf_streams.h>

#include <cstdio>

namespace hpdfx {
namespace {

const unsigned kRangesPerBlock = 100; // the most one bfrange block may hold

struct CodeRun {
    unsigned first, last;
};

bool isSurrogate(unsigned a_code) { return a_code >= 0xD800 && a_code <= 0xDFFF; }

std::string identityRanges(const std::vector<CodeRun>& a_runs)
{
    std::string text;
    char line[32];
    for (size_t i = 0; i < a_runs.size(); ++i) {
        if (i % kRangesPerBlock == 0) {
            const size_t count = std::min<size_t>(kRangesPerBlock, a_runs.size() - i);
            std::snprintf(line, sizeof line, "%zu beginbfrange\n", count);
            text += line;
        }
        std::snprintf(line, sizeof line, "<%04X> <%04X> <%04X>\n", a_runs[i].first, a_runs[i].last, a_runs[i].first);
        text += line;
        if (i % kRangesPerBlock == kRangesPerBlock - 1 || i + 1 == a_runs.size())
            text += "endbfrange\n";
    }
    return text;
}

std::string identityToUnicode(const std::vector<CodeRun>& a_runs)
{
    return "/CIDInit /ProcSet findresource begin\n"
           "12 dict begin\n"
           "begincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n"
           "/CMapType 2 def\n"
           "1 begincodespacerange\n"
           "<0000> <FFFF>\n"
           "endcodespacerange\n"
           + identityRanges(a_runs)
           + "endcmap\n"
             "CMapName currentdict /CMap defineresource pop\n"
             "end\n"
             "end\n";
}

const std::string& wholeIdentityToUnicode()
{
    static const std::string text = [] {
        std::vector<CodeRun> runs;
        for (unsigned high = 0; high <= 0xFF; ++high)
            if (!isSurrogate(high << 8))
                runs.push_back({high << 8, (high << 8) | 0xFF});
        return identityToUnicode(runs);
    }();
    return text;
}

void writeToUnicode(HPDF_Font font, const std::string& text)
{
    HPDF_Dict map = fontAttr(font)->cmap_stream;
    // The encoding's own entries describe the CMap the stream held before.
    for (const char* key : {"Type", "CMapName", "CIDSystemInfo", "WMode"})
        HPDF_Dict_RemoveElement(map, key);
    HPDF_MemStream_FreeData(map->stream);
    if (HPDF_Stream_Write(map->stream, reinterpret_cast<const HPDF_BYTE*>(text.data()), HPDF_UINT(text.size()))
        != HPDF_OK)
        HPDF_CheckError(font->error);
}

} // namespace

bool hasIdentityToUnicode(HPDF_Font font)
{
    HPDF_FontAttr attr = fontAttr(font);
    HPDF_Dict map = attr->cmap_stream;
    return attr->type == HPDF_FONT_TYPE0_TT && map && map->stream
           && HPDF_Dict_GetItem(font, "ToUnicode", HPDF_OCLASS_DICT) == map;
}

void rewriteToUnicode(HPDF_Font font)
{
    if (hasIdentityToUnicode(font))
        writeToUnicode(font, wholeIdentityToUnicode());
}

void rewriteToUnicode(HPDF_Font font, const std::vector<HPDF_UINT16>& codes)
{
    if (!hasIdentityToUnicode(font))
        return;
    // One range per run of codes, a range never crossing a change of the
    // high byte.
    std::vector<CodeRun> runs;
    for (HPDF_UINT16 code : codes) {
        if (isSurrogate(code))
            continue;
        if (!runs.empty() && runs.back().last + 1 == code && (code & 0xFF) != 0)
            runs.back().last = code;
        else
            runs.push_back({code, code});
    }
    // Codes scattered over the whole space take more ranges than all codes do.
    const std::string text = identityToUnicode(runs);
    writeToUnicode(font, text.size() < wholeIdentityToUnicode().size() ? text : wholeIdentityToUnicode());
}

} // namespace hpdfx
