// Tables: collected while the walk passes them, then sized and drawn whole.
#include "DocVisitor.h"
#include "DocTableLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const float kCellMargin = 7.5f;       // inner margin on each side of a cell
const float kRowHeight = 20;          // 1.5 x 12 + 2
const float kRowTopAboveBaseline = 15; // 1.5 x 12 - 3
const float kLinePitch = 18;          // between the lines of a wrapped cell
const float kNarrowestColumn = 24;    // a column cut below its widest word
const unsigned kRuling = 0x98BC53;
const unsigned kBlack = 0x000000;

struct AlignmentEntry {
    const char* style;
    int alignment;
};

const AlignmentEntry kAlignments[] = {
    {"", 0},
    {"text-align: left", 0},
    {"text-align: center", 1},
    {"text-align: right", 2},
};

// A row piece of a_lines lines: one line is a row of the usual height.
float pieceHeight(size_t a_lines, float a_scale)
{
    return (kRowHeight + (a_lines > 0 ? a_lines - 1 : 0) * kLinePitch) * a_scale;
}

float tableWidth(const std::vector<float>& a_widths)
{
    return TableWidth(a_widths, kCellMargin);
}

unsigned rowShade(size_t a_row)
{
    if (a_row == 0)
        return 0xD0D0D0;
    return a_row % 2 ? 0xF0F0F0 : 0xE8E8E8;
}

std::vector<std::string> split(const std::string& a_s, char a_delimiter)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < a_s.size()) {
        size_t end = a_s.find(a_delimiter, start);
        if (end == std::string::npos)
            end = a_s.size();
        pieces.push_back(a_s.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string join(const std::vector<std::string>& a_pieces, const std::string& a_separator)
{
    std::string joined;
    for (size_t i = 0; i < a_pieces.size(); ++i) {
        if (i > 0)
            joined += a_separator;
        joined += a_pieces[i];
    }
    return joined;
}

// Only the first "style" attribute counts.
int cellAlignment(const TiXmlElement& a_element)
{
    for (const TiXmlAttribute* a = a_element.FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "style") != 0)
            continue;
        for (const AlignmentEntry& entry : kAlignments)
            if (std::strcmp(a->Value(), entry.style) == 0)
                return entry.alignment;
        std::printf("unexpected table data style: %s\n", a->Value());
        return 0;
    }
    return 0;
}

} // namespace

void DocVisitor::EnterTable(const TiXmlElement&)
{
    m_tableRows.clear();
    m_inTable = true;
    m_cellMarkEnded = false;
}

void DocVisitor::ExitTable(const TiXmlElement&)
{
    m_inTable = false;
    OutputTable();
}

void DocVisitor::EnterRow(const TiXmlElement&)
{
    m_tableRows.emplace_back();
    m_cellMarkEnded = false;
}

void DocVisitor::EnterCell(const TiXmlElement& a_element)
{
    // A cell before any row opens one.
    if (m_tableRows.empty())
        m_tableRows.emplace_back();
    m_tableRows.back().push_back({cellAlignment(a_element), std::string()});
    m_cellMarkEnded = false;
}

void DocVisitor::AppendCellText(const std::string& a_text)
{
    // Text before any row or cell becomes a cell of its own.
    if (m_tableRows.empty())
        m_tableRows.emplace_back();
    if (m_tableRows.back().empty())
        m_tableRows.back().push_back({0, std::string()});
    if (m_cellMarkEnded && !a_text.empty()) {
        if (a_text[0] != ' ')
            SeparateCellText();
        m_cellMarkEnded = false;
    }
    m_tableRows.back().back().text += a_text;
}

// A cell's texts are joined as they are, while a paragraph sets each text
// apart: a footnote mark in a cell is set apart from the words around it
// as in a paragraph, "4.18 1" rather than "4.181".
void DocVisitor::EnterFootnoteMark(const TiXmlElement&)
{
    if (m_inTable)
        SeparateCellText();
}

void DocVisitor::ExitFootnoteMark(const TiXmlElement&)
{
    m_cellMarkEnded = m_inTable;
}

void DocVisitor::SeparateCellText()
{
    if (m_tableRows.empty() || m_tableRows.back().empty())
        return;
    std::string& text = m_tableRows.back().back().text;
    if (!text.empty() && text.back() != ' ')
        text += ' ';
}

