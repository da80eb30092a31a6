// Writing the converted text of the selected font run by run: font
// operators, string operands, the pen and interlinear annotations.
#include "hpdfx_internal.h"

namespace hpdfx {
namespace {

// Writes the cached text of the selected font as a chain of runs, each a stretch of bytes with
// equal attributes. internalWriteText splits the text and hands each run to writeRun, which
// selects the font, places annotations, advances the pen and emits the string with its operator.
// The runs share one RunContext, whose advance and previous flags must be carried forward in text
// order. Afterwards the line origin is put back if the writing moved it, while the page's pen
// stays at the end of the text.
const char kHex[] = "0123456789ABCDEF";

struct RunContext {
    HPDF_Page page;
    // Runs may be drawn in another font found through this one, but text is decoded and measured
    // through head.
    HPDF_Font head;
    FontState* fs;
    // Start of the text; advance, baseStart and rise are distances from here, along or across the
    // baseline.
    HPDF_Point pen0;
    HPDF_REAL advance = 0;
    // Where the annotated base began; once its annotation is placed, where the text after it
    // resumes.
    HPDF_REAL baseStart = 0;
    HPDF_REAL rise = 0;
    HPDF_BYTE prevFlags = 0;
};

// A run's hex string is gathered first: the stream takes it in one write.
void appendHex(std::string& hex, const HPDF_BYTE* bytes, HPDF_UINT n)
{
    for (HPDF_UINT i = 0; i < n; ++i) {
        hex += kHex[bytes[i] >> 4];
        hex += kHex[bytes[i] & 0x0F];
    }
}

// Draws the run's characters in font; every drawn glyph is marked used, as
// the library embeds only marked glyphs.
HPDF_STATUS writeRunString(RunContext& rc, HPDF_Font font, unsigned position, HPDF_UINT start,
                           HPDF_UINT end)
{
    HPDF_Stream s = pageAttr(rc.page)->stream;
    const HPDF_BYTE* text = rc.fs->cache;
    if (!isComposite(font)) {
        // The returned width is ignored: the call is made for each byte for its effect on the
        // glyph marks.
        for (HPDF_UINT i = start; i < end; ++i)
            charWidth(rc.head, text + i, rc.fs->length - i, position);
        return HPDF_Stream_WriteEscapeText2(s, reinterpret_cast<const char*>(text + start), end - start);
    }
    const bool cid = isCidText(rc.head, position);
    std::string hex(1, '<');
    // Two brackets and at most four digits per source byte, since a character takes at least one
    // byte.
    hex.reserve(2 + 4 * (end - start));
    for (HPDF_UINT i = start; i < end;) {
        CharInfo c = charWidth(rc.head, text + i, rc.fs->length - i, position);
        // Glyph lookup is 16-bit: beyond the BMP the replacement character
        // is drawn, which also extracts as such.
        const HPDFX_UCS4 drawn = c.cp <= 0xFFFF ? c.cp : 0xFFFD;
        markGlyphUsed(font, drawn);
        if (cid) {
            // CID text is written as the code point itself, high byte first: U+4E2D gives 4E2D,
            // and U+1F600 gives FFFD. Other encodings keep their source bytes.
            HPDF_UINT16 code = HPDF_UINT16(drawn);
            const HPDF_BYTE pair[2] = {HPDF_BYTE(code >> 8), HPDF_BYTE(code)};
            appendHex(hex, pair, 2);
        } else {
            appendHex(hex, text + i, c.bytes);
        }
        i += c.bytes;
    }
    hex += '>';
    if (HPDF_Stream_Write(s, reinterpret_cast<const HPDF_BYTE*>(hex.data()), HPDF_UINT(hex.size())) != HPDF_OK)
        return HPDF_Error_GetCode(s->error);
    return HPDF_OK;
}

// A displacement along the baseline (dx) and across it (dy) from pen0.
HPDF_STATUS moveToDisplacement(RunContext& rc, HPDF_REAL dx, HPDF_REAL dy)
{
    // In vertical writing the baseline runs down the page, so along 10 and across 3 becomes x 3, y
    // -10 before the text matrix is applied.
    if (textState(rc.page).writingMode != 0) {
        HPDF_REAL t = dx;
        dx = dy;
        dy = -t;
    }
    HPDF_TransMatrix m = actualTextMatrix(rc.page);
    HPDF_REAL x = rc.pen0.x + dx * m.a + dy * m.c;
    HPDF_REAL y = rc.pen0.y + dx * m.b + dy * m.d;
    return moveTextPosAbs(rc.page, false, false, x, y);
}

// Zeroes the spacing for an annotation or writes it back afterwards. The second call reads the
// same state fields, so they must keep their values while zero is in effect. Spacing that is
// already 0 needs no operator.
HPDF_STATUS respace(HPDF_Page page, bool zero)
{
    TextGState& gs = textState(page);
    HPDF_STATUS ret = HPDF_OK;
    if (gs.wordSpace != 0)
        ret = writeWordSpace(page, zero ? 0 : gs.wordSpace);
    if (ret == HPDF_OK && gs.charSpace != 0)
        ret = writeCharSpace(page, zero ? 0 : gs.charSpace);
    return ret;
}

HPDF_STATUS annotationLayout(RunContext& rc, HPDF_Font font, HPDF_BYTE prev, HPDF_BYTE flags,
                             HPDF_UINT start, HPDF_UINT end)
{
    TextGState& gs = textState(rc.page);
    const HPDF_Box box = fontAttr(font)->fontdef->font_bbox;
    const int mode = gs.writingMode;
    // A base run begins: note its start and how far its glyphs reach across the baseline. With a
    // box top of 900 and size 10 the rise is 9. The vertical modes take half the box instead, as
    // their line runs through the glyph centres.
    if (!(prev & HPDFX_ATTR_ANNOTATED) && (flags & HPDFX_ATTR_ANNOTATED)) {
        HPDF_REAL extent = mode == 3 ? (box.right - box.left) / 2
                           : mode == 2 ? (box.top - box.bottom) / 2 : box.top;
        rc.rise = extent * gs.size / 1000;
        rc.baseStart = rc.advance;
    }
    if (!(prev & HPDFX_ATTR_ANNOTATION) && (flags & HPDFX_ATTR_ANNOTATION)) {
        // Relies on runFont having been called for this run, so that lastSize is the annotation's
        // size and not the base's.
        const HPDF_REAL a = gs.lastSize;
        HPDF_TextWidth tw = HPDFX_Font_TextCacheWidth(rc.head, HPDF_TRUE, start, end);
        HPDF_REAL w = HPDF_REAL(tw.width) * a / 1000;
        // Centres the annotation over its base: a base from 20 to 60 and an annotation 30 wide
        // give 20 + 20 - 15 = 25. One wider than its base starts before it.
        rc.baseStart = rc.baseStart + (rc.advance - rc.baseStart) / 2 - w / 2;
        // Raises the annotation by its own depth below the baseline, so that its descenders clear
        // the base: a bottom of -200 at size 5 adds 1.
        HPDF_REAL lift = mode == 3 ? (box.right - box.left) / 2 : -box.bottom;
        rc.rise += lift * a / 1000;
        HPDF_STATUS ret = moveToDisplacement(rc, rc.baseStart, rc.rise);
        if (ret == HPDF_OK)
            ret = respace(rc.page, true);
        // The base's end is kept as the place to return to; the annotation itself adds nothing to
        // advance.
        rc.baseStart = rc.advance;
        return ret;
    }
    if ((prev & HPDFX_ATTR_ANNOTATION) && !(flags & HPDFX_ATTR_ANNOTATION)) {
        HPDF_STATUS ret = moveToDisplacement(rc, rc.baseStart, 0);
        return ret == HPDF_OK ? respace(rc.page, false) : ret;
    }
    return HPDF_OK;
}

HPDF_REAL runWidth(RunContext& rc, HPDF_BYTE flags, HPDF_UINT start, HPDF_UINT end)
{
    // An annotation sits beside its base and takes no room on the line.
    if (flags & HPDFX_ATTR_ANNOTATION)
        return 0;
    TextGState& gs = textState(rc.page);
    HPDF_TextWidth tw = HPDFX_Font_TextCacheWidth(rc.head, HPDF_FALSE, start, end);
    // Glyph widths are in thousandths of the size: 2000 at size 12 is 24; one space at 2 and four
    // characters at 0.5 make it 28.
    return HPDF_REAL(tw.width) * gs.size / 1000 + tw.numspace * gs.wordSpace
           + tw.numchars * gs.charSpace;
}

void advancePen(HPDF_Page page, HPDF_Point& pen, HPDF_REAL w)
{
    HPDF_TransMatrix m = actualTextMatrix(page);
    if (textState(page).writingMode == 0) {
        pen.x += w * m.a;
        pen.y += w * m.b;
    } else {
        // Vertical text advances against the matrix's second row, so with an identity matrix the
        // pen's y falls by w.
        pen.x -= w * m.c;
        pen.y -= w * m.d;
    }
}

// The next-line operator moves the line origin before the first run.
HPDF_STATUS nextLine(RunContext& rc, LineOp& lineOp)
{
    TextGState& gs = textState(rc.page);
    PageState& ps = pageState(rc.page);
    HPDF_TransMatrix& tm = pageAttr(rc.page)->text_matrix;
    if (gs.writingMode == 3) {
        // The operator would move down, but these lines follow each other sideways. An explicit
        // move replaces it, and clearing lineOp makes writeRun close with a plain Tj.
        lineOp = LineOpNone;
        HPDF_STATUS ret = moveTextPos(rc.page, -gs.leading, 0);
        if (ret != HPDF_OK)
            return ret;
    } else {
        HPDF_TransMatrix m = actualTextMatrix(rc.page);
        const bool along = gs.writingMode == 2;
        // The operator itself does the move in the stream; here only the tracked origin follows.
        // With an identity matrix and leading 14, y 700 becomes 686.
        tm.x -= gs.leading * (along ? m.a : m.c);
        tm.y -= gs.leading * (along ? m.b : m.d);
        ps.pen = HPDF_Point{tm.x, tm.y};
    }
    rc.pen0 = ps.pen;
    return HPDF_OK;
}

// One run: font operator, annotation layout, pen, string and closing.
HPDF_STATUS writeRun(RunContext& rc, HPDF_UINT start, HPDF_UINT end, LineOp& lineOp,
                     HPDF_Point& savedOrigin)
{
    const HPDF_Page page = rc.page;
    TextGState& gs = textState(page);
    // Empty text has no attributes to read, yet still gets one run, so that its line operator is
    // written.
    const HPDF_BYTE a = rc.fs->length ? rc.fs->attributes()[start] : 0;
    const bool first = start == 0;
    const unsigned position = a & HPDFX_ATTR_POSITION;
    const HPDF_BYTE flags = a & (HPDFX_ATTR_ANNOTATION | HPDFX_ATTR_ANNOTATED);
    HPDF_Font font = fontAtPosition(rc.head, position);
    if (!font)
        font = rc.head;
    HPDF_STATUS ret = runFont(page, font, flags, first ? lineOp != LineOpQuote : true,
                              first ? lineOp == LineOpNone : true);
    // Must come before the run's width is added, as it takes advance to be the point where this
    // run starts.
    if (ret == HPDF_OK && flags != rc.prevFlags)
        ret = annotationLayout(rc, font, rc.prevFlags, flags, start, end);
    if (ret != HPDF_OK)
        return ret;
    rc.prevFlags = flags;
    const HPDF_REAL w = runWidth(rc, flags, start, end);
    rc.advance += w;
    // Decided before nextLine, which may clear lineOp.
    const bool withLineOp = first && lineOp != LineOpNone;
    if (withLineOp) {
        if ((ret = nextLine(rc, lineOp)) != HPDF_OK)
            return ret;
        // The new line's start becomes the origin to restore; the old one would undo the line
        // move.
        savedOrigin = rc.pen0;
    }
    advancePen(page, pageState(page).pen, w);
    HPDF_Stream s = pageAttr(page)->stream;
    // The quote operator takes word and character spacing as operands ahead of the string.
    if (first && lineOp == LineOpQuote
        && (writeReal(s, gs.wordSpace, " ") != HPDF_OK || writeReal(s, gs.charSpace, " ") != HPDF_OK))
        return HPDF_CheckError(page->error);
    if ((ret = writeRunString(rc, font, position, start, end)) != HPDF_OK)
        return ret;
    // The value of lineOp is the operator's own character.
    const char closing[] = {' ', char(lineOp), '\n', 0};
    if (HPDF_Stream_WriteStr(s, withLineOp && lineOp != LineOpNone ? closing : " Tj\n") != HPDF_OK)
        return HPDF_CheckError(page->error);
    return HPDF_OK;
}

} // namespace

HPDF_STATUS internalWriteText(HPDF_Page page, bool startAtPen, LineOp lineOp)
{
    TextGState& gs = textState(page);
    PageState& ps = pageState(page);
    HPDF_PageAttr attr = pageAttr(page);
    RunContext rc{page, gs.font, &fontState(gs.font), ps.pen};
    HPDF_Point savedOrigin{attr->text_matrix.x, attr->text_matrix.y};
    if (startAtPen) {
        attr->text_matrix.x = rc.pen0.x;
        attr->text_matrix.y = rc.pen0.y;
    }
    const HPDF_UINT len = rc.fs->length;
    const HPDF_BYTE* attrs = len ? rc.fs->attributes() : nullptr;
    HPDF_UINT start = 0;
    do {
        // Runs are maximal: bytes with equal attributes.
        HPDF_UINT end = start + 1;
        while (end < len && attrs[end] == attrs[start])
            ++end;
        // For empty text end drops from 1 to 0, so the single pass writes an empty string.
        end = std::min(end, len);
        HPDF_STATUS ret = writeRun(rc, start, end, lineOp, savedOrigin);
        if (ret != HPDF_OK)
            return ret;
        start = end;
    } while (start < len);
    ps.pendingMove = false;
    // Starting at the pen or placing annotations moves the line origin, which later line moves
    // count from. It is put back, and the pen is worked out afresh: from x 72 with an advance of
    // 40 it stands at 112. The pending flag records that the stream's position is not the pen's.
    if (startAtPen || attr->text_matrix.x != savedOrigin.x || attr->text_matrix.y != savedOrigin.y) {
        HPDF_STATUS ret = moveTextPosAbs(page, false, false, savedOrigin.x, savedOrigin.y);
        if (ret != HPDF_OK)
            return ret;
        ps.pen = rc.pen0;
        advancePen(page, ps.pen, rc.advance);
        ps.pendingMove = true;
    }
    return HPDF_OK;
}

} // namespace hpdfx
