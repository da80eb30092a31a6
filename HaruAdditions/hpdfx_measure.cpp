// Measuring how much of a text fits a width, line by line, over a window of
// the source text converted into the font's cache.
#include "hpdfx_linebreak.h"

using namespace hpdfx;

namespace {

// An invalid code counts as one byte, so that walks over the cache keep moving.
HPDF_UINT cacheCharLength(HPDF_Font font, const FontState& fs, HPDF_UINT at)
{
    HPDF_UINT n = codeLength(fontAttr(font)->encoder, fs.cache + at, fs.length - at);
    return n == 0 ? 1 : n;
}

// Held between 1 and avail: the caller's loop must advance and may not step past the source.
HPDF_UINT sourceCharLength(HPDF_UINT srcEnc, const HPDF_BYTE* text, HPDF_UINT avail)
{
    HPDF_UINT n = srcEnc > 0 && srcEnc < HPDFX_CHARENC_COUNT ? HPDFX_UTFBytesTable[srcEnc](text) : 1;
    return std::min(std::max<HPDF_UINT>(n, 1), avail);
}

// Turns a line's cache byte counts into source byte counts.
void uncovertBytes(HPDF_Font font, const FontState& fs, HPDF_UINT cacheStart,
                   const HPDF_BYTE* src, HPDF_UINT srcAvail, HPDFX_LineRecord& line)
{
    const HPDF_UINT srcEnc = HPDFX_Font_GetSourceCharEnc(font);
    // Without converters in the selected list the cache counts are taken as source counts.
    if (fs.lists[fs.selected].empty())
        return;
    HPDF_UINT c = 0, s = 0, drawn = 0;
    // Steps through cache and source one character at a time, so it relies on the conversion
    // keeping one cache character for each source character. With two-byte codes and three-byte
    // source characters, 6 cache bytes become 9 source bytes, and 4 drawn bytes become 6.
    while (c < line.bytes && s < srcAvail) {
        if (c == line.drawn_bytes)
            drawn = s;
        c += cacheCharLength(font, fs, cacheStart + c);
        s += sourceCharLength(srcEnc, src + s, srcAvail - s);
    }
    line.drawn_bytes = HPDF_UINT16(c <= line.drawn_bytes ? s : drawn);
    line.bytes = HPDF_UINT16(s);
}

// A first guess in thousandths of the font size per source byte: half the missing width, shared
// over the encoding's shortest character. A missing width of 1000 and 4 bytes give 125.
HPDF_REAL initialByteWidth(HPDF_Font font)
{
    static const HPDF_UINT minBytes[HPDFX_CHARENC_COUNT] = {1, 1, 2, 4, 2, 4};
    HPDF_UINT enc = HPDFX_Font_GetSourceCharEnc(font);
    HPDF_REAL missing = fontAttr(font)->fontdef->missing_width;
    return missing / 2 / HPDF_REAL(enc < HPDFX_CHARENC_COUNT ? minBytes[enc] : 1);
}

} // namespace

