// Getting TrueType fonts in two-byte encodings quickly.  For an encoding
// that is not a plain CMap (UTF-8 and ours) the library builds the font's
// glyph map by looking every one of the 65536 codes up in the character
// map, one linear scan of its segments each.  While the font is made the
// encoding is shown as a CMap holding, code for code, only the codes inside
// the segments: codes outside them have no glyph, so the map comes out the
// same but for code 0, which is never drawn.  A lean font is made with a
// one-code map and widths; the subsetter gives it its real ones on saving.
#include "hpdfx_internal.h"

#include <cstring>

namespace hpdfx {
namespace {

bool segmentedTrueType(HPDF_FontDef def)
{
    if (!def || def->type != HPDF_FONTDEF_TYPE_TRUETYPE)
        return false;
    const HPDF_TTF_CmapRange& cmap = static_cast<HPDF_TTFontDefAttr>(def->attr)->cmap;
    return cmap.format == 4 && cmap.seg_count_x2 > 0 && cmap.end_count && cmap.start_count;
}

// Maps each code inside the segments to itself and every other code but the
// last, which keeps the map's length, to nothing.
void showSegmentsOnly(HPDF_CMapEncoderAttr a_attr, const HPDF_TTF_CmapRange& a_cmap)
{
    std::memset(a_attr->cid_map, 0, sizeof a_attr->cid_map);
    for (HPDF_UINT i = 0; i < HPDF_UINT(a_cmap.seg_count_x2 / 2); ++i) {
        for (HPDF_UINT code = a_cmap.start_count[i]; code <= a_cmap.end_count[i]; ++code) {
            a_attr->cid_map[code >> 8][code & 0xFF] = HPDF_UINT16(code);
            a_attr->unicode_map[code >> 8][code & 0xFF] = HPDF_UNICODE(code);
        }
    }
    a_attr->cid_map[0xFF][0xFF] = 0xFFFF;
    a_attr->unicode_map[0xFF][0xFF] = 0xFFFF;
}

// The shortest map the library accepts: its widths and glyph map then cover
// code 0 alone.
void showOneCode(HPDF_CMapEncoderAttr a_attr)
{
    std::memset(a_attr->cid_map, 0, sizeof a_attr->cid_map);
    a_attr->cid_map[0][1] = 1;
    a_attr->unicode_map[0][1] = 1;
}

// The encoder's tables, put back when the font is made.
struct SavedTables {
    explicit SavedTables(HPDF_Encoder a_encoder)
        : encoder(a_encoder), attr(static_cast<HPDF_CMapEncoderAttr>(a_encoder->attr)),
          toUnicode(a_encoder->to_unicode_fn)
    {
        std::memcpy(cids, attr->cid_map, sizeof cids);
        std::memcpy(unicodes, attr->unicode_map, sizeof unicodes);
    }
    ~SavedTables()
    {
        std::memcpy(attr->cid_map, cids, sizeof cids);
        std::memcpy(attr->unicode_map, unicodes, sizeof unicodes);
        encoder->to_unicode_fn = toUnicode;
    }
    HPDF_Encoder encoder;
    HPDF_CMapEncoderAttr attr;
    HPDF_Encoder_ToUnicode_Func toUnicode;
    HPDF_UINT16 cids[256][256];
    HPDF_UNICODE unicodes[256][256];
};

} // namespace
} // namespace hpdfx

using namespace hpdfx;

namespace {

HPDF_Font getFont(HPDF_Doc a_pdf, const char* a_fontName, const char* a_encodingName, bool a_lean)
{
    if (!HPDF_HasDoc(a_pdf) || !a_fontName || !a_encodingName || HPDF_Doc_FindFont(a_pdf, a_fontName, a_encodingName))
        return HPDF_GetFont(a_pdf, a_fontName, a_encodingName);
    HPDF_FontDef def = HPDF_Doc_FindFontDef(a_pdf, a_fontName);
    HPDF_Encoder encoder = HPDF_Doc_FindEncoder(a_pdf, a_encodingName);
    if (!segmentedTrueType(def) || !encoder || encoder->type != HPDF_ENCODER_TYPE_DOUBLE_BYTE)
        return HPDF_GetFont(a_pdf, a_fontName, a_encodingName);
    auto saved = std::make_unique<SavedTables>(encoder);
    if (a_lean)
        showOneCode(saved->attr);
    else
        showSegmentsOnly(saved->attr, static_cast<HPDF_TTFontDefAttr>(def->attr)->cmap);
    encoder->to_unicode_fn = HPDF_CMapEncoder_ToUnicode;
    HPDF_Font font = HPDF_GetFont(a_pdf, a_fontName, a_encodingName);
    if (font && a_lean)
        fontState(font).leanGlyphMap = true;
    return font;
}

} // namespace

extern "C" {

HPDF_Font HPDFX_GetFont(HPDF_Doc pdf, const char* font_name, const char* encoding_name)
{
    return getFont(pdf, font_name, encoding_name, false);
}

HPDF_Font HPDFX_GetLeanFont(HPDF_Doc pdf, const char* font_name, const char* encoding_name)
{
    return getFont(pdf, font_name, encoding_name, true);
}

} // extern "C"
