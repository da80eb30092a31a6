// Per-font state, relief chains, glyph coverage and the width function of
// each font kind.
#include "hpdfx_internal.h"

#include <unordered_map>

namespace hpdfx {
namespace {

std::unordered_map<HPDF_Font, FontState>& fonts()
{
    static std::unordered_map<HPDF_Font, FontState> table;
    return table;
}

// The library frees fonts with their document; our state goes with them.
void freeFont(HPDF_Dict font)
{
    auto it = fonts().find(font);
    if (it == fonts().end())
        return;
    HPDF_Dict_FreeFunc libraryFree = it->second.libraryFree;
    HPDFX_Font_FreeConvertersListAll(font);
    fonts().erase(font);
    if (libraryFree)
        libraryFree(font);
}

HPDF_INT simpleTrueTypeWidth(HPDF_Font font, HPDF_BYTE code)
{
    HPDF_FontAttr attr = fontAttr(font);
    if (attr->used[code] == 0) {
        HPDF_UNICODE unicode = HPDF_Encoder_ToUnicode(attr->encoder, code);
        attr->widths[code] = HPDF_TTFontDef_GetCharWidth(attr->fontdef, unicode);
        attr->used[code] = 1;
    }
    return attr->widths[code];
}

HPDF_INT compositeWidth(HPDF_Font font, HPDFX_UCS4 cp)
{
    HPDF_FontAttr attr = fontAttr(font);
    HPDF_FontDef def = attr->fontdef;
    if (def->type == HPDF_FONTDEF_TYPE_CID) {
        if (attr->writing_mode == HPDF_WMODE_VERTICAL)
            return static_cast<HPDF_CIDFontDefAttr>(def->attr)->DW2[1];
        return HPDF_CIDFontDef_GetCIDWidth(def, HPDFX_Encoder_ToCID(attr->encoder, cp));
    }
    if (cp > 0xFFFF)
        return def->missing_width;
    return HPDF_TTFontDef_GetCharWidth(def, HPDF_UINT16(cp));
}

} // namespace

FontState& fontState(HPDF_Font font)
{
    auto it = fonts().find(font);
    if (it != fonts().end())
        return it->second;
    FontState& state = fonts()[font];
    state.libraryFree = font->free_fn;
    font->free_fn = freeFont;
    return state;
}

FontState* findFontState(HPDF_Font font)
{
    auto it = fonts().find(font);
    return it == fonts().end() ? nullptr : &it->second;
}

HPDF_Font fontAtPosition(HPDF_Font head, unsigned position)
{
    HPDF_Font font = head;
    for (unsigned i = 0; font && i < position; ++i) {
        FontState* state = findFontState(font);
        font = state ? state->relief : nullptr;
    }
    return font;
}

bool isComposite(HPDF_Font font)
{
    HPDF_FontType type = fontAttr(font)->type;
    return type == HPDF_FONT_TYPE0_CID || type == HPDF_FONT_TYPE0_TT;
}

bool isVertical(HPDF_Font font)
{
    return fontAttr(font)->writing_mode == HPDF_WMODE_VERTICAL;
}

// Fonts on the library's UTF-8 encoder are written Identity-H: two-byte
// CIDs equal to the code point.
bool isCidText(HPDF_Font head, unsigned position)
{
    HPDF_Font font = head;
    for (unsigned i = 0; i < position; ++i) {
        FontState* state = findFontState(font);
        if (!state || !state->relief)
            break;
        font = state->relief;
    }
    HPDF_FontAttr attr = fontAttr(font);
    return attr->type == HPDF_FONT_TYPE0_TT && attr->encoder->encode_text_fn != nullptr;
}

bool fontCovers(HPDF_Font font, HPDFX_UCS4 cp)
{
    HPDF_FontAttr attr = fontAttr(font);
    HPDF_FontDef def = attr->fontdef;
    if (def->type == HPDF_FONTDEF_TYPE_CID)
        return HPDFX_Encoder_ToCID(attr->encoder, cp) != 0;
    if (def->type != HPDF_FONTDEF_TYPE_TRUETYPE || cp > 0xFFFF)
        return false;
    HPDF_UINT16 gid = HPDF_TTFontDef_GetGlyphid(def, HPDF_UINT16(cp));
    return gid != 0 && gid < static_cast<HPDF_TTFontDefAttr>(def->attr)->num_glyphs;
}

void markGlyphUsed(HPDF_Font font, HPDFX_UCS4 cp)
{
    HPDF_FontDef def = fontAttr(font)->fontdef;
    if (def->type == HPDF_FONTDEF_TYPE_TRUETYPE && cp <= 0xFFFF)
        HPDF_TTFontDef_GetCharWidth(def, HPDF_UINT16(cp));
}

CharInfo charWidth(HPDF_Font head, const HPDF_BYTE* text, HPDF_UINT avail, unsigned position)
{
    HPDF_FontAttr headAttr = fontAttr(head);
    CharInfo info{0, codeLength(headAttr->encoder, text, avail), 0};
    if (info.bytes == 0) {
        static const HPDF_BYTE zeros[4] = {0, 0, 0, 0};
        info.bytes = 1;
        info.cp = HPDFX_Encoder_ToUcs4(headAttr->encoder, zeros, 0);
    } else {
        info.cp = HPDFX_Encoder_ToUcs4(headAttr->encoder, text, info.bytes);
    }
    if (headAttr->type == HPDF_FONT_TYPE1) {
        info.width = headAttr->widths[text[0]];
        return info;
    }
    HPDF_Font font = fontAtPosition(head, position);
    if (!font)
        info.width = headAttr->fontdef->missing_width;
    else if (fontAttr(font)->type == HPDF_FONT_TRUETYPE)
        info.width = simpleTrueTypeWidth(font, text[0]);
    else if (isComposite(font))
        info.width = compositeWidth(font, info.cp);
    return info;
}

HPDF_STATUS normalizeOnFirstUse(HPDF_Font font)
{
    // Our encodings keep normalised numbers from their set-up on; nothing
    // else carries a host-order number.
    fontState(font);
    return HPDF_OK;
}

HPDF_UINT unitSize(HPDF_UINT charEnc)
{
    static const HPDF_UINT sizes[HPDFX_CHARENC_COUNT] = {1, 1, 2, 4, 2, 4};
    return charEnc < HPDFX_CHARENC_COUNT ? sizes[charEnc] : 1;
}

} // namespace hpdfx

