// Per-font state, glyph coverage and the width function of each font kind.
#include "hpdfx_internal.h"

#include <unordered_map>

namespace hpdfx {
namespace {

// Entries of an unordered_map stay at their address when others are added or the table grows. The
// pointers in g_recent and the references handed out by fontState rely on that; only erasing a
// font's own entry ends them.
std::unordered_map<HPDF_Font, FontState>& fonts()
{
    static std::unordered_map<HPDF_Font, FontState> table;
    return table;
}

const size_t kRecent = 4;
std::pair<HPDF_Font, FontState*> g_recent[kRecent] = {};
size_t g_nextRecent = 0;

// The library frees fonts with their document; our state goes with them.
void freeFont(HPDF_Dict font)
{
    auto it = fonts().find(font);
    if (it == fonts().end())
        return;
    // Copied out now because the entry holding it is erased before the library's function is
    // called.
    HPDF_Dict_FreeFunc libraryFree = it->second.libraryFree;
    HPDFX_Font_FreeConvertersListAll(font);
    // Freeing the converters looks the state up again: it is forgotten only
    // now, or a font made later at this address would find it.
    for (auto& entry : g_recent)
        if (entry.first == font)
            entry = {nullptr, nullptr};
    fonts().erase(font);
    if (libraryFree)
        libraryFree(font);
}

// Marks an advance not looked up yet. 0 would not do, since it is a valid width.
const HPDF_INT16 kUnknownAdvance = -32768;

// Fills the library's own width table one code at a time, with used[code] telling whether the
// entry is valid. The library's width lookup also marks the glyph for embedding, so measuring a
// code here has that effect too.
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
        // In vertical writing the advance is the definition's default vertical displacement, the
        // same for every character.
        if (attr->writing_mode == HPDF_WMODE_VERTICAL)
            return static_cast<HPDF_CIDFontDefAttr>(def->attr)->DW2[1];
        return HPDF_CIDFontDef_GetCIDWidth(def, HPDFX_Encoder_ToCID(attr->encoder, cp));
    }
    if (cp > 0xFFFF)
        cp = 0xFFFD; // what the 16-bit glyph lookup draws there
    // One slot for each 16-bit code, made on the first TrueType measurement, so fonts that are
    // never measured this way do not pay for the table.
    std::vector<HPDF_INT16>& advances = fontState(font).advances;
    if (advances.empty())
        advances.assign(0x10000, kUnknownAdvance);
    HPDF_INT16& w = advances[cp];
    if (w == kUnknownAdvance)
        w = HPDF_TTFontDef_GetGidWidth(def, HPDF_TTFontDef_GetGlyphid(def, HPDF_UINT16(cp)));
    return w;
}

const HPDF_UINT16 kArgsAreWords = 0x0001, kHasScale = 0x0008, kMoreComponents = 0x0020,
                  kHasXYScale = 0x0040, kHasTwoByTwo = 0x0080;

// Reads a big-endian number: the bytes 01 20 give 0x0120, or 288. The ok flag is sticky: once a
// read has failed, later calls leave the stream alone, so a caller can make several reads and test
// once.
HPDF_UINT16 readUInt16(HPDF_Stream stream, bool& ok)
{
    HPDF_BYTE b[2] = {0, 0};
    HPDF_UINT size = 2;
    ok = ok && HPDF_Stream_Read(stream, b, &size) == HPDF_OK && size == 2;
    return HPDF_UINT16((b[0] << 8) | b[1]);
}

