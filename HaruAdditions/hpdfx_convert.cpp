// Converting a text into a font's text cache (text bytes and one attribute
// byte per text byte naming the chain font that draws it) and measuring it.
#include "hpdfx_internal.h"

#include <cstring>

namespace hpdfx {
namespace {

struct CodeRangeU {
    HPDFX_UCS4 first;
    HPDFX_UCS4 last;
};

// Controls, marks and specials that are never drawn.
const CodeRangeU kDropped[] = {
    {0x0000, 0x001F}, {0x007F, 0x009F}, {0x00AD, 0x00AD}, {0x200B, 0x200F},
    {0x202A, 0x202E}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFF0, 0xFFFF}};

bool isDropped(HPDFX_UCS4 cp)
{
    for (const CodeRangeU& r : kDropped)
        if (cp >= r.first && cp <= r.last)
            return true;
    return false;
}

struct Decoded {
    HPDF_UINT bytes;
    HPDFX_UCS4 cp;
};

Decoded decodeAt(HPDF_Encoder encoder, const HPDF_BYTE* text, HPDF_UINT avail)
{
    static const HPDF_BYTE zeros[4] = {0, 0, 0, 0};
    HPDF_UINT n = codeLength(encoder, text, avail);
    // A code length of 0 still uses up one byte, so loops over the text always move on.
    if (n == 0)
        return {1, decodeCode(encoder, zeros, 0)};
    return {n, decodeCode(encoder, text, n)};
}

// Starts at 1 because a convertedEpoch of 0 marks a conversion that must not be reused.
unsigned g_conversionEpoch = 1;

const HPDFX_UCS4 kKnownPositions = 0x100;
const HPDF_BYTE kUnknownPosition = 0xFF;

HPDF_BYTE lookUpPosition(HPDF_Font font, HPDFX_UCS4 cp)
{
    // Stays 0 when no font in the chain draws cp, so such a character goes to the head font.
    HPDF_BYTE position = 0;
    HPDFX_Font_GetReliefFont(font, cp, &position);
    return position;
}

// The chain position drawing cp; a text's common characters are looked up
// along the chain once until the chain changes.
HPDF_BYTE reliefPosition(HPDF_Font font, FontState& state, HPDFX_UCS4 cp)
{
    // Only code points below 0x100 are kept in the table: U+00E9 is looked up once per epoch,
    // U+4E00 every time.
    if (cp >= kKnownPositions)
        return lookUpPosition(font, cp);
    if (state.positionEpoch != g_conversionEpoch || state.positions.size() != kKnownPositions) {
        state.positions.assign(kKnownPositions, kUnknownPosition);
        state.positionEpoch = g_conversionEpoch;
    }
    if (state.positions[cp] != kUnknownPosition)
        return state.positions[cp];
    const HPDF_BYTE position = lookUpPosition(font, cp);
    if (state.positionEpoch != g_conversionEpoch) {
        // Looking up made a chain font: what was known before may differ now.
        state.positions.assign(kKnownPositions, kUnknownPosition);
        state.positionEpoch = g_conversionEpoch;
    }
    state.positions[cp] = position;
    return position;
}

// Gives every byte of a character the same attribute, so that filterText can move text and
// attributes alike. U+FFF9 starts annotated text, U+FFFA the annotation, and U+FFFB ends it; a
// flag lasts until the next marker.
void setReliefFontIndex(HPDF_Font font, FontState& state)
{
    HPDF_Encoder encoder = fontAttr(font)->encoder;
    HPDF_BYTE* text = state.cache;
    HPDF_BYTE* attrs = state.attributes();
    HPDF_BYTE flags = 0;
    for (HPDF_UINT i = 0; i < state.length;) {
        Decoded d = decodeAt(encoder, text + i, state.length - i);
        const HPDF_BYTE position = reliefPosition(font, state, d.cp);
        if (d.cp == 0xFFF9)
            flags = HPDFX_ATTR_ANNOTATED;
        else if (d.cp == 0xFFFA)
            flags = HPDFX_ATTR_ANNOTATION;
        else if (d.cp == 0xFFFB)
            flags = 0;
        std::memset(attrs + i, flags | position, d.bytes);
        i += d.bytes;
    }
}

// Closes the gaps in place: kept never passes i, so no unread byte is overwritten. It has to run
// after setReliefFontIndex, as the annotation markers are among the dropped codes and would be
// gone.
void filterText(HPDF_Font font, FontState& state)
{
    HPDF_Encoder encoder = fontAttr(font)->encoder;
    HPDF_BYTE* text = state.cache;
    HPDF_BYTE* attrs = state.attributes();
    HPDF_UINT kept = 0;
    HPDFX_UCS4 last = 0;
    for (HPDF_UINT i = 0; i < state.length;) {
        Decoded d = decodeAt(encoder, text + i, state.length - i);
        last = d.cp;
        if (!isDropped(d.cp)) {
            std::memmove(text + kept, text + i, d.bytes);
            std::memmove(attrs + kept, attrs + i, d.bytes);
            kept += d.bytes;
        }
        i += d.bytes;
    }
    // last is set for dropped codes too, so this sees a soft hyphen that ends the text. In UTF-8,
    // "co" and U+00AD take 4 bytes: 2 are kept and the hyphen makes 3.
    if (last == 0x00AD) {
        // A soft hyphen at the end becomes a visible hyphen.
        HPDF_BYTE hyphen[4] = {0x2D, 0, 0, 0};
        HPDF_UINT enc = charEncOf(encoder);
        HPDF_UINT n = enc <= 1 ? 1 : HPDFX_UTFEncodeTable[enc](hyphen, 0x2D);
        // The hyphen may be drawn by another chain font than the soft hyphen, so its position is
        // looked up anew.
        HPDF_BYTE position = 0;
        HPDFX_Font_GetReliefFont(font, 0x2D, &position);
        std::memcpy(text + kept, hyphen, n);
        std::memset(attrs + kept, position, n);
        kept += n;
    }
    state.length = kept;
}

// Growths multiply since each converter works on the output of the one before: 2 and 3 need room
// for 6 times the text.
HPDF_UINT growthFactor(const FontState& state)
{
    HPDF_UINT factor = 1;
    for (HPDFX_Converter c : state.lists[state.selected])
        factor *= c->growth;
    return factor;
}

// Doubles from 256, so a need of 600 gives 1024. When the size changes the old bytes are freed,
// not copied, so the caller must have voided the kept conversion before.
HPDF_STATUS reserveCache(HPDF_Font font, FontState& state, HPDF_UINT need)
{
    HPDF_UINT capacity = state.capacity == 0 ? 256 : state.capacity;
    while (capacity < need)
        capacity *= 2;
    if (capacity == state.capacity)
        return HPDF_OK;
    if (state.cache)
        HPDF_FreeMem(font->mmgr, state.cache);
    state.cache = static_cast<HPDF_BYTE*>(HPDF_GetMem(font->mmgr, capacity));
    state.capacity = state.cache ? capacity : 0;
    if (!state.cache)
        return HPDF_CheckError(font->error);
    return HPDF_OK;
}

// Runs the list from its last converter to its first, switching between the halves of the cache so
// that none reads where it writes. Index 0 is even, so the final run leaves the text at the start
// of the cache: with three converters the output goes to the first, second and first half.
void applyConverters(FontState& state, const HPDF_BYTE* text, HPDF_UINT len)
{
    const auto& list = state.lists[state.selected];
    const HPDF_UINT half = state.capacity / 2;
    if (list.empty()) {
        std::memcpy(state.cache, text, len);
        state.length = len;
        return;
    }
    const HPDF_BYTE* src = text;
    for (size_t i = list.size(); i-- > 0;) {
        HPDF_BYTE* dst = (i % 2) ? state.cache + half : state.cache;
        len = list[i]->convert_fn(list[i], 0, src, len, dst);
        src = dst;
    }
    state.length = len;
}

// The epoch stands for changes to chains, which can alter the result though text and flags are the
// same.
bool isConverted(const FontState& state, HPDF_UINT flags, const HPDF_BYTE* text, HPDF_UINT len)
{
    return state.convertedEpoch == g_conversionEpoch && state.convertedFlags == flags && state.cache &&
           state.convertedText.size() == len && state.convertedText.compare(0, len, reinterpret_cast<const char*>(text), len) == 0;
}

} // namespace

