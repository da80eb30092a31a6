// Selecting a page's font and writing converted texts run by run, each run
// in the chain font that draws it.
#include "hpdfx_internal.h"

using namespace hpdfx;

namespace hpdfx {
namespace {

// Selects a page's font and shows text in it, keeping what was last written in the page's
// TextGState. Selecting a font clears lastFont; a font without relief fonts is then written at
// once, while a chain waits for runFont to name the font of a run. writingMode steers the rest: 0
// and 1 are plain horizontal and vertical text, while 3 and 2 are vertical and horizontal runs in
// a chain that holds a vertical font, where matrix, rise and spacing depend on the run. Showing a
// text needs a selected font and converts the text before writing it.
const HPDF_REAL kMaxFontSize = 300;

HPDF_STATUS writeFontOperator(HPDF_Page page, HPDF_Font font, HPDF_REAL size)
{
    const char* name = HPDF_Page_GetLocalFontName(page, font);
    if (!name)
        return HPDF_RaiseError(page->error, HPDF_PAGE_INVALID_FONT, 0);
    HPDF_Stream s = pageAttr(page)->stream;
    if (HPDF_Stream_WriteEscapeName(s, name) != HPDF_OK || HPDF_Stream_WriteStr(s, " ") != HPDF_OK
        || writeReal(s, size, " Tf\n") != HPDF_OK)
        return HPDF_CheckError(page->error);
    return HPDF_OK;
}

// PDF adds spacing to the signed advance, and vertical text advances downwards, so widening the
// gaps there takes a negative value. skipZero leaves out zero values.
HPDF_STATUS writeSpacingPair(HPDF_Page page, TextGState& gs, bool skipZero)
{
    const HPDF_REAL sign = gs.writingMode == 3 ? -1.0f : 1.0f;
    HPDF_STATUS ret = HPDF_OK;
    if (!(skipZero && gs.wordSpace == 0))
        ret = writeWordSpace(page, sign * gs.wordSpace);
    if (ret == HPDF_OK && !(skipZero && gs.charSpace == 0))
        ret = writeCharSpace(page, sign * gs.charSpace);
    return ret;
}

// In a chain that holds a vertical font each run's font sets the mode.
HPDF_STATUS verticalRunState(HPDF_Page page, HPDF_Font font, HPDF_Font lastWritten,
                             HPDF_REAL lastSize, bool keepSpacing, bool moveToPen)
{
    TextGState& gs = textState(page);
    const int before = gs.writingMode;
    gs.writingMode = isVertical(font) ? 3 : 2;
    const bool changed = gs.writingMode != before;
    HPDF_STATUS ret = HPDF_OK;
    if (!lastWritten || changed) {
        if (moveToPen) {
            HPDF_Point pen = pageState(page).pen;
            pageAttr(page)->text_matrix.x = pen.x;
            pageAttr(page)->text_matrix.y = pen.y;
        }
        ret = writeTextMatrix(page);
    }
    // Horizontal runs rewrite the rise even without a mode change, because it depends on the
    // bounding box of the run's own font.
    if (ret == HPDF_OK && (!lastWritten || changed || gs.writingMode == 2)) {
        HPDF_REAL rise = gs.rise;
        if (gs.writingMode == 3)
            rise = 0;
        else if (lastSize == gs.size && gs.lastFont) {
            HPDF_Box box = fontAttr(gs.lastFont)->fontdef->font_bbox;
            // Centres the glyph box on the vertical line: a box from -200 to 800 at size 10 lowers
            // the rise by 300 * 10 / 1000 = 3. runFont has already stored this run's font in
            // lastFont.
            rise = gs.rise - (box.bottom + box.top) / 2 * gs.size / 1000;
        }
        ret = writeTextRise(page, rise);
    }
    const bool respace = keepSpacing ? (!lastWritten || changed) : gs.writingMode == 3;
    if (ret == HPDF_OK && respace)
        ret = writeSpacingPair(page, gs, lastWritten && keepSpacing);
    return ret;
}

} // namespace

// Writes the font operator only if font or size changes, and stores them only once that succeeded.
// The old values are read first, since verticalRunState must know whether anything was written
// since the font was selected.
HPDF_STATUS runFont(HPDF_Page page, HPDF_Font font, HPDF_BYTE flags, bool keepSpacing,
                    bool moveToPen)
{
    TextGState& gs = textState(page);
    const HPDF_Font lastWritten = gs.lastFont;
    const HPDF_REAL lastSize = gs.lastSize;
    HPDF_REAL size = gs.size;
    if (flags & HPDFX_ATTR_ANNOTATION)
        size *= gs.annotationRatio;
    if (font != gs.lastFont || size != gs.lastSize) {
        HPDF_STATUS ret = writeFontOperator(page, font, size);
        if (ret != HPDF_OK)
            return ret;
        gs.lastFont = font;
        gs.lastSize = size;
    }
    if (gs.writingMode < 2)
        return HPDF_OK;
    return verticalRunState(page, font, lastWritten, lastSize, keepSpacing, moveToPen);
}

namespace {

// Undoes what mixed vertical runs left behind. Spacing was negated in mode 3 and is written again
// with its own sign, and the rise was zeroed or shifted, so it is always written. If the chain
// never wrote a run, matrix and nonzero spacing are written too.
HPDF_STATUS rewriteHorizontalState(HPDF_Page page, HPDF_Font lastWritten, int before)
{
    TextGState& gs = textState(page);
    HPDF_STATUS ret = HPDF_OK;
    if (!lastWritten || before == 2)
        ret = writeTextMatrix(page);
    if (ret == HPDF_OK && (!lastWritten || before == 3) && gs.wordSpace != 0)
        ret = writeWordSpace(page, gs.wordSpace);
    if (ret == HPDF_OK && (!lastWritten || before == 3) && gs.charSpace != 0)
        ret = writeCharSpace(page, gs.charSpace);
    if (ret == HPDF_OK)
        ret = writeTextRise(page, gs.rise);
    return ret;
}

} // namespace
} // namespace hpdfx

