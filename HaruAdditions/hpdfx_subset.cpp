// The hook before saving that embeds faces as subsets.  The library writes
// each composite TrueType font with widths and a CID-to-glyph map for every
// code its face covers, and the face with all its tables at full length.
// Here, per face, the glyphs marked used are cut out of it; each of its
// fonts keeps the codes that reach those glyphs (and the codes it drew
// without a glyph), renumbered to the subset's glyphs.
#include "hpdfx_subset.h"
#include "hpdfx_internal.h"

#include <hpdf_streams.h>

#include <algorithm>
#include <map>

namespace hpdfx {
namespace {

HPDF_TTFontDefAttr ttAttr(HPDF_FontDef a_def) { return static_cast<HPDF_TTFontDefAttr>(a_def->attr); }

// A face can be cut when only composite TrueType fonts with the library's
// glyph maps draw with it and no earlier save embedded it whole.
bool canSubset(HPDF_FontDef a_def, const std::vector<HPDF_Font>& a_fonts)
{
    if (a_def->type != HPDF_FONTDEF_TYPE_TRUETYPE || !ttAttr(a_def)->embedding || a_def->descriptor)
        return false;
    for (HPDF_Font font : a_fonts) {
        HPDF_FontAttr attr = fontAttr(font);
        if (attr->type != HPDF_FONT_TYPE0_TT || !attr->map_stream || !attr->descendant_font || !font->before_write_fn)
            return false;
    }
    return true;
}

// The codes a full glyph map covers: all but the last.
const size_t kFullMapCodes = 0xFFFF;

bool isLean(HPDF_Font a_font)
{
    const FontState* state = findFontState(a_font);
    return state && state->leanGlyphMap;
}

// Whether each code's segment is the first one ending at or after it, the
// one the library's look-up settles on.
bool segmentsAscend(const HPDF_TTF_CmapRange& a_cmap)
{
    for (HPDF_UINT i = 0; i < HPDF_UINT(a_cmap.seg_count_x2 / 2); ++i)
        if (a_cmap.start_count[i] > a_cmap.end_count[i] || (i > 0 && a_cmap.start_count[i] <= a_cmap.end_count[i - 1]))
            return false;
    return true;
}

// A lean font's glyph of each code as the library would map it: the code's
// glyph in the face's character map for codes inside its segments.  A
// segment that only shifts its codes is worked out here; the library scans
// every segment for each code.
std::vector<HPDF_UINT16> faceGlyphMap(HPDF_FontDef a_def)
{
    std::vector<HPDF_UINT16> glyphs(kFullMapCodes, 0);
    const HPDF_TTF_CmapRange& cmap = ttAttr(a_def)->cmap;
    const bool ascending = segmentsAscend(cmap);
    for (HPDF_UINT i = 0; i < HPDF_UINT(cmap.seg_count_x2 / 2); ++i) {
        const bool shifted = ascending && cmap.id_range_offset && cmap.id_delta && cmap.id_range_offset[i] == 0;
        for (HPDF_UINT code = std::max<HPDF_UINT>(cmap.start_count[i], 1);
             code <= cmap.end_count[i] && code < kFullMapCodes; ++code)
            glyphs[code] = shifted ? HPDF_UINT16(code + HPDF_UINT(cmap.id_delta[i]))
                                   : HPDF_TTFontDef_GetGlyphid(a_def, HPDF_UINT16(code));
    }
    return glyphs;
}

// The old glyph of each CID, as the library's CID-to-glyph map holds it.
std::vector<HPDF_UINT16> readGlyphMap(HPDF_Dict a_map)
{
    HPDF_Stream stream = a_map->stream;
    std::vector<HPDF_BYTE> bytes(HPDF_Stream_Size(stream));
    HPDF_UINT size = HPDF_UINT(bytes.size());
    std::vector<HPDF_UINT16> glyphs;
    if (size == 0 || HPDF_Stream_Seek(stream, 0, HPDF_SEEK_SET) != HPDF_OK ||
        HPDF_Stream_Read(stream, bytes.data(), &size) != HPDF_OK)
        return glyphs;
    glyphs.reserve(size / 2);
    for (HPDF_UINT i = 0; i + 1 < size; i += 2)
        glyphs.push_back(HPDF_UINT16((bytes[i] << 8) | bytes[i + 1]));
    return glyphs;
}

// The codes of a font whose glyphs are used, with the codes it drew where
// its face has no glyph (CID = code point in our encodings), ascending.
std::vector<HPDF_UINT16> usedCodes(HPDF_Font a_font, const std::vector<HPDF_UINT16>& a_glyphOf)
{
    HPDF_TTFontDefAttr def = ttAttr(fontAttr(a_font)->fontdef);
    const FontState* state = hasIdentityToUnicode(a_font) ? findFontState(a_font) : nullptr;
    const std::vector<bool> none;
    const std::vector<bool>& drawn = state ? state->codesMarked : none;
    std::vector<HPDF_UINT16> codes;
    const size_t end = std::min<size_t>(std::max(a_glyphOf.size(), drawn.size()), 0x10000);
    const size_t mapped = std::min(end, a_glyphOf.size());
    const HPDF_UINT glyphCount = def->num_glyphs;
    const HPDF_BYTE* used = def->glyph_tbl.flgs;
    for (size_t code = 0; code < end; code++) {
        const HPDF_UINT16 glyph = code < mapped ? a_glyphOf[code] : 0;
        if ((glyph != 0 && glyph < glyphCount && used[glyph]) || (code < drawn.size() && drawn[code]))
            codes.push_back(HPDF_UINT16(code));
    }
    return codes;
}

HPDF_UINT16 glyphOfCode(const std::vector<HPDF_UINT16>& a_glyphOf, HPDF_UINT16 a_code)
{
    return a_code < a_glyphOf.size() ? a_glyphOf[a_code] : 0;
}

// The W array for the codes: runs of consecutive codes whose width is not
// the default width, as the library decides it.
HPDF_STATUS writeWidths(HPDF_Font a_font, const std::vector<HPDF_UINT16>& a_codes,
                        const std::vector<HPDF_UINT16>& a_glyphOf)
{
    HPDF_FontAttr attr = fontAttr(a_font);
    HPDF_Array widths = HPDF_Array_New(a_font->mmgr);
    HPDF_STATUS ret = widths ? HPDF_Dict_Add(attr->descendant_font, "W", widths) : HPDF_FAILD_TO_ALLOC_MEM;
    HPDF_Array run = nullptr;
    long previous = -2;
    for (size_t i = 0; ret == HPDF_OK && i < a_codes.size(); i++) {
        const HPDF_INT width = HPDF_TTFontDef_GetGidWidth(attr->fontdef, glyphOfCode(a_glyphOf, a_codes[i]));
        if (width == attr->fontdef->missing_width) {
            run = nullptr;
            continue;
        }
        if (!run || a_codes[i] != previous + 1) {
            run = HPDF_Array_New(a_font->mmgr);
            ret = run ? HPDF_Array_AddNumber(widths, a_codes[i]) : HPDF_FAILD_TO_ALLOC_MEM;
            ret = ret == HPDF_OK ? HPDF_Array_Add(widths, run) : ret;
        }
        ret = ret == HPDF_OK ? HPDF_Array_AddNumber(run, width) : ret;
        previous = a_codes[i];
    }
    return ret;
}

// The CID-to-glyph map up to the last code, in the subset's numbers; other
// codes go to the missing glyph.
HPDF_STATUS writeGlyphMap(HPDF_Font a_font, const std::vector<HPDF_UINT16>& a_codes,
                          const std::vector<HPDF_UINT16>& a_glyphOf, const FaceSubset& a_subset)
{
    std::vector<HPDF_BYTE> bytes(2 * (a_codes.empty() ? 1 : size_t(a_codes.back()) + 1), 0);
    for (HPDF_UINT16 code : a_codes) {
        const HPDF_UINT16 old = glyphOfCode(a_glyphOf, code);
        const HPDF_UINT16 glyph = old < a_subset.newGlyph.size() ? a_subset.newGlyph[old] : 0;
        bytes[2 * size_t(code)] = HPDF_BYTE(glyph >> 8);
        bytes[2 * size_t(code) + 1] = HPDF_BYTE(glyph);
    }
    HPDF_Stream stream = fontAttr(a_font)->map_stream->stream;
    HPDF_MemStream_FreeData(stream);
    return HPDF_Stream_Write(stream, bytes.data(), HPDF_UINT(bytes.size()));
}

std::vector<HPDF_UINT16> glyphMapOf(HPDF_Font a_font)
{
    return isLean(a_font) ? faceGlyphMap(fontAttr(a_font)->fontdef) : readGlyphMap(fontAttr(a_font)->map_stream);
}

// A lean font not cut gets the widths and glyph map the library gives a
// font of the whole face.
HPDF_STATUS completeLeanFont(HPDF_Font a_font)
{
    if (!isLean(a_font))
        return HPDF_OK;
    const std::vector<HPDF_UINT16> glyphOf = glyphMapOf(a_font);
    std::vector<HPDF_UINT16> codes(kFullMapCodes);
    for (size_t code = 0; code < codes.size(); code++)
        codes[code] = HPDF_UINT16(code);
    HPDF_STATUS ret = writeWidths(a_font, codes, glyphOf);
    std::vector<HPDF_BYTE> bytes(2 * glyphOf.size());
    for (size_t code = 0; code < glyphOf.size(); code++) {
        bytes[2 * code] = HPDF_BYTE(glyphOf[code] >> 8);
        bytes[2 * code + 1] = HPDF_BYTE(glyphOf[code]);
    }
    HPDF_Dict map = fontAttr(a_font)->map_stream;
    if (ret == HPDF_OK && map) {
        HPDF_MemStream_FreeData(map->stream);
        ret = HPDF_Stream_Write(map->stream, bytes.data(), HPDF_UINT(bytes.size()));
    }
    if (ret == HPDF_OK)
        fontState(a_font).leanGlyphMap = false;
    return ret;
}

HPDF_STATUS rewriteFont(HPDF_Font a_font, const FaceSubset& a_subset)
{
    const std::vector<HPDF_UINT16> glyphOf = glyphMapOf(a_font);
    const std::vector<HPDF_UINT16> codes = usedCodes(a_font, glyphOf);
    HPDF_STATUS ret = writeWidths(a_font, codes, glyphOf);
    if (ret == HPDF_OK)
        ret = writeGlyphMap(a_font, codes, glyphOf, a_subset);
    if (ret == HPDF_OK)
        rewriteToUnicode(a_font, codes);
    if (ret == HPDF_OK && isLean(a_font))
        fontState(a_font).leanGlyphMap = false;
    return ret;
}

// The library makes the face's descriptor when it first writes a font of
// it; it is made now without the whole face, and given the subset.
HPDF_STATUS embedSubset(HPDF_Font a_font, const FaceSubset& a_subset)
{
    HPDF_FontAttr attr = fontAttr(a_font);
    HPDF_FontDef def = attr->fontdef;
    ttAttr(def)->embedding = HPDF_FALSE;
    HPDF_STATUS ret = a_font->before_write_fn(a_font);
    ttAttr(def)->embedding = HPDF_TRUE;
    if (ret != HPDF_OK || !def->descriptor)
        return ret != HPDF_OK ? ret : HPDF_INVALID_FONTDEF_DATA;
    HPDF_Dict file = HPDF_DictStream_New(a_font->mmgr, attr->xref);
    if (!file)
        return HPDF_Error_GetCode(a_font->error);
    file->filter = a_font->filter;
    const HPDF_UINT length = HPDF_UINT(a_subset.file.size());
    ret = HPDF_Stream_Write(file->stream, a_subset.file.data(), length);
    ret += HPDF_Dict_AddNumber(file, "Length1", length);
    ret += HPDF_Dict_AddNumber(file, "Length2", 0);
    ret += HPDF_Dict_AddNumber(file, "Length3", 0);
    ret += HPDF_Dict_Add(def->descriptor, "FontFile2", file);
    ttAttr(def)->length1 = length;
    return ret == HPDF_OK ? ret : HPDF_Error_GetCode(a_font->error);
}

std::vector<HPDF_UINT16> usedGlyphs(HPDF_FontDef a_def)
{
    HPDF_TTFontDefAttr attr = ttAttr(a_def);
    std::vector<HPDF_UINT16> glyphs;
    for (HPDF_UINT glyph = 0; glyph < attr->num_glyphs; glyph++)
        if (attr->glyph_tbl.flgs[glyph])
            glyphs.push_back(HPDF_UINT16(glyph));
    return glyphs;
}

HPDF_STATUS subsetDef(HPDF_FontDef a_def, const std::vector<HPDF_Font>& a_fonts)
{
    FaceSubset subset;
    if (!canSubset(a_def, a_fonts) || !subsetFace(a_def, usedGlyphs(a_def), subset)) {
        // embedded whole, as the library does
        HPDF_STATUS ret = HPDF_OK;
        for (size_t i = 0; ret == HPDF_OK && i < a_fonts.size(); i++)
            ret = completeLeanFont(a_fonts[i]);
        return ret;
    }
    HPDF_STATUS ret = embedSubset(a_fonts.front(), subset);
    for (size_t i = 0; ret == HPDF_OK && i < a_fonts.size(); i++)
        ret = rewriteFont(a_fonts[i], subset);
    return ret;
}

} // namespace
} // namespace hpdfx

using namespace hpdfx;

extern "C" {

HPDF_STATUS HPDFX_SubsetFonts(HPDF_Doc pdf)
{
    if (!HPDF_HasDoc(pdf) || !pdf->font_mgr)
        return HPDF_INVALID_DOCUMENT;
    // Faces in the order their first font was made, so the file is the same
    // from one run to the next.
    std::vector<HPDF_FontDef> defs;
    std::map<HPDF_FontDef, std::vector<HPDF_Font>> fonts;
    for (HPDF_UINT i = 0; i < pdf->font_mgr->count; i++) {
        auto font = static_cast<HPDF_Font>(HPDF_List_ItemAt(pdf->font_mgr, i));
        HPDF_FontDef def = font ? fontAttr(font)->fontdef : nullptr;
        if (!def)
            continue;
        if (!fonts.count(def))
            defs.push_back(def);
        fonts[def].push_back(font);
    }
    HPDF_STATUS ret = HPDF_OK;
    for (size_t i = 0; ret == HPDF_OK && i < defs.size(); i++)
        ret = subsetDef(defs[i], fonts[defs[i]]);
    return ret == HPDF_OK ? ret : HPDF_RaiseError(&pdf->error, ret, 0);
}

} // extern "C"