// The library embeds a composite glyph without all of its components, so
// they are marked here, once per glyph and font.
void markComponents(HPDF_FontDef def, HPDF_UINT16 gid, std::vector<bool>& done, int depth)
{
    auto attr = static_cast<HPDF_TTFontDefAttr>(def->attr);
    // The glyph number is checked first because it indexes done and the offset table. Marking done
    // before descending stops glyphs that refer to each other from recursing for ever, and the
    // depth limit bounds the nesting.
    if (gid >= attr->num_glyphs || done[gid] || depth > 8 || !attr->embedding || !attr->stream)
        return;
    done[gid] = true;
    attr->glyph_tbl.flgs[gid] = 1;
    // The short form of the glyph offset table stores half the byte offset: an entry of 150 means
    // byte 300. The long form stores bytes.
    const HPDF_UINT unit = attr->header.index_to_loc_format == 0 ? 2 : 1;
    const HPDF_UINT32 start = attr->glyph_tbl.offsets[gid], end = attr->glyph_tbl.offsets[gid + 1];
    // Equal offsets mean a glyph without an outline, such as a space, so there is nothing to read.
    if (end <= start)
        return;
    HPDF_Stream s = attr->stream;
    bool ok = HPDF_Stream_Seek(s, attr->glyph_tbl.base_offset + start * unit, HPDF_SEEK_SET) == HPDF_OK;
    // The glyph starts with its contour count, which is negative for a composite. A simple glyph
    // has no components and ends here.
    if (HPDF_INT16(readUInt16(s, ok)) >= 0 || !ok)
        return;
    // Skips the bounding box, four 16-bit numbers, to reach the first component record.
    ok = HPDF_Stream_Seek(s, 8, HPDF_SEEK_CUR) == HPDF_OK;
    std::vector<HPDF_UINT16> components;
    HPDF_UINT16 flags = kMoreComponents;
    while (ok && (flags & kMoreComponents)) {
        flags = readUInt16(s, ok);
        components.push_back(readUInt16(s, ok));
        // Steps over the component's placement: two arguments of one or two bytes each, then an
        // optional scale. Flags 0x0061 give 4 + 4 = 8 bytes, and bit 0x0020 among them says that
        // another record follows.
        HPDF_INT skip = (flags & kArgsAreWords) ? 4 : 2;
        skip += (flags & kHasScale) ? 2 : (flags & kHasXYScale) ? 4 : (flags & kHasTwoByTwo) ? 8 : 0;
        ok = ok && HPDF_Stream_Seek(s, skip, HPDF_SEEK_CUR) == HPDF_OK;
    }
    // Descending waits until the whole list is read, because each call moves the position of the
    // same stream.
    for (HPDF_UINT16 component : components)
        markComponents(def, component, done, depth + 1);
}

} // namespace

// Gives the font's state, creating it on first use. Creation also hooks the font's free function,
// so the font must be a live one; findFontState is the lookup without these effects.
FontState& fontState(HPDF_Font font)
{
    if (FontState* state = findFontState(font))
        return *state;
    FontState& state = fonts()[font];
    // The library's free function is saved before it is replaced, as freeFont has to call it. The
    // entry is in place before rewriteToUnicode runs, so a lookup made from there finds it and
    // does not set the font up twice.
    state.libraryFree = font->free_fn;
    font->free_fn = freeFont;
    rewriteToUnicode(font);
    return state;
}