extern "C" {

HPDF_STATUS HPDFX_Page_SetFontAndSize(HPDF_Page page, HPDF_Font font, HPDF_REAL size)
{
    HPDF_STATUS ret =
        HPDF_Page_CheckState(page, HPDF_GMODE_PAGE_DESCRIPTION | HPDF_GMODE_TEXT_OBJECT);
    if (ret != HPDF_OK)
        return ret;
    if (!HPDF_Font_Validate(font))
        return HPDF_RaiseError(page->error, HPDF_PAGE_INVALID_FONT, 0);
    if (size <= 0 || size > kMaxFontSize)
        return HPDF_RaiseError(page->error, HPDF_PAGE_INVALID_FONT_SIZE, 0);
    // A font must share the page's memory manager, which rules out fonts of another document.
    if (font->mmgr != page->mmgr)
        return HPDF_RaiseError(page->error, HPDF_PAGE_INVALID_FONT, 0);
    TextGState& gs = textState(page);
    const HPDF_Font lastWritten = gs.lastFont;
    const int before = gs.writingMode;
    gs.font = font;
    gs.size = size;
    // Forces the next runFont call to write the font operator, even for the same font and size.
    gs.lastFont = nullptr;
    // The library's own graphics state is kept in step with the engine's.
    pageAttr(page)->gstate->font = font;
    pageAttr(page)->gstate->font_size = size;
    if (!fontState(font).hasRelief()) {
        gs.writingMode = isVertical(font) ? 1 : 0;
        if ((ret = runFont(page, font, 0, true, true)) != HPDF_OK)
            return ret;
    } else {
        // Only a starting value: verticalRunState sets 2 or 3 for each run.
        gs.writingMode = chainHasVertical(font) ? 3 : 0;
    }
    if (gs.writingMode < 2 && before >= 2)
        return rewriteHorizontalState(page, lastWritten, before);
    return HPDF_OK;
}

HPDF_STATUS HPDFX_Page_ShowText(HPDF_Page page, const char* text)
{
    HPDF_STATUS ret = checkTextWithFont(page);
    if (ret != HPDF_OK)
        return ret;
    TextGState& gs = textState(page);
    if (!text)
        return HPDF_OK;
    PageState& ps = pageState(page);
    // A pending move is carried out only now, when text is really shown; the stored matrix origin
    // is then put back to its earlier values.
    const bool startAtPen = ps.pendingMove;
    if (startAtPen) {
        HPDF_TransMatrix& tm = pageAttr(page)->text_matrix;
        const HPDF_REAL ox = tm.x, oy = tm.y;
        if ((ret = moveTextPosAbs(page, false, false, ps.pen.x, ps.pen.y)) != HPDF_OK)
            return ret;
        tm.x = ox;
        tm.y = oy;
    }
    if ((ret = convertText(gs.font, 0, reinterpret_cast<const HPDF_BYTE*>(text), 0)) != HPDF_OK)
        return ret;
    if ((ret = internalWriteText(page, startAtPen, LineOpNone)) != HPDF_OK)
        return HPDF_CheckError(page->error);
    return HPDF_OK;
}

// The move comes first, so the position changes even when text is null and nothing is shown.
HPDF_STATUS HPDFX_Page_TextOut(HPDF_Page page, HPDF_REAL x, HPDF_REAL y, const char* text)
{
    HPDF_STATUS ret = HPDF_Page_CheckState(page, HPDF_GMODE_TEXT_OBJECT);
    if (ret != HPDF_OK)
        return ret;
    if ((ret = moveTextPosAbs(page, false, false, x, y)) != HPDF_OK)
        return ret;
    return HPDFX_Page_ShowText(page, text);
}

} // extern "C"
