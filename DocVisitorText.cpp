// Running text: words, wrapping, markers, task boxes and recorded drawing.
#include "DocVisitor.h"
#include "DocWordBreaks.h"
#include "StringUtils.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <ctime>

namespace {

enum class Marker { CenterOn, CenterOff, ColumnBreak, PageNumber, PageCount, Date, Time, TimeStamp };

// The dateFormat is a strftime pattern, set only for the three date and time entries; MarkerValue
// reads it in just those cases.
struct MarkerEntry {
    const char* text;
    Marker marker;
    const char* dateFormat;
};

// Entries are compared with whole strings, so a bracketed marker inside a longer word is found
// only after split_keep_delim has cut it out.
const MarkerEntry kMarkers[] = {
    {"<center>", Marker::CenterOn, nullptr},
    {"</center>", Marker::CenterOff, nullptr},
    {"<<<<<>>>>>", Marker::ColumnBreak, nullptr},
    {"--<<>>--", Marker::ColumnBreak, nullptr},
    {"[PAGENUM]", Marker::PageNumber, nullptr},
    {"[PAGECOUNT]", Marker::PageCount, nullptr},
    {"[DATE]", Marker::Date, "%A, %e %B %Y"},
    {"[TIME]", Marker::Time, "%X"},
    {"[TIMESTAMP]", Marker::TimeStamp, "%F %X"},
};

const MarkerEntry* findMarker(const std::string& a_text)
{
    for (const MarkerEntry& entry : kMarkers)
        if (a_text == entry.text)
            return &entry;
    return nullptr;
}

bool isBlank(char a_c)
{
    return a_c == ' ' || a_c == '\t' || a_c == '\n';
}

bool hasBrackets(const std::string& a_text)
{
    return a_text.find('[') != std::string::npos && a_text.find(']') != std::string::npos;
}

// The pieces joined give back a_s, and an empty string gives no pieces. Splitting "a[DATE]b"
// before '[' gives "a" and "[DATE]b"; splitting those after ']' gives "a", "[DATE]" and "b".
std::vector<std::string> split_keep_delim(const std::string& a_s, char a_delimiter, bool a_delimiterFirst)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : a_s) {
        if (a_delimiterFirst && c == a_delimiter && !piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
        }
        piece += c;
        if (!a_delimiterFirst && c == a_delimiter) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

// An unformattable date shows as nothing rather than ending the layout.
std::string get_date_string(const char* a_format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char buffer[64];
    // strftime returns 0 when the result does not fit, and the buffer's content is then undefined,
    // so it must not be returned.
    if (localtime_r(&now, &local) && std::strftime(buffer, sizeof buffer, a_format, &local) > 0)
        return buffer;
    std::fprintf(stderr, "Failed to get current date as string\n");
    return std::string();
}

} // namespace

void DocVisitor::OutputText(const std::string& a_text)
{
    const bool blank = a_text.find_first_not_of(" \t\r\n") == std::string::npos;
    // Read before the flag is cleared: the first non-blank text uses up the permission, even
    // inside a table or code block, while blank text leaves it standing.
    const bool taskMarkerAllowed = m_taskMarkerAllowed && !blank;
    if (!blank)
        m_taskMarkerAllowed = false;
    if (m_inTable) {
        AppendCellText(a_text);
        return;
    }
    if (m_codeDepth > 0) {
        m_codeText += a_text;
        return;
    }
    ApplyCurrentFont();
    size_t start = 0;
    if (taskMarkerAllowed && OutputTaskMarker(a_text))
        start = 3;
    std::string word;
    for (size_t i = start; i < a_text.size(); ++i) {
        if (isBlank(a_text[i])) {
            OutputCurrentWord(word);
            word.clear();
        } else {
            word += a_text[i];
        }
    }
    // The last word has no blank after it to send it off. Runs of blanks produce empty words,
    // which OutputCurrentWord ignores, so they collapse.
    OutputCurrentWord(word);
}

bool DocVisitor::OutputTaskMarker(const std::string& a_text)
{
    if (a_text.size() < 3 || a_text[0] != '[' || a_text[2] != ']')
        return false;
    const bool ticked = a_text[1] == 'x' || a_text[1] == 'X';
    // At size 12 the box is 13.5 wide and m_x moves on by 20.25, which leaves a gap of half a box
    // before the text.
    const float side = 1.125f * Size();
    Page().drawCheckBox(ticked, m_left + m_x, m_top + m_y - side, side, side);
    m_x += 1.5f * side;
    return true;
}