float DocVisitor::WidestWordInText(std::string& a_text, bool& a_expandable)
{
    const std::vector<std::string> words = split(a_text, ' ');
    a_expandable = false;
    if (words.size() >= 2 && words.front() == "<<" && words.back() == ">>") {
        a_text = join(std::vector<std::string>(words.begin() + 1, words.end() - 1), " ");
        a_expandable = true;
    }
    float widest = 0;
    for (const std::string& word : words)
        widest = std::max(widest, TextWidth(word));
    return widest;
}

float DocVisitor::CellMargin(const TableLayout& a_table)
{
    return kCellMargin * a_table.scale;
}

float DocVisitor::CentringOffset(float a_total) const
{
    return m_center ? (m_right - m_left - a_total) / 2 : 0;
}

void DocVisitor::OutputTable()
{
    size_t n = 0;
    for (const std::vector<TD>& row : m_tableRows)
        n = std::max(n, row.size());
    if (n == 0)
        return;
    SetFontType(FontType::Bold);
    SetFontSize(12);
    SetFillColor(kBlack);

    TableLayout table;
    table.widths.assign(n, 0);
    std::vector<float> widest(n, 0);
    std::vector<bool> expandable(n, false);
    int expandableCount = 0;
    for (std::vector<TD>& row : m_tableRows)
        for (size_t i = 0; i < row.size(); ++i) {
            table.widths[i] = std::max(table.widths[i], TextWidth(row[i].text));
            bool cellExpandable = false;
            const float word = WidestWordInText(row[i].text, cellExpandable);
            if (!expandable[i] && cellExpandable) {
                expandable[i] = true;
                ++expandableCount;
            }
            widest[i] = std::max(widest[i], word);
        }

    const float spare = m_right - (m_left + tableWidth(table.widths));
    if (spare > 0 && expandableCount > 0) {
        const float share = spare / expandableCount;
        std::printf("distributing space to cols: %f\n", share);
        for (size_t i = 0; i < n; ++i)
            if (expandable[i])
                table.widths[i] += share;
    }
    ShrinkColumns(table.widths, widest, -spare);
    // Still too wide: words longer than their column are cut in their cells.
    std::vector<float> narrowest(n);
    for (size_t i = 0; i < n; ++i)
        narrowest[i] = std::min(widest[i], kNarrowestColumn);
    ShrinkColumns(table.widths, narrowest, tableWidth(table.widths) - (m_right - m_left));
    WrapTableCells(table);
    // Even the narrowest columns too wide: the table is set smaller as a
    // whole, margins, text and rows alike, so it stays inside the column.
    table.scale = FitScale(table.widths, kCellMargin, m_right - m_left);
    for (float& w : table.widths)
        w *= table.scale;
    table.total = TableWidth(table.widths, CellMargin(table));

    float height = 0;
    for (size_t lines : table.rowLines)
        height += pieceHeight(lines, table.scale);
    NewLine(1);
    // A table that fits a fresh column but not the rest of this one moves
    // whole; a taller one starts here and breaks where its rows pass the foot.
    if (m_y > 0 && m_y + m_top + height > m_bottom && m_top + height <= m_bottom) {
        AddPage();
        m_y = 0;
    }
    // The line end indents for a quotation or a list; the table is fitted to
    // the whole column, so every row, the first too, starts at its left edge.
    m_x = 0;
    DrawTableRows(table);
    m_x = 0;
}

void DocVisitor::WrapTableCells(TableLayout& a_table)
{
    const auto measure = [this](const std::string& a_text) { return TextWidth(a_text); };
    a_table.lines.clear();
    a_table.rowLines.clear();
    for (const std::vector<TD>& row : m_tableRows) {
        a_table.lines.emplace_back();
        size_t lines = 1;
        for (size_t i = 0; i < row.size(); ++i) {
            a_table.lines.back().push_back(WrapCellText(row[i].text, a_table.widths[i], measure));
            lines = std::max(lines, a_table.lines.back().back().size());
        }
        a_table.rowLines.push_back(lines);
    }
}