FontState* findFontState(HPDF_Font font)
{
    // Chains are walked font by font: a small cache of the last lookups.
    for (const auto& entry : g_recent)
        if (entry.first == font)
            return entry.second;
    auto it = fonts().find(font);
    if (it == fonts().end())
        return nullptr;
    // The slots are overwritten in turn, the oldest first. Misses are not remembered, since the
    // state may be created right after one.
    g_recent[g_nextRecent] = {font, &it->second};
    g_nextRecent = (g_nextRecent + 1) % kRecent;
    return &it->second;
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

bool fontCovers(HPDF_Font font, FontState& state, HPDFX_UCS4 cp)
{
    HPDF_FontAttr attr = fontAttr(font);
    return defCovers(attr->fontdef, attr->encoder, state.coverage, cp);
}

bool defCovers(HPDF_FontDef def, HPDF_Encoder encoder, std::vector<HPDF_BYTE>& coverage,
               HPDFX_UCS4 cp)
{
    if (def->type == HPDF_FONTDEF_TYPE_CID)
        return HPDFX_Encoder_ToCID(encoder, cp) != 0;
    if (def->type != HPDF_FONTDEF_TYPE_TRUETYPE || cp > 0xFFFF)
        return false;
    // The library's glyph lookup scans the character map, and fallback asks
    // every chain font for every character: the answers are kept.
    if (coverage.empty())
        coverage.resize(0x10000);
    // 0 is not asked yet, 1 is not covered and 2 is covered. A glyph number of 0 or beyond the
    // font's glyph count is stored as 1.
    HPDF_BYTE& known = coverage[cp];
    if (known == 0) {
        HPDF_UINT16 gid = HPDF_TTFontDef_GetGlyphid(def, HPDF_UINT16(cp));
        known = gid != 0 && gid < static_cast<HPDF_TTFontDefAttr>(def->attr)->num_glyphs ? 2 : 1;
    }
    return known == 2;
}

void markGlyphUsed(HPDF_Font font, HPDFX_UCS4 cp)
{
    HPDF_FontDef def = fontAttr(font)->fontdef;
    if (def->type != HPDF_FONTDEF_TYPE_TRUETYPE || cp > 0xFFFF)
        return;
    // Every drawn character comes here; the glyph lookups are made once.
    FontState& state = fontState(font);
    if (state.codesMarked.empty())
        state.codesMarked.resize(0x10000);
    if (state.codesMarked[cp])
        return;
    state.codesMarked[cp] = true;
    // Called for its side effect: the library marks the glyph for embedding while finding its
    // width. The width itself is dropped.
    HPDF_TTFontDef_GetCharWidth(def, HPDF_UINT16(cp));
    auto attr = static_cast<HPDF_TTFontDefAttr>(def->attr);
    if (state.glyphsMarked.empty())
        state.glyphsMarked.resize(attr->num_glyphs);
    // glyphsMarked goes by glyph and codesMarked by code, so two codes sharing a glyph read its
    // outline once.
    markComponents(def, HPDF_TTFontDef_GetGlyphid(def, HPDF_UINT16(cp)), state.glyphsMarked, 0);
}

// Measures the character at text: the head font's encoder splits and decodes it, and the font at
// the given position of the chain supplies the width. The text must hold at least one byte, as
// single-byte fonts index their widths with text[0].
CharInfo charWidth(HPDF_Font head, const HPDF_BYTE* text, HPDF_UINT avail, unsigned position)
{
    HPDF_FontAttr headAttr = fontAttr(head);
    CharInfo info{0, codeLength(headAttr->encoder, text, avail), 0};
    // With no complete code left, one byte is still consumed so that loops over the text end, and
    // the encoder is handed zeros instead of the partial bytes.
    if (info.bytes == 0) {
        static const HPDF_BYTE zeros[4] = {0, 0, 0, 0};
        info.bytes = 1;
        info.cp = decodeCode(headAttr->encoder, zeros, 0);
    } else {
        info.cp = decodeCode(headAttr->encoder, text, info.bytes);
    }
    if (headAttr->type == HPDF_FONT_TYPE1) {
        info.width = headAttr->widths[text[0]];
        return info;
    }
    HPDF_Font font = fontAtPosition(head, position);
    // With no font at that position, the head font's missing width stands in.
    if (!font)
        info.width = headAttr->fontdef->missing_width;
    else if (fontAttr(font)->type == HPDF_FONT_TRUETYPE)
        info.width = simpleTrueTypeWidth(font, text[0]);
    else if (isComposite(font))
        info.width = compositeWidth(font, info.cp);
    return info;
}

// Makes sure the font's state and free hook exist. It reports success in every case.
HPDF_STATUS normalizeOnFirstUse(HPDF_Font font)
{
    // Our encodings keep normalised numbers from their set-up on; nothing
    // else carries a host-order number.
    fontState(font);
    return HPDF_OK;
}

// Bytes in one code unit of a source encoding; a number outside the table counts as single bytes.
// HPDFX_Font_StrLen steps by this size.
HPDF_UINT unitSize(HPDF_UINT charEnc)
{
    static const HPDF_UINT sizes[HPDFX_CHARENC_COUNT] = {1, 1, 2, 4, 2, 4};
    return charEnc < HPDFX_CHARENC_COUNT ? sizes[charEnc] : 1;
}

} // namespace hpdfx

using namespace hpdfx;

extern "C" {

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
        // The text ends at a unit made wholly of zero bytes. With two-byte units, 00 41 does not
        // end it although it holds a zero, while 00 00 does.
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
    // Looks the state up without creating it, so asking about a font that has none leaves it
    // unchanged and gives null pointers and length 0.
    FontState* state = HPDF_Font_Validate(font) ? findFontState(font) : nullptr;
    if (text)
        *text = state ? state->cache : nullptr;
    if (attributes)
        *attributes = state && state->cache ? state->attributes() : nullptr;
    return state ? state->length : 0;
}

} // extern "C"