using namespace hpdfx;

extern "C" {

HPDF_STATUS HPDFX_Font_SetReliefFont(HPDF_Font font, HPDF_Font relief)
{
    if (!HPDF_Font_Validate(font))
        return HPDF_INVALID_FONT;
    if (!relief) {
        fontState(font).relief = nullptr;
        return HPDF_OK;
    }
    if (!HPDF_Font_Validate(relief))
        return HPDF_INVALID_FONT;
    if (fontAttr(font)->type == HPDF_FONT_TYPE1 || fontAttr(relief)->type == HPDF_FONT_TYPE1)
        return HPDF_RaiseError(font->error, HPDF_UNSUPPORTED_FONT_TYPE, 0);
    HPDF_Encoder fe = fontAttr(font)->encoder;
    HPDF_Encoder re = fontAttr(relief)->encoder;
    if (fe != re && (charEncOf(re) == 0 || charEncOf(re) != charEncOf(fe)))
        return HPDF_RaiseError(font->error, HPDFX_RELIEF_ENCODING_MISMATCH, 0);
    for (HPDF_Font f = relief; f; f = fontAtPosition(f, 1))
        if (f == font)
            return HPDF_RaiseError(font->error, HPDFX_RELIEF_LOOP, 0);
    fontState(font).relief = relief;
    return HPDF_OK;
}

HPDF_Font HPDFX_Font_GetReliefFont(HPDF_Font font, HPDFX_UCS4 cp, HPDF_BYTE* position)
{
    if (position)
        *position = 0;
    if (!HPDF_Font_Validate(font))
        return nullptr;
    if (fontAttr(font)->fontdef->type == HPDF_FONTDEF_TYPE_TYPE1)
        return font;
    HPDF_Font f = font;
    for (unsigned pos = 0; f && pos < HPDFX_MAX_CHAIN; ++pos) {
        if (fontCovers(f, cp)) {
            if (position)
                *position = HPDF_BYTE(pos);
            return f;
        }
        FontState* state = findFontState(f);
        f = state ? state->relief : nullptr;
    }
    return nullptr;
}

HPDF_UINT HPDFX_Font_StrLen(HPDF_Font font, const char* text, HPDF_INT maxLen)
{
    if (!text || !HPDF_Font_Validate(font))
        return 0;
    auto bytes = reinterpret_cast<const HPDF_BYTE*>(text);
    const HPDF_UINT unit = unitSize(HPDFX_Font_GetSourceCharEnc(font));
    const HPDF_UINT limit = maxLen < 0 ? 0xFFFFFFFFu : HPDF_UINT(maxLen);
    HPDF_UINT len = 0;
    while (len < limit) {
        bool allZero = true;
        for (HPDF_UINT i = 0; i < unit && allZero; ++i)
            allZero = bytes[len + i] == 0;
        if (allZero)
            break;
        len += unit;
    }
    return len;
}

HPDF_UINT HPDFX_Font_GetTextCache(HPDF_Font font, const HPDF_BYTE** text,
                                  const HPDF_BYTE** attributes)
{
    FontState* state = HPDF_Font_Validate(font) ? findFontState(font) : nullptr;
    if (text)
        *text = state ? state->cache : nullptr;
    if (attributes)
        *attributes = state && state->cache ? state->attributes() : nullptr;
    return state ? state->length : 0;
}

} // extern "C"
