// Plain text-state operators.  They record their values for the engine's
// width arithmetic; inside a vertical chain the spacing, rise and matrix are
// written by the next run instead.
#include "hpdfx_internal.h"

using namespace hpdfx;

namespace {

// Sets text state and text position on a page. The setters check the page's mode, write their
// operator to the content stream and record the value in textState and, for several of them, in
// the library's gstate as well. When writingMode is 2 or above, spacing, rise and matrix are
// recorded with lastFont cleared, and nothing goes to the stream here. The functions that move
// text also keep text_matrix, text_pos and the pen in step, because later moves are worked out
// from them.
const HPDF_UINT kTextModes = HPDF_GMODE_PAGE_DESCRIPTION | HPDF_GMODE_TEXT_OBJECT;

// Mode 3 counts as vertical here and is singled out once more in HPDFX_Page_MoveToNextLine.
bool verticalChain(HPDF_Page page)
{
    return textState(page).writingMode >= 2;
}

// The word flag picks both the field and the operator. A value outside the limits is refused
// before anything is recorded, so the old spacing stays; the limits themselves are accepted.
HPDF_STATUS setSpacing(HPDF_Page page, HPDF_REAL value, bool word)
{
    HPDF_STATUS ret = HPDF_Page_CheckState(page, kTextModes);
    if (ret != HPDF_OK)
        return ret;
    if (value < HPDF_MIN_CHARSPACE || value > HPDF_MAX_CHARSPACE)
        return HPDF_RaiseError(page->error, HPDF_PAGE_OUT_OF_RANGE, 0);
    TextGState& gs = textState(page);
    (word ? gs.wordSpace : gs.charSpace) = value;
    if (verticalChain(page)) {
        // With no remembered font, the next run writes its state again and so picks up the new
        // spacing.
        gs.lastFont = nullptr;
        return HPDF_OK;
    }
    return word ? writeWordSpace(page, value) : writeCharSpace(page, value);
}

// The op text brings its own leading space and line feed, as in " Tz\n", to keep the number and
// the operator apart.
HPDF_STATUS writeOperator(HPDF_Page page, HPDF_REAL value, const char* op)
{
    if (writeReal(pageAttr(page)->stream, value, op) != HPDF_OK)
        return HPDF_CheckError(page->error);
    return HPDF_OK;
}

} // namespace