void conversionsChanged() { ++g_conversionEpoch; }

HPDF_STATUS convertText(HPDF_Font font, HPDF_UINT flags, const HPDF_BYTE* text, HPDF_UINT len)
{
    if (!text)
        return HPDF_OK;
    FontState& state = fontState(font);
    if (len == 0)
        len = HPDFX_Font_StrLen(font, reinterpret_cast<const char*>(text), HPDFX_MAX_TEXT_LEN);
    if (isConverted(state, flags, text, len))
        return HPDF_OK;
    // Cleared before the cache is touched, so that a failed allocation does not leave an old
    // conversion looking valid.
    state.convertedEpoch = 0;
    state.length = 0;
    state.cachedWidth = HPDF_TextWidth{0, 0, 0, 0};
    // Twice the grown length, since applyConverters works in two halves: 100 bytes at growth 3 ask
    // for 600, so each half holds at least 300.
    HPDF_STATUS ret = reserveCache(font, state, 2 * growthFactor(state) * len);
    if (ret != HPDF_OK)
        return ret;
    applyConverters(state, text, len);
    if (state.hasRelief())
        setReliefFontIndex(font, state);
    else
        std::memset(state.attributes(), 0, state.length);
    if (!(flags & HPDFX_CONVERT_KEEP_ALL))
        filterText(font, state);
    state.convertedText.assign(reinterpret_cast<const char*>(text), len);
    state.convertedFlags = flags;
    // Read only now, since loading or making chain fonts on the way may have raised the epoch.
    state.convertedEpoch = g_conversionEpoch;
    return HPDF_OK;
}

} // namespace hpdfx

