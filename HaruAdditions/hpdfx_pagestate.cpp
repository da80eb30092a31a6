// Per-page text state: the engine's text values follow the library's
// graphics state stack, and the text object resets the pen.
#include "hpdfx_internal.h"

#include <cmath>
#include <unordered_map>

namespace hpdfx {
namespace {

// Pointers to the elements of an unordered_map survive insertions, so g_lastState stays good until
// its own entry is erased.
std::unordered_map<HPDF_Page, PageState>& pages()
{
    static std::unordered_map<HPDF_Page, PageState> table;
    return table;
}

// Text calls look the same page up many times in a row.
HPDF_Page g_lastPage = nullptr;
// Belongs to g_lastPage; the two are set and cleared together.
PageState* g_lastState = nullptr;

// Runs in place of the page's own free function, which pageState saved, and calls that one last.
void freePage(HPDF_Dict page)
{
    auto it = pages().find(page);
    if (it == pages().end())
        return;
    // Copied out because erasing the entry destroys the state that holds it.
    HPDF_Dict_FreeFunc libraryFree = it->second.libraryFree;
    // A new page could get the same address, and the lookup would then return the erased state.
    if (g_lastPage == page) {
        g_lastPage = nullptr;
        g_lastState = nullptr;
    }
    pages().erase(it);
    if (libraryFree)
        libraryFree(page);
}

} // namespace

// Creates the state on first sight of a page and hooks its free function, once per page. The page
// must not be null, since the empty lookup cache holds null too.
PageState& pageState(HPDF_Page page)
{
    if (page == g_lastPage)
        return *g_lastState;
    auto it = pages().find(page);
    PageState* state = it != pages().end() ? &it->second : nullptr;
    if (!state) {
        state = &pages()[page];
        state->libraryFree = page->free_fn;
        page->free_fn = freePage;
    }
    g_lastPage = page;
    g_lastState = state;
    return *state;
}

// The stack holds one entry more than the library's depth: depth 2 needs 3. Missing entries copy
// the top, as a save does, and surplus ones are dropped, as a restore does. The reference does not
// outlive a change of depth, because the vector may move its entries.
TextGState& textState(HPDF_Page page)
{
    PageState& state = pageState(page);
    // Keeps step with saves and restores made through the library directly.
    const size_t depth = size_t(pageAttr(page)->gstate->depth) + 1;
    while (state.stack.size() < depth)
        state.stack.push_back(state.stack.back());
    while (state.stack.size() > depth)
        state.stack.pop_back();
    return state.stack.back();
}

// The text object is checked first, so a call outside one reports that and not a missing font.
HPDF_STATUS checkTextWithFont(HPDF_Page page)
{
    HPDF_STATUS ret = HPDF_Page_CheckState(page, HPDF_GMODE_TEXT_OBJECT);
    if (ret != HPDF_OK)
        return ret;
    if (!textState(page).font)
        return HPDF_RaiseError(page->error, HPDF_PAGE_FONT_NOT_FOUND, 0);
    return HPDF_OK;
}

HPDF_STATUS writeReal(HPDF_Stream stream, HPDF_REAL value, const char* suffix)
{
    // The library writes a NaN as bytes that end every reader's parse of
    // the page, and an infinity as its largest number; 0 keeps the operator
    // and the rest of the page readable.
    if (!std::isfinite(value))
        value = 0;
    HPDF_STATUS ret = HPDF_Stream_WriteReal(stream, value);
    if (ret == HPDF_OK)
        ret = HPDF_Stream_WriteStr(stream, suffix);
    return ret;
}

// Mode 2 turns both axes a quarter clockwise about the same origin: the identity becomes 0 -1 1 0,
// so text runs down the page. The library's stored matrix stays unturned.
HPDF_TransMatrix actualTextMatrix(HPDF_Page page)
{
    HPDF_TransMatrix m = pageAttr(page)->text_matrix;
    if (textState(page).writingMode == 2)
        return HPDF_TransMatrix{m.b, -m.a, m.d, -m.c, m.x, m.y};
    return m;
}

// Writes the matrix as turned for the writing mode. An identity matrix at (100, 700) in mode 2
// gives "0 -1 1 0 100 700 Tm".
HPDF_STATUS writeTextMatrix(HPDF_Page page)
{
    HPDF_TransMatrix m = actualTextMatrix(page);
    HPDF_Stream s = pageAttr(page)->stream;
    const HPDF_REAL values[6] = {m.a, m.b, m.c, m.d, m.x, m.y};
    for (int i = 0; i < 6; ++i)
        if (writeReal(s, values[i], i < 5 ? " " : " Tm\n") != HPDF_OK)
            return HPDF_CheckError(page->error);
    return HPDF_OK;
}

// The library's graphics state takes the new rise only after the operator is written;
// writeCharSpace and writeWordSpace keep the same order.
HPDF_STATUS writeTextRise(HPDF_Page page, HPDF_REAL rise)
{
    if (writeReal(pageAttr(page)->stream, rise, " Ts\n") != HPDF_OK)
        return HPDF_CheckError(page->error);
    pageAttr(page)->gstate->text_rise = rise;
    return HPDF_OK;
}

HPDF_STATUS writeCharSpace(HPDF_Page page, HPDF_REAL value)
{
    if (writeReal(pageAttr(page)->stream, value, " Tc\n") != HPDF_OK)
        return HPDF_CheckError(page->error);
    pageAttr(page)->gstate->char_space = value;
    return HPDF_OK;
}

HPDF_STATUS writeWordSpace(HPDF_Page page, HPDF_REAL value)
{
    if (writeReal(pageAttr(page)->stream, value, " Tw\n") != HPDF_OK)
        return HPDF_CheckError(page->error);
    pageAttr(page)->gstate->word_space = value;
    return HPDF_OK;
}

HPDF_STATUS moveTextPos(HPDF_Page page, HPDF_REAL x, HPDF_REAL y, const char* op)
{
    HPDF_STATUS ret = HPDF_Page_CheckState(page, HPDF_GMODE_TEXT_OBJECT);
    if (ret != HPDF_OK)
        return ret;
    HPDF_PageAttr attr = pageAttr(page);
    if (writeReal(attr->stream, x, " ") != HPDF_OK || writeReal(attr->stream, y, op) != HPDF_OK)
        return HPDF_CheckError(page->error);
    // The offset is in text space, so it goes through the turned matrix before it is added to the
    // stored origin. With an identity matrix in mode 2, x = 10 lowers y by 10.
    HPDF_TransMatrix m = actualTextMatrix(page);
    attr->text_matrix.x += x * m.a + y * m.c;
    attr->text_matrix.y += x * m.b + y * m.d;
    attr->text_pos = HPDF_Point{attr->text_matrix.x, attr->text_matrix.y};
    PageState& state = pageState(page);
    // The pen follows the new line start, and a move still waiting is dropped as this one replaces
    // it.
    state.pen = attr->text_pos;
    state.pendingMove = false;
    return HPDF_OK;
}

// Turns a page position into the relative offset that moveTextPos needs, by solving the text
// matrix for tx and ty. The matrix must be invertible.
HPDF_STATUS moveTextPosAbs(HPDF_Page page, bool swap, bool axisOnly, HPDF_REAL x, HPDF_REAL y)
{
    const int mode = textState(page).writingMode;
    HPDF_TransMatrix m = actualTextMatrix(page);
    // Modes from 2 up exchange the axes: (3, 4) becomes (4, -3).
    if (swap && mode >= 2) {
        HPDF_REAL t = x;
        x = y;
        y = -t;
    }
    HPDF_REAL tx, ty;
    // The first form divides by a, which is 0 for text turned by a quarter, hence the second. With
    // a = d = 2, b = c = 0 and origin (10, 10), the target (30, 20) gives tx = 10 and ty = 5.
    if (m.a != 0) {
        ty = (y - m.y - (x - m.x) * m.b / m.a) / (m.d - m.c * m.b / m.a);
        tx = (x - m.x - ty * m.c) / m.a;
    } else {
        ty = (x - m.x) / m.c;
        tx = (y - m.y - (x - m.x) * m.d / m.c) / m.b;
    }
    // Keeps the move along one text axis: ty is dropped, except in mode 3 with swap, where tx is.
    if (axisOnly) {
        if (swap && mode == 3)
            tx = 0;
        else
            ty = 0;
    }
    return moveTextPos(page, tx, ty);
}

} // namespace hpdfx

