// Setting a text into a rectangle line by line, aligned or justified, and
// showing a text on the next line.
#include "hpdfx_linebreak.h"

using namespace hpdfx;

namespace {

// Sets a text into a rectangle and shows single strings on the next line. HPDFX_Page_TextRect
// works out how many lines the box holds, has the text measured into that many line records,
// places the first baseline and writes the records one by one. The order matters: capacity sets
// the room and pitch that placeFirstBaseline uses, and every line operator first moves down by the
// leading, so the leading must equal the pitch before a line is written. Justified lines put their
// spacing into the shared TextGState, and restoreSpacing brings back the values saved at the
// start.
struct Box {
    HPDF_REAL left, top, right, bottom;
};

bool isJustifiedKind(HPDF_UINT h)
{
    return h == 3 || h == 4 || h == 131 || h == 132;
}

// Spreads the slack of a justified line over character gaps, spaces and
// tatweels by the page's ratios.
void justify(HPDF_Font font, const TextGState& gs, const HPDFX_LineRecord& line, HPDF_REAL slack,
             bool tatweelOption, HPDF_REAL& cs, HPDF_REAL& ws)
{
    HPDF_REAL g = line.chars > 1 ? HPDF_REAL(line.chars - 1) : 0;
    HPDF_REAL S = g * gs.justifyChar, U = line.spaces * gs.justifyWord;
    HPDF_REAL V = line.tatweels * gs.justifyTatweel;
    HPDF_REAL W = S + U + V;
    // With nothing to weigh, the whole slack goes to the character gaps, which also avoids
    // dividing by zero.
    if (W == 0) {
        S = 1;
        U = V = 0;
        W = 1;
    }
    HPDF_REAL dc = slack * S / W, dw = slack * U / W, dt = slack * V / W;
    if (V != 0) {
        HPDF_REAL t = HPDF_REAL(HPDFX_Font_GetUcs4Width(font, 0x640)) * gs.size / 1000 + cs;
        // Only whole tatweels can be set. Without the option the present ones are already part of
        // the width, so they are added to get the new total: dt 25, t 6 and 2 present give 6.
        HPDF_INT count = t > 0 ? HPDF_INT(tatweelOption ? dt / t : dt / t + line.tatweels) : 0;
        count = std::max(count, 0);
        if (HPDF_UINT(count) != line.tatweels)
            HPDFX_Font_SetTatweelCount(font, HPDF_UINT(count), line.tatweels, line.chars);
        if (!tatweelOption)
            count -= line.tatweels;
        // What whole tatweels cannot fill goes to gaps and spaces by their weights; in the example
        // 4 were added, leaving 25 - 24 = 1.
        dt -= count * t;
        if (U == 0) {
            dc += dt;
        } else {
            dc += dt * S / (S + U);
            dw += dt * U / (S + U);
        }
        // Each added tatweel also adds a character gap.
        g += count;
    }
    // Shrinking must not push positive character spacing below zero while spaces can take the
    // rest. With cs 0.5, 10 gaps and dc -8, cs becomes 0 and the spaces take the remaining -3.
    if (dw != 0 && line.spaces > 0 && dc < 0 && cs * g + dc < 0) {
        if (cs > 0) {
            dw += cs * g + dc;
            cs = 0;
        } else {
            dw += dc;
        }
    } else if (dc != 0 && g != 0) {
        cs += dc / g;
    }
    if (dw != 0 && line.spaces > 0)
        ws += dw / line.spaces;
}

// Writes only the values that differ from the saved ones, so an unjustified box normally adds no
// spacing operators.
HPDF_STATUS restoreSpacing(HPDF_Page page, HPDF_REAL w0, HPDF_REAL c0, HPDF_REAL l0)
{
    TextGState& gs = textState(page);
    HPDF_STATUS ret = HPDF_OK;
    if (gs.wordSpace != w0) {
        gs.wordSpace = w0;
        ret = writeWordSpace(page, w0);
    }
    if (ret == HPDF_OK && gs.charSpace != c0) {
        gs.charSpace = c0;
        ret = writeCharSpace(page, c0);
    }
    if (ret == HPDF_OK && gs.leading != l0)
        ret = HPDFX_Page_SetTextLeading(page, l0);
    return ret;
}

// One text box being set: its alignment, the line pitch and the lines.
struct TextBox {
    HPDF_Page page;
    TextGState& gs;
    HPDF_Font font;
    Box box;
    HPDF_UINT h, v;
    bool tatweelOption;
    HPDF_REAL l0, w0, c0;
    HPDF_Box bbox;
    HPDF_REAL lineHeight = 0, room = 0, pitch = 0, y = 0;
    bool moved = false;

    HPDF_REAL width() const { return box.right - box.left; }

    HPDF_INT options() const
    {
        // Kinds 3 and 131 measure glyphs only, while 4 and 132 include the spacing.
        return HPDFX_MEASURE_WORDWRAP | (tatweelOption ? HPDFX_MEASURE_TATWEEL : 0)
               | ((h == 3 || h == 131) ? HPDFX_MEASURE_GLYPHS_ONLY : 0);
    }