using namespace hpdfx;

extern "C" {

HPDF_STATUS HPDFX_Font_ConvertText(HPDF_Font font, HPDF_UINT flags, const char* text,
                                   HPDF_UINT len)
{
    if (!HPDF_Font_Validate(font))
        return HPDF_INVALID_FONT;
    return convertText(font, flags, reinterpret_cast<const HPDF_BYTE*>(text), len);
}

HPDF_TextWidth HPDFX_Font_TextCacheWidth(HPDF_Font font, HPDF_BOOL includeAnnotation,
                                         HPDF_UINT first, HPDF_UINT end)
{
    HPDF_TextWidth tw = {0, 0, 0, 0};
    FontState* state = HPDF_Font_Validate(font) ? findFontState(font) : nullptr;
    if (!state || !state->cache) {
        // With nothing converted the answer is one word of no width, the same as for an empty
        // text.
        tw.numwords = 1;
        return tw;
    }
    end = std::min(end, state->length);
    const HPDF_BYTE* attrs = state->attributes();
    bool lastWasSpace = false;
    for (HPDF_UINT i = first; i < end;) {
        unsigned position = attrs[i] & HPDFX_ATTR_POSITION;
        CharInfo c = charWidth(font, state->cache + i, state->length - i, position);
        lastWasSpace = false;
        if (!(attrs[i] & HPDFX_ATTR_ANNOTATION) || includeAnnotation) {
            tw.width += c.width;
            tw.numchars += 1;
            // Word spacing in PDF applies to the single-byte code 32 only, so a space in two-byte
            // CID text is not counted.
            if (c.cp == 0x20 && c.bytes == 1 && !isCidText(font, position)) {
                tw.numwords += 1;
                tw.numspace += 1;
                lastWasSpace = true;
            }
        }
        i += c.bytes;
    }
    // Words are counted at their closing space, so a last word without one is added here: "a b"
    // gives 2 and "a " gives 1.
    if (!lastWasSpace)
        tw.numwords += 1;
    return tw;
}

HPDF_TextWidth HPDFX_Font_TextWidth(HPDF_Font font, const HPDF_BYTE* text, HPDF_UINT len)
{
    HPDF_TextWidth zero = {0, 0, 0, 0};
    if (!HPDF_Font_Validate(font))
        return zero;
    if (len > 65535) {
        HPDF_RaiseError(font->error, HPDF_STRING_OUT_OF_RANGE, 0);
        return zero;
    }
    if (!fontAttr(font)->text_width_fn) {
        HPDF_SetError(font->error, HPDF_INVALID_OBJECT, 0);
        return zero;
    }
    FontState& state = fontState(font);
    // Null text asks for the width of what the cache already holds.
    if (text) {
        const bool again = isConverted(state, 0, text, len);
        if (!again && convertText(font, 0, text, len) != HPDF_OK)
            return zero;
        // A numchars of 0 stands for a width not measured yet, because convertText clears it; a
        // text with no counted characters is simply measured again.
        if (again && state.cachedWidth.numchars != 0)
            return state.cachedWidth;
    } else if (state.cachedWidth.numchars != 0) {
        return state.cachedWidth;
    }
    state.cachedWidth = HPDFX_Font_TextCacheWidth(font, HPDF_FALSE, 0, state.length);
    return state.cachedWidth;
}

HPDF_REAL HPDFX_Page_TextWidth(HPDF_Page page, const char* text)
{
    if (!HPDF_Page_Validate(page))
        return 0;
    TextGState& gs = textState(page);
    if (!gs.font) {
        HPDF_RaiseError(page->error, HPDF_PAGE_FONT_NOT_FOUND, 0);
        return 0;
    }
    HPDF_UINT len = text ? HPDFX_Font_StrLen(gs.font, text, HPDFX_MAX_TEXT_LEN) : 0;
    HPDF_TextWidth tw =
        HPDFX_Font_TextWidth(gs.font, reinterpret_cast<const HPDF_BYTE*>(text), len);
    HPDF_REAL cs = gs.writingMode == 1 ? -gs.charSpace : gs.charSpace;
    HPDF_REAL ws = gs.writingMode == 1 ? -gs.wordSpace : gs.wordSpace;
    HPDF_REAL width = 0;
    width += HPDF_REAL(tw.numchars) * cs;
    width += HPDF_REAL(tw.numspace) * ws;
    // Glyph widths are in thousandths of the font size: 2500 at size 12 gives 30, and 5 characters
    // with a charSpace of 0.5 add 2.5.
    width += HPDF_REAL(tw.width) * gs.size / 1000;
    HPDF_CheckError(page->error);
    return width;
}

} // extern "C"