// Lines of a row piece that fit above the bottom of the text area.
size_t DocVisitor::TableLinesThatFit(const TableLayout& a_table, size_t a_lines) const
{
    size_t fit = 0;
    while (fit < a_lines && m_y + m_top + pieceHeight(fit + 1, a_table.scale) <= m_bottom)
        ++fit;
    return fit;
}

void DocVisitor::StartTableSegment(const TableLayout& a_table)
{
    SetFontSize(12 * a_table.scale);
    SetPenColor(kRuling);
    SetFillColor(kBlack);
}

void DocVisitor::DrawTableRows(const TableLayout& a_table)
{
    StartTableSegment(a_table);
    float segmentTop = m_y;
    for (size_t r = 0; r < m_tableRows.size(); ++r) {
        const size_t lines = a_table.rowLines[r];
        for (size_t first = 0; first < lines;) {
            // A row that does not fit goes whole to the next column when a
            // fresh column holds it; a taller one is split where it stands,
            // unless not even its first line fits here.
            const size_t left = lines - first;
            const size_t count = TableLinesThatFit(a_table, left);
            const bool fitsAFreshColumn = m_top + pieceHeight(left, a_table.scale) <= m_bottom;
            if (count < left && m_y > segmentTop && (fitsAFreshColumn || count == 0)) {
                BreakTable(a_table, segmentTop);
                continue;
            }
            DrawTablePiece(a_table, r, first, std::max<size_t>(count, 1));
            first += std::max<size_t>(count, 1);
            if (first < lines)
                BreakTable(a_table, segmentTop);
        }
    }
    CloseTableSegment(a_table, segmentTop);
}

void DocVisitor::BreakTable(const TableLayout& a_table, float& a_segmentTop)
{
    CloseTableSegment(a_table, a_segmentTop);
    AddPage();
    m_x = 0;
    m_y = 0;
    StartTableSegment(a_table);
    a_segmentTop = m_y;
}

void DocVisitor::DrawTablePiece(const TableLayout& a_table, size_t a_row, size_t a_first, size_t a_count)
{
    SetFontType(a_row == 0 ? FontType::Bold : FontType::Regular);
    DocOutputPage& page = Page();
    m_x += CentringOffset(a_table.total);
    const float margin = CellMargin(a_table);
    const float rowTop = m_top + m_y - kRowTopAboveBaseline * a_table.scale;
    page.drawLine(m_left + m_x, rowTop, m_left + m_x + a_table.total, rowTop);
    SetAlpha(0.7f);
    SetFillColor(rowShade(a_row));
    page.drawRect(m_left + m_x, rowTop, a_table.total, pieceHeight(a_count, a_table.scale));
    SetFillColor(kBlack);
    SetAlpha(1);
    const std::vector<TD>& cells = m_tableRows[a_row];
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::vector<std::string>& lines = a_table.lines[a_row][i];
        const float cw = a_table.widths[i] + 2 * margin;
        for (size_t j = a_first; j < lines.size() && j < a_first + a_count; ++j) {
            const float tw = TextWidth(lines[j]);
            float x = m_left + m_x + margin;
            if (cells[i].alignment == 1)
                x = m_left + m_x + (cw - tw) / 2;
            else if (cells[i].alignment == 2)
                x = m_left + m_x + cw - tw - margin;
            page.drawText(x, m_top + m_y + (j - a_first) * kLinePitch * a_table.scale, lines[j].c_str());
        }
        m_x += cw;
    }
    m_x = 0;
    m_y += pieceHeight(a_count, a_table.scale);
}

// The closing line below the rows drawn since a_segmentTop, and the
// vertical lines beside them.
void DocVisitor::CloseTableSegment(const TableLayout& a_table, float a_segmentTop)
{
    DocOutputPage& page = Page();
    m_x = CentringOffset(a_table.total);
    const float bottom = m_top + m_y - kRowTopAboveBaseline * a_table.scale;
    page.drawLine(m_left + m_x, bottom, m_left + m_x + a_table.total, bottom);
    const float top = m_top + a_segmentTop - kRowTopAboveBaseline * a_table.scale;
    for (float w : a_table.widths) {
        page.drawLine(m_left + m_x, top, m_left + m_x, bottom);
        m_x += w + 2 * CellMargin(a_table);
    }
    page.drawLine(m_left + m_x, top, m_left + m_x, bottom);
    m_x = 0;
}