extern "C" {

HPDF_STATUS HPDFX_Page_SetCharSpace(HPDF_Page page, HPDF_REAL value)
{
    return setSpacing(page, value, false);
}

HPDF_STATUS HPDFX_Page_SetWordSpace(HPDF_Page page, HPDF_REAL value)
{
    return setSpacing(page, value, true);
}

HPDF_STATUS HPDFX_Page_SetHorizontalScalling(HPDF_Page page, HPDF_REAL value)
{
    HPDF_STATUS ret = HPDF_Page_CheckState(page, kTextModes);
    if (ret != HPDF_OK)
        return ret;
    if (value < HPDF_MIN_HORIZONTALSCALING || value > HPDF_MAX_HORIZONTALSCALING)
        return HPDF_RaiseError(page->error, HPDF_PAGE_OUT_OF_RANGE, 0);
    if ((ret = writeOperator(page, value, " Tz\n")) != HPDF_OK)
        return ret;
    // Recorded only after the write succeeded, so a failed write leaves both copies at the
    // previous scaling.
    textState(page).hScaling = value;
    pageAttr(page)->gstate->h_scalling = value;
    return HPDF_OK;
}

HPDF_STATUS HPDFX_Page_SetTextLeading(HPDF_Page page, HPDF_REAL value)
{
    HPDF_STATUS ret = HPDF_Page_CheckState(page, kTextModes);
    if (ret != HPDF_OK)
        return ret;
    if ((ret = writeOperator(page, value, " TL\n")) != HPDF_OK)
        return ret;
    // HPDFX_Page_MoveToNextLine reads this copy to work out where T* lands.
    textState(page).leading = value;
    pageAttr(page)->gstate->text_leading = value;
    return HPDF_OK;
}

HPDF_STATUS HPDFX_Page_SetTextRenderingMode(HPDF_Page page, HPDF_UINT mode)
{
    HPDF_STATUS ret = HPDF_Page_CheckState(page, kTextModes);
    if (ret != HPDF_OK)
        return ret;
    // PDF defines modes 0 to 7. The type is unsigned, so no lower test is needed.
    if (mode > 7)
        return HPDF_RaiseError(page->error, HPDF_PAGE_OUT_OF_RANGE, mode);
    HPDF_Stream s = pageAttr(page)->stream;
    if (HPDF_Stream_WriteInt(s, HPDF_INT(mode)) != HPDF_OK || HPDF_Stream_WriteStr(s, " Tr\n") != HPDF_OK)
        return HPDF_CheckError(page->error);
    textState(page).renderingMode = mode;
    pageAttr(page)->gstate->rendering_mode = HPDF_TextRenderingMode(mode);
    return HPDF_OK;
}

HPDF_STATUS HPDFX_Page_SetTextRise(HPDF_Page page, HPDF_REAL value)
{
    HPDF_STATUS ret = HPDF_Page_CheckState(page, kTextModes);
    if (ret != HPDF_OK)
        return ret;
    TextGState& gs = textState(page);
    gs.rise = value;
    if (verticalChain(page)) {
        gs.lastFont = nullptr;
        return HPDF_OK;
    }
    return writeTextRise(page, value);
}

HPDF_STATUS HPDFX_Page_SetTextRaise(HPDF_Page page, HPDF_REAL value)
{
    return HPDFX_Page_SetTextRise(page, value);
}

HPDF_STATUS HPDFX_Page_SetTextMatrix(HPDF_Page page, HPDF_REAL a, HPDF_REAL b, HPDF_REAL c,
                                     HPDF_REAL d, HPDF_REAL x, HPDF_REAL y)
{
    // Tm is valid only inside a text object, so page description mode is not accepted here as it
    // is for the state setters.
    HPDF_STATUS ret = HPDF_Page_CheckState(page, HPDF_GMODE_TEXT_OBJECT);
    if (ret != HPDF_OK)
        return ret;
    // Here a*d and b*c are both zero, so the matrix has no inverse. A quarter turn such as 0 1 -1
    // 0 passes, as b and c are not zero.
    if ((a == 0 || d == 0) && (b == 0 || c == 0))
        return HPDF_RaiseError(page->error, HPDF_INVALID_PARAMETER, 0);
    HPDF_PageAttr attr = pageAttr(page);
    attr->text_matrix = HPDF_TransMatrix{a, b, c, d, x, y};
    attr->text_pos = HPDF_Point{x, y};
    PageState& state = pageState(page);
    // The matrix gives an absolute position, so the pen restarts there and a move still pending no
    // longer counts.
    state.pen = attr->text_pos;
    state.pendingMove = false;
    if (verticalChain(page)) {
        textState(page).lastFont = nullptr;
        return HPDF_OK;
    }
    return writeTextMatrix(page);
}

HPDF_STATUS HPDFX_Page_MoveTextPos2(HPDF_Page page, HPDF_REAL x, HPDF_REAL y)
{
    HPDF_STATUS ret = moveTextPos(page, x, y, " TD\n");
    if (ret != HPDF_OK)
        return ret;
    // TD also sets the leading to -y: after a move by y = -14 the leading is 14, and the next T*
    // goes down 14 again.
    textState(page).leading = -y;
    pageAttr(page)->gstate->text_leading = -y;
    return HPDF_OK;
}

HPDF_STATUS HPDFX_Page_MoveToNextLine(HPDF_Page page)
{
    HPDF_STATUS ret = HPDF_Page_CheckState(page, HPDF_GMODE_TEXT_OBJECT);
    if (ret != HPDF_OK)
        return ret;
    TextGState& gs = textState(page);
    // In this mode lines follow each other to the left, which T* cannot express, so an explicit
    // move by the leading is written.
    if (gs.writingMode == 3)
        return moveTextPos(page, -gs.leading, 0);
    HPDF_PageAttr attr = pageAttr(page);
    if (HPDF_Stream_WriteStr(attr->stream, "T*\n") != HPDF_OK)
        return HPDF_CheckError(page->error);
    // T* is a move by (0, -leading) through the matrix. With c = 0, d = 1 and a leading of 12, y =
    // 700 becomes 688 and x stays.
    HPDF_TransMatrix m = actualTextMatrix(page);
    attr->text_matrix.x -= gs.leading * m.c;
    attr->text_matrix.y -= gs.leading * m.d;
    attr->text_pos = HPDF_Point{attr->text_matrix.x, attr->text_matrix.y};
    PageState& state = pageState(page);
    state.pen = attr->text_pos;
    state.pendingMove = false;
    return HPDF_OK;
}

HPDF_STATUS HPDFX_Page_MoveTextPos(HPDF_Page page, HPDF_REAL x, HPDF_REAL y)
{
    return moveTextPos(page, x, y);
}

} // extern "C"