    // Lines that fit the box height, or 0 when not even one does.
    HPDF_UINT capacity()
    {
        lineHeight = (bbox.top - bbox.bottom) / 1000 * gs.size;
        room = box.top - box.bottom - lineHeight;
        if (room < 0)
            return 0;
        pitch = l0 != 0 ? std::fabs(l0) : lineHeight;
        if (v == 3 || v == 131)
            pitch = std::min(pitch, lineHeight);
        const HPDF_UINT k = HPDF_UINT(room / pitch) + 1;
        // These kinds spread the lines that would fit, not those the text has: room 35 and 4 lines
        // give a pitch of about 11.67.
        if ((v == 3 || v == 4) && k > 1)
            pitch = room / HPDF_REAL(k - 1);
        return k;
    }

    // One pitch above the first baseline: each line operator moves down first.
    void placeFirstBaseline(HPDF_UINT count)
    {
        // Here the lines really present fill the box, so this has to wait for the measured count.
        if ((v == 131 || v == 132) && count > 1)
            pitch = room / HPDF_REAL(count - 1);
        HPDF_REAL top = box.top;
        // A negative leading stacks the lines upwards from the bottom edge, so all distances
        // change sign and the formulas below still hold.
        if (l0 < 0) {
            room = -room;
            pitch = -pitch;
            lineHeight = -lineHeight;
            top = box.bottom;
        }
        // Horizontal lines touch the edge with the font's bounding box; in a chain with a vertical
        // font the line's centre lies half a line height inside.
        y = gs.writingMode < 2 ? top - (pitch > 0 ? bbox.top : bbox.bottom) / 1000 * gs.size
                               : top - lineHeight / 2;
        // Bottom alignment shifts by all the unused room, middle alignment by half of it. Room 35
        // with 2 lines at pitch 10 leaves 25.
        if (v == 1)
            y -= room - pitch * HPDF_REAL(count - 1);
        else if (v == 2)
            y -= (room - pitch * HPDF_REAL(count - 1)) / 2;
        y += pitch;
    }

    HPDF_STATUS skipLine()
    {
        // An empty first line still takes its place in the box.
        if (!moved) {
            HPDF_STATUS ret = moveTextPosAbs(page, true, false, box.left, y);
            if (ret != HPDF_OK)
                return ret;
            moved = true;
        }
        return HPDFX_Page_MoveToNextLine(page);
    }

    HPDF_STATUS writeLine(const char* text, const HPDFX_LineRecord& line, bool textLeft)
    {
        // Every line starts from the saved spacing, so one line's justification does not add to
        // the next.
        HPDF_REAL ws = w0, cs = c0;
        const HPDF_REAL slack = width() - line.width;
        const bool paragraphEnd = line.flags & HPDFX_LINE_END;
        // Kinds 3 and 4 leave paragraph ends and the last line of the text unstretched, but a line
        // wider than the box is still squeezed.
        const bool justified = h == 131 || h == 132
                               || ((h == 3 || h == 4) && ((textLeft && !paragraphEnd) || slack < 0));
        if (justified)
            justify(font, gs, line, slack, tatweelOption, cs, ws);
        else if (tatweelOption && line.tatweels)
            HPDFX_Font_SetTatweelCount(font, 0, line.tatweels, line.chars);
        gs.wordSpace = ws;
        gs.charSpace = cs;
        HPDF_STATUS ret = HPDFX_Font_ConvertText(font, 0, text, line.drawn_bytes);
        if (ret != HPDF_OK)
            return ret;
        // Right-aligned and centred lines each need their own x; the others are positioned once
        // and then follow the line operator.
        if (!moved || h == 1 || h == 2) {
            HPDF_REAL x = h == 1 ? box.left + slack : h == 2 ? box.left + slack / 2 : box.left;
            if ((ret = moveTextPosAbs(page, true, moved, x, y)) != HPDF_OK)
                return ret;
            moved = true;
        }
        // The quote operator sets word and character spacing along with the text. Justified kinds
        // use it even for an unstretched paragraph end, which must not inherit the stretched
        // spacing of the line above.
        return internalWriteText(page, false, isJustifiedKind(h) ? LineOpQuote : LineOpApostrophe);
    }
};

} // namespace