void DocVisitor::OutputCurrentWord(const std::string& a_word)
{
    if (a_word.empty())
        return;
    const float w = DisplayWidth(a_word);
    // The pen stands at m_left + m_x, while m_right is an absolute position. With m_left 50, m_x
    // 200, m_right 300 and a word 60 wide, 310 passes the edge, so the word moves to a new line if
    // it fits there.
    if (m_left + w + m_x >= m_right) {
        // Measured against a fresh line with its indent, not the bare column.
        if (m_left + LineStartX() + w >= m_right) {
            // BreakWord starts on the current line and adds the trailing space itself, hence the
            // return.
            BreakWord(a_word);
            return;
        }
        NewLine(1);
    }
    m_x += OutputTextHelper(a_word, true);
    m_x += TextWidth(" ");
}

void DocVisitor::BreakWord(const std::string& a_word)
{
    // East Asian text breaks between its pieces without a hyphen; a piece
    // is placed whole, so a mark that may not start a line stays with the
    // character before it.
    char32_t previous = 0;
    for (const std::string& piece : WordPieces(a_word)) {
        const float w = TextWidth(piece);
        // A new line is taken only if the piece fits there. A piece too wide even for a fresh line
        // goes to CutPiece and starts filling the current one.
        if (m_left + w + m_x >= m_right && m_left + LineStartX() + w < m_right)
            NewLine(1);
        // Tested again because NewLine may have moved the pen since the first test.
        if (m_left + w + m_x < m_right)
            PlaceCharacters(piece, previous);
        else
            CutPiece(piece, previous);
    }
    m_x += TextWidth(" ");
}

// Leaves a_previous at the last character placed, which CutPiece needs to choose between a hyphen
// and a plain break when a later piece is cut.
void DocVisitor::PlaceCharacters(const std::string& a_piece, char32_t& a_previous)
{
    for (size_t i = 0; i < a_piece.size();) {
        const size_t n = utf8CharLength(a_piece, i);
        a_previous = CodePointAt(a_piece, i);
        m_x += OutputTextHelper(a_piece.substr(i, n), true);
        i += n;
    }
}

void DocVisitor::CutPiece(const std::string& a_piece, char32_t& a_previous)
{
    // Whole characters only: a cut inside a UTF-8 sequence would garble it.
    // Latin letters take a hyphen when the line ends between them, and only
    // after a piece of the word on the same line.
    const float hyphen = TextWidth("-");
    for (size_t i = 0; i < a_piece.size();) {
        const size_t n = utf8CharLength(a_piece, i);
        const std::string character = a_piece.substr(i, n);
        const char32_t cp = CodePointAt(a_piece, i);
        const bool eastAsian = a_previous != 0 && (IsEastAsian(a_previous) || IsEastAsian(cp));
        const float mark = eastAsian ? 0 : hyphen;
        // Room for the hyphen is reserved before each Latin character, so it can still be drawn
        // when the next one does not fit. With 290 reached, m_right 300, a character of 6 and a
        // hyphen of 4, the line ends here. At the line start the character is placed regardless,
        // or a very narrow column would only produce empty lines.
        if (m_x > LineStartX() && m_left + TextWidth(character) + mark + m_x >= m_right) {
            // Zero means that nothing of this word has been placed yet, so there is nothing to
            // hyphenate.
            if (a_previous != 0 && !eastAsian)
                OutputTextHelper("-", true);
            NewLine(1);
        }
        m_x += OutputTextHelper(character, true);
        a_previous = cp;
        i += n;
    }
}

// False leaves a_value untouched and covers both plain text and the markers that act instead of
// drawing a value.
bool DocVisitor::MarkerValue(const std::string& a_text, std::string& a_value)
{
    const MarkerEntry* entry = findMarker(a_text);
    if (!entry)
        return false;
    switch (entry->marker) {
    case Marker::PageNumber:
        // A page broken to but not yet opened is the page this lands on.
        a_value = std::to_string(m_pageNumber + (m_pagePending ? 1 : 0));
        return true;
    case Marker::PageCount:
        a_value = m_knownPageCount > 0 ? std::to_string(m_knownPageCount) : "-1";
        return true;
    case Marker::Date:
    case Marker::Time:
    case Marker::TimeStamp:
        a_value = get_date_string(entry->dateFormat);
        return true;
    default:
        return false;
    }
}

float DocVisitor::DisplayWidth(const std::string& a_word)
{
    // Markers are measured as what they draw, so a date wraps like text.
    if (!hasBrackets(a_word))
        return TextWidth(a_word);
    float width = 0;
    // On page 12, "([PAGENUM])" is measured as "(", "12" and ")". The cuts must match those in
    // OutputTextHelper, or the wrapping would be decided on another width than the one drawn.
    for (const std::string& piece : split_keep_delim(a_word, '[', true))
        for (const std::string& sub : split_keep_delim(piece, ']', false)) {
            std::string value;
            width += TextWidth(MarkerValue(sub, value) ? value : sub);
        }
    return width;
}