extern "C" {

// Converts only a window of the text, guessed from the average byte width, and measures lines in
// it. If the lines use up nearly the whole window, everything is measured again with a larger one.
// Returns the number of lines filled.
HPDF_UINT HPDFX_Font_MeasureTextLines(HPDF_Font font, const HPDF_BYTE* text, HPDF_UINT len,
                                      HPDF_REAL width, HPDF_REAL fontSize, HPDF_REAL charSpace,
                                      HPDF_REAL wordSpace, HPDF_INT options,
                                      HPDFX_LineRecord* lines, HPDF_UINT count)
{
    if (!HPDF_Font_Validate(font) || !text || !lines || count == 0)
        return 0;
    if (len >= HPDFX_MAX_TEXT_LEN) {
        HPDF_RaiseError(font->error, HPDF_STRING_OUT_OF_RANGE, 0);
        return 0;
    }
    if (!fontAttr(font)->text_width_fn) {
        HPDF_RaiseError(font->error, HPDF_INVALID_OBJECT, 0);
        return 0;
    }
    FontState& fs = fontState(font);
    // The average stays in the font's state, so later calls start from what earlier ones measured.
    if (fs.avgByteWidth <= 0)
        fs.avgByteWidth = initialByteWidth(font);
    const LineParams params{options, width, fontSize, charSpace, wordSpace};
    HPDF_REAL f = 1.25f;
    HPDF_UINT measured = 0, window = 0, srcPos = 0;
    do {
        // Width 200, 2 lines, size 10 and an average of 500 give 80 bytes, or 100 with the factor
        // 1.25. The sum is a double and is compared with len before the cast, as it may exceed the
        // integer's range.
        double estimate = fs.avgByteWidth > 0
                              ? double(width) * count / fontSize * 1000 * f / fs.avgByteWidth
                              : double(len);
        window = estimate >= len ? len : HPDF_UINT(estimate);
        if (convertText(font, HPDFX_CONVERT_KEEP_ALL, text, window) != HPDF_OK)
            return 0;
        HPDF_UINT cacheOff = 0;
        HPDF_REAL total = 0;
        measured = 0;
        srcPos = 0;
        bool formFeed = false;
        // A form feed ends the measuring even when more records are free.
        while (measured < count && srcPos < window && !formFeed) {
            HPDFX_LineRecord& line = lines[measured++];
            HPDF_UINT16 flags = measureLine(font, params, cacheOff, line);
            // Happens, for example, when a single character wider than the line was kept to make
            // progress.
            if (line.width > width)
                line.flags |= HPDFX_LINE_TOO_WIDE;
            formFeed = flags & HPDFX_LINE_FORM_FEED;
            // Saved first because uncovertBytes overwrites the record with source counts, while
            // the cache offset must advance by cache bytes.
            const HPDF_UINT cacheBytes = line.bytes;
            uncovertBytes(font, fs, cacheOff, text + srcPos, window - srcPos, line);
            total += line.width;
            cacheOff += cacheBytes;
            srcPos += line.bytes;
            // A line that takes nothing would repeat forever.
            if (cacheBytes == 0)
                break;
        }
        // Very short samples are left out of the average. A total of 50 at size 10 over 10 bytes
        // gives 500.
        if (srcPos > 8)
            fs.avgByteWidth = total / fontSize * 1000 / HPDF_REAL(srcPos);
        // A line that stopped near the window's end may have been cut by the window and not by the
        // width, so the next pass allows more room.
        f += 0.25f;
    } while (window <= srcPos + 4 && window < len);
    return measured;
}

// Measures a single line and returns its source bytes, including a break character that is not
// drawn. On 0, realWidth is left untouched.
HPDF_UINT HPDFX_Font_MeasureText(HPDF_Font font, const HPDF_BYTE* text, HPDF_UINT len,
                                 HPDF_REAL width, HPDF_REAL fontSize, HPDF_REAL charSpace,
                                 HPDF_REAL wordSpace, HPDF_INT options, HPDF_REAL* realWidth)
{
    HPDFX_LineRecord line{};
    if (HPDFX_Font_MeasureTextLines(font, text, len, width, fontSize, charSpace, wordSpace,
                                    options, &line, 1) == 0)
        return 0;
    if (realWidth)
        *realWidth = line.width;
    return line.bytes;
}

// Takes font, size and spacing from the page's current text state and leaves the measuring to
// HPDFX_Font_MeasureTextLines.
HPDF_UINT HPDFX_Page_MeasureTextLines(HPDF_Page page, const char* text, HPDF_REAL width,
                                      HPDF_INT options, HPDFX_LineRecord* lines, HPDF_UINT count)
{
    if (!HPDF_Page_Validate(page) || !text || !lines)
        return 0;
    TextGState& gs = textState(page);
    if (!gs.font) {
        HPDF_RaiseError(page->error, HPDF_PAGE_FONT_NOT_FOUND, 0);
        return 0;
    }
    HPDF_UINT len = HPDFX_Font_StrLen(gs.font, text, HPDFX_MAX_TEXT_LEN);
    if (len == 0)
        return 0;
    // Vertical advances in PDF run downwards, where negative spacing spreads the glyphs; the
    // flipped sign makes the measured length grow with it.
    const HPDF_REAL sign = gs.writingMode == 1 ? -1.0f : 1.0f;
    HPDF_UINT n = HPDFX_Font_MeasureTextLines(gs.font, reinterpret_cast<const HPDF_BYTE*>(text), len,
                                              width, gs.size, sign * gs.charSpace,
                                              sign * gs.wordSpace, options, lines, count);
    HPDF_CheckError(page->error);
    return n;
}

HPDF_UINT HPDFX_Page_MeasureText(HPDF_Page page, const char* text, HPDF_REAL width,
                                 HPDF_INT options, HPDF_REAL* realWidth)
{
    HPDFX_LineRecord line{};
    if (HPDFX_Page_MeasureTextLines(page, text, width, options, &line, 1) == 0)
        return 0;
    if (realWidth)
        *realWidth = line.width;
    return line.bytes;
}

HPDF_BOOL HPDFX_Font_IsRtL(HPDF_Font)
{
    return HPDF_FALSE;
}

HPDF_STATUS HPDFX_Font_SetTatweelCount(HPDF_Font font, HPDF_UINT, HPDF_UINT, HPDF_UINT)
{
    return HPDF_Font_Validate(font) ? HPDF_OK : HPDF_INVALID_FONT;
}

} // extern "C"