using namespace hpdfx;

extern "C" {

// A PDF text object starts with an identity matrix, so the pen returns to the origin. The state is
// touched only once the library has accepted the call.
HPDF_STATUS HPDFX_Page_BeginText(HPDF_Page page)
{
    HPDF_STATUS ret = HPDF_Page_BeginText(page);
    if (ret == HPDF_OK) {
        PageState& state = pageState(page);
        state.pen = HPDF_Point{0, 0};
        state.pendingMove = false;
    }
    return ret;
}

HPDF_STATUS HPDFX_Page_EndText(HPDF_Page page)
{
    HPDF_STATUS ret = HPDF_Page_EndText(page);
    if (ret == HPDF_OK) {
        PageState& state = pageState(page);
        state.pen = HPDF_Point{0, 0};
        state.pendingMove = false;
    }
    return ret;
}

HPDF_STATUS HPDFX_Page_GSave(HPDF_Page page)
{
    if (!HPDF_Page_Validate(page))
        return HPDF_INVALID_PAGE;
    // A copy and not a reference, as the stack may grow and move its entries once the library has
    // saved.
    TextGState saved = textState(page);
    HPDF_STATUS ret = HPDF_Page_GSave(page);
    if (ret == HPDF_OK)
        textState(page) = saved;
    return ret;
}

HPDF_STATUS HPDFX_Page_GRestore(HPDF_Page page)
{
    if (!HPDF_Page_Validate(page))
        return HPDF_INVALID_PAGE;
    HPDF_STATUS ret = HPDF_Page_GRestore(page);
    // Called for its effect: it drops the inner entry now. Otherwise a save made straight through
    // the library would bring back the old depth, and the inner values would seem current.
    if (ret == HPDF_OK)
        textState(page);
    return ret;
}

// The ratios belong to the current graphics state, so a restore brings back the earlier ones. Zero
// is allowed; one negative value leaves all three unchanged.
HPDF_STATUS HPDFX_Page_SetJustifyRatio(HPDF_Page page, HPDF_REAL wordSpace, HPDF_REAL charGap,
                                       HPDF_REAL tatweel)
{
    if (!HPDF_Page_Validate(page))
        return HPDF_INVALID_PAGE;
    if (wordSpace < 0 || charGap < 0 || tatweel < 0)
        return HPDF_RaiseError(page->error, HPDF_INVALID_PARAMETER, 0);
    TextGState& gs = textState(page);
    gs.justifyWord = wordSpace;
    gs.justifyChar = charGap;
    gs.justifyTatweel = tatweel;
    return HPDF_OK;
}

// Unlike the justify ratios, zero is refused here. The value follows saves and restores.
HPDF_STATUS HPDFX_Page_InterlinearAnnotationRatio(HPDF_Page page, HPDF_REAL ratio)
{
    if (!HPDF_Page_Validate(page))
        return HPDF_INVALID_PAGE;
    if (ratio <= 0)
        return HPDF_RaiseError(page->error, HPDF_INVALID_PARAMETER, 0);
    textState(page).annotationRatio = ratio;
    return HPDF_OK;
}

// An invalid page gives (0, 0), which is also the pen's place at the start of a text object.
HPDF_Point HPDFX_Page_GetPen(HPDF_Page page)
{
    if (!HPDF_Page_Validate(page))
        return HPDF_Point{0, 0};
    return pageState(page).pen;
}

// Gives the engine's font for the current save level, null if none is set.
HPDF_Font HPDFX_Page_GetCurrentFont(HPDF_Page page)
{
    return HPDF_Page_Validate(page) ? textState(page).font : nullptr;
}

HPDF_REAL HPDFX_Page_GetCurrentFontSize(HPDF_Page page)
{
    return HPDF_Page_Validate(page) ? textState(page).size : 0;
}

} // extern "C"