// The caller adds the returned width to m_x. Bracketed text that is split advances m_x piece by
// piece and returns 0, so that nothing is counted twice.
float DocVisitor::OutputTextHelper(const std::string& a_text, bool a_split)
{
    if (a_split && hasBrackets(a_text)) {
        for (const std::string& piece : split_keep_delim(a_text, '[', true)) {
            if (m_left + m_x + 50 >= m_right)
                NewLine(1);
            // Passing false stops the recursion: a piece such as "[note]" still holds both
            // brackets and would otherwise be split again without end.
            for (const std::string& sub : split_keep_delim(piece, ']', false))
                m_x += OutputTextHelper(sub, false);
        }
        return 0;
    }
    if (const MarkerEntry* entry = findMarker(a_text)) {
        switch (entry->marker) {
        case Marker::CenterOn:
            m_center = true;
            return 0;
        case Marker::CenterOff:
            m_center = false;
            return 0;
        case Marker::ColumnBreak:
            AddPage();
            m_x = 0;
            m_y = 0;
            return 0;
        case Marker::PageCount:
            // The count is not known yet, so MarkerValue supplies "-1" and this flag records that
            // a real count was wanted.
            if (m_knownPageCount <= 0)
                m_needPageCount = 1;
            break;
        default:
            break;
        }
        std::string value;
        MarkerValue(a_text, value);
        // The value takes the same path as ordinary text; an empty date ends at the check below
        // and draws nothing.
        return OutputTextHelper(value, true);
    }
    if (a_text.empty())
        return 0;
    const float w = TextWidth(a_text);
    // Opened only when something is about to be drawn, so centering switches and empty text do not
    // start a link area.
    if (m_linkDepth > 0 && !m_linkAreaOpen)
        OpenLinkArea();
    DrawText(m_left + m_x, m_top + m_y, a_text);
    return w;
}

void DocVisitor::DrawText(float a_x, float a_y, const std::string& a_text)
{
    if (m_redirect) {
        m_redirected.push_back({a_x, a_y, a_text});
        return;
    }
    // The box must reach the page before the first text, or it would cover it. The flag is cleared
    // first so that the box is drawn once.
    if (m_codeBoxPending) {
        m_codeBoxPending = false;
        DrawCodeBlockBox();
    }
    Page().drawText(a_x, a_y, a_text.c_str());
}

void DocVisitor::StartRedirect()
{
    m_redirect = true;
}

void DocVisitor::EndRedirect()
{
    // Switched off before the replay, or DrawText would record the entries again instead of
    // drawing them. The swap also leaves the list empty for the next recording.
    m_redirect = false;
    std::vector<RedirectedText> recorded;
    recorded.swap(m_redirected);
    for (const RedirectedText& text : recorded)
        DrawText(text.x, text.y, text.text);
}

void DocVisitor::FlushRedirect()
{
    // A code span's shading, then its words over it; at a column or page
    // end the words so far are drawn where they were laid out. A span that
    // wraps is shaded line by line, so no box covers the words before it.
    for (size_t first = 0; first < m_redirected.size();) {
        size_t end = first + 1;
        // Words of one line share exactly the same y, so neighbours at 100, 100 and 112 form two
        // runs, the first with two entries and the second with one.
        while (end < m_redirected.size() && m_redirected[end].y == m_redirected[first].y)
            ++end;
        float x0, y0, x1, y1;
        RedirectBounds(first, end, x0, y0, x1, y1);
        SetPenWidth(1);
        SetFillColor(0xF0F0F0);
        SetPenColor(0xF0F0F0);
        SetAlpha(0.7f);
        Page().drawRect(x0 - 1, y0, x1 - x0 + 2, y1 - y0);
        first = end;
    }
    // Restored before the words are drawn, which would otherwise come out pale and translucent
    // like the shading.
    SetAlpha(1);
    SetFillColor(0x000000);
    SetPenColor(0x000000);
    EndRedirect();
    // EndRedirect has ended the recording, but the span may go on after a column or page end.
    m_redirect = true;
}

void DocVisitor::RedirectBounds(size_t a_first, size_t a_end, float& a_x0, float& a_y0, float& a_x1, float& a_y1)
{
    a_x0 = a_y0 = FLT_MAX;
    a_x1 = a_y1 = FLT_MIN;
    // At size 10 the height is 12, reaching from 9 above the text's y to 3 below it. The size is
    // the one at the time of the flush, not of the recording.
    const float h = 1.2f * Size();
    for (size_t i = a_first; i < a_end && i < m_redirected.size(); ++i) {
        const RedirectedText& text = m_redirected[i];
        const float w = TextWidth(text.text);
        const float top = text.y - 0.75f * h;
        a_x0 = std::min(a_x0, text.x);
        a_y0 = std::min(a_y0, top);
        a_x1 = std::max(a_x1, text.x + w);
        a_y1 = std::max(a_y1, top + h);
    }
}