extern "C" {

HPDF_STATUS HPDFX_Page_TextRect(HPDF_Page page, HPDF_REAL left, HPDF_REAL top, HPDF_REAL right,
                                HPDF_REAL bottom, const char* text, HPDF_UINT align,
                                HPDF_UINT* len)
{
    HPDF_STATUS ret = checkTextWithFont(page);
    if (ret != HPDF_OK)
        return ret;
    TextGState& gs = textState(page);
    TextBox tb{page, gs, gs.font, Box{left, top, right, bottom}, align & 0xFF, (align >> 8) & 0xFF,
               (align & HPDFX_ALIGN_TATWEEL) != 0, gs.leading, gs.wordSpace, gs.charSpace,
               fontAttr(gs.font)->fontdef->font_bbox};
    // Turns the box so that lines are again as wide as the text runs: left 50, top 700, right 150,
    // bottom 400 becomes 300 wide and 100 high. The alignments swap with the axes.
    if (gs.writingMode >= 2) {
        std::swap(tb.h, tb.v);
        tb.box = Box{-top, right, -bottom, left};
    }
    if (len)
        *len = 0;
    HPDF_UINT remaining = text ? HPDFX_Font_StrLen(tb.font, text, HPDFX_MAX_TEXT_LEN) : 0;
    // A text that reaches the length limit is refused whole, not cut off.
    if (remaining >= HPDFX_MAX_TEXT_LEN)
        return HPDF_RaiseError(page->error, HPDF_STRING_OUT_OF_RANGE, 0);
    if (remaining == 0)
        return HPDF_OK;
    const HPDF_UINT capacity = tb.capacity();
    // Returned without being raised, as is the result for text left over at the end, so a caller
    // can go on in another box from *len.
    if (capacity == 0)
        return HPDF_PAGE_INSUFFICIENT_SPACE;
    std::vector<HPDFX_LineRecord> lines(capacity);
    // Spacing that widens a purely vertical text is negative, so its sign is turned for measuring.
    const HPDF_REAL sign = gs.writingMode == 1 ? -1.0f : 1.0f;
    HPDF_UINT count = HPDFX_Font_MeasureTextLines(
        tb.font, reinterpret_cast<const HPDF_BYTE*>(text), remaining, tb.width(), gs.size,
        sign * gs.charSpace, sign * gs.wordSpace, tb.options(), lines.data(), capacity);
    HPDF_UINT placed = 0;
    if (count > 0) {
        tb.placeFirstBaseline(count);
        if (gs.leading != tb.pitch)
            ret = HPDFX_Page_SetTextLeading(page, tb.pitch);
        for (HPDF_UINT i = 0; ret == HPDF_OK && i < count; ++i) {
            const HPDFX_LineRecord& line = lines[i];
            remaining -= std::min<HPDF_UINT>(remaining, line.bytes);
            // A form feed ends the box: text after it does not count as left over, and the call
            // can still succeed.
            if (line.flags & HPDFX_LINE_FORM_FEED)
                remaining = 0;
            ret = line.drawn_bytes == 0 ? tb.skipLine() : tb.writeLine(text + placed, line, remaining > 0);
            placed += line.bytes;
        }
    }
    if (len)
        *len = placed;
    if (ret != HPDF_OK)
        return ret;
    if ((ret = restoreSpacing(page, tb.w0, tb.c0, tb.l0)) != HPDF_OK)
        return ret;
    return remaining == 0 ? HPDF_OK : HPDF_PAGE_INSUFFICIENT_SPACE;
}

// Unlike HPDFX_Page_ShowText, a null text is an error here; an empty one just moves down a line.
HPDF_STATUS HPDFX_Page_ShowTextNextLine(HPDF_Page page, const char* text)
{
    HPDF_STATUS ret = checkTextWithFont(page);
    if (ret != HPDF_OK)
        return ret;
    TextGState& gs = textState(page);
    if (!text)
        return HPDF_INVALID_PARAMETER;
    if (text[0] == 0)
        return HPDFX_Page_MoveToNextLine(page);
    if ((ret = HPDFX_Font_ConvertText(gs.font, 0, text, 0)) != HPDF_OK)
        return ret;
    if ((ret = internalWriteText(page, false, LineOpApostrophe)) != HPDF_OK)
        return HPDF_CheckError(page->error);
    return HPDF_OK;
}

// The given spacing stays in the page's state after the call, as the quote operator does in PDF.
// An empty text moves down without taking it over.
HPDF_STATUS HPDFX_Page_ShowTextNextLineEx(HPDF_Page page, HPDF_REAL wordSpace, HPDF_REAL charSpace,
                                          const char* text)
{
    HPDF_STATUS ret = HPDF_Page_CheckState(page, HPDF_GMODE_TEXT_OBJECT);
    if (ret != HPDF_OK)
        return ret;
    if (wordSpace < HPDF_MIN_WORDSPACE || wordSpace > HPDF_MAX_WORDSPACE
        || charSpace < HPDF_MIN_CHARSPACE || charSpace > HPDF_MAX_CHARSPACE)
        return HPDF_RaiseError(page->error, HPDF_PAGE_OUT_OF_RANGE, 0);
    TextGState& gs = textState(page);
    if (!gs.font)
        return HPDF_RaiseError(page->error, HPDF_PAGE_FONT_NOT_FOUND, 0);
    if (!text)
        return HPDF_INVALID_PARAMETER;
    if (text[0] == 0)
        return HPDFX_Page_MoveToNextLine(page);
    gs.wordSpace = wordSpace;
    gs.charSpace = charSpace;
    if ((ret = HPDFX_Font_ConvertText(gs.font, 0, text, 0)) != HPDF_OK)
        return ret;
    if ((ret = internalWriteText(page, false, LineOpQuote)) != HPDF_OK)
        return HPDF_CheckError(page->error);
    return HPDF_OK;
}

} // extern "C"
