// Tables: collected while the walk passes them, then sized and drawn whole.
#include "DocVisitor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const float kCellMargin = 7.5f;       // inner margin on each side of a cell
const float kRowHeight = 20;          // 1.5 x 12 + 2
const float kRowTopAboveBaseline = 15; // 1.5 x 12 - 3
const unsigned kRuling = 0x98BC53;
const unsigned kBlack = 0x000000;

struct AlignmentEntry {
    const char* style;
    const char* align;
    int alignment;
};

const AlignmentEntry kAlignments[] = {
    {"", "", 0},
    {"text-align: left", "left", 0},
    {"text-align: center", "center", 1},
    {"text-align: right", "right", 2},
};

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

// The first "style" attribute decides; a renderer that writes "align"
// instead is read the same way.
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
    const char* align = a_element.Attribute("align");
    if (!align)
        return 0;
    for (const AlignmentEntry& entry : kAlignments)
        if (std::strcmp(align, entry.align) == 0)
            return entry.alignment;
    std::printf("unexpected table data style: %s\n", align);
    return 0;
}

} // namespace

void DocVisitor::EnterTable(const TiXmlElement&)
{
    m_tableRows.clear();
    m_inTable = true;
}

void DocVisitor::ExitTable(const TiXmlElement&)
{
    m_inTable = false;
    OutputTable();
}

void DocVisitor::EnterRow(const TiXmlElement&)
{
    m_tableRows.emplace_back();
}

void DocVisitor::EnterCell(const TiXmlElement& a_element)
{
    // A cell before any row opens one.
    if (m_tableRows.empty())
        m_tableRows.emplace_back();
    m_tableRows.back().push_back({cellAlignment(a_element), std::string()});
}

void DocVisitor::AppendCellText(const std::string& a_text)
{
    // Text before any row or cell becomes a cell of its own.
    if (m_tableRows.empty())
        m_tableRows.emplace_back();
    if (m_tableRows.back().empty())
        m_tableRows.back().push_back({0, std::string()});
    m_tableRows.back().back().text += a_text;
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

    std::vector<float> widths(n, 0), widest(n, 0);
    std::vector<bool> expandable(n, false);
    int expandableCount = 0;
    for (std::vector<TD>& row : m_tableRows)
        for (size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], TextWidth(row[i].text));
            bool cellExpandable = false;
            const float word = WidestWordInText(row[i].text, cellExpandable);
            if (!expandable[i] && cellExpandable) {
                expandable[i] = true;
                ++expandableCount;
            }
            widest[i] = std::max(widest[i], word);
        }

    float total = 0;
    for (float w : widths)
        total += w + 2 * kCellMargin;
    const float spare = m_right - (m_left + total);
    if (spare > 0 && expandableCount > 0) {
        const float share = spare / expandableCount;
        std::printf("distributing space to cols: %f\n", share);
        for (size_t i = 0; i < n; ++i)
            if (expandable[i])
                widths[i] += share;
    }

    // Shrink the widest columns, never below their widest word.
    float overflow = -spare;
    while (overflow > 0) {
        int chosen = -1;
        float best = 0;
        for (size_t i = 0; i < n; ++i)
            if (widths[i] != widest[i] && widths[i] > 0 && widths[i] > best) {
                chosen = static_cast<int>(i);
                best = widths[i];
            }
        if (chosen < 0)
            break;
        float narrower = best / 2;
        if (narrower > overflow)
            narrower = best - overflow;
        narrower = std::max(narrower, widest[chosen]);
        overflow -= best - narrower;
        widths[chosen] = narrower;
    }

    total = 0;
    for (float w : widths)
        total += w + 2 * kCellMargin;
    const float height = m_tableRows.size() * kRowHeight;
    NewLine(1);
    if (m_y + m_top + height > m_bottom) {
        AddPage();
        m_y = 0;
    }
    const float firstBaseline = m_y;
    DrawTableRows(widths, total);
    DrawTableVerticals(widths, total, firstBaseline);
    m_x = 0;
}

void DocVisitor::DrawTableRows(const std::vector<float>& a_widths, float a_total)
{
    DocOutputPage& page = Page();
    SetFontType(FontType::Bold);
    SetFontSize(12);
    SetPenColor(kRuling);
    SetFillColor(kBlack);
    for (size_t r = 0; r < m_tableRows.size(); ++r) {
        m_x += CentringOffset(a_total);
        const float rowTop = m_top + m_y - kRowTopAboveBaseline;
        page.drawLine(m_left + m_x, rowTop, m_left + m_x + a_total, rowTop);
        SetAlpha(0.7f);
        SetFillColor(rowShade(r));
        page.drawRect(m_left + m_x, rowTop, a_total, kRowHeight);
        SetFillColor(kBlack);
        SetAlpha(1);
        for (size_t i = 0; i < m_tableRows[r].size(); ++i) {
            const TD& cell = m_tableRows[r][i];
            const float tw = TextWidth(cell.text);
            const float cw = a_widths[i] + 2 * kCellMargin;
            float x = m_left + m_x + kCellMargin;
            if (cell.alignment == 1)
                x = m_left + m_x + (cw - tw) / 2;
            else if (cell.alignment == 2)
                x = m_left + m_x + cw - tw - kCellMargin;
            page.drawText(x, m_top + m_y, cell.text.c_str());
            m_x += cw;
        }
        m_x = 0;
        m_y += kRowHeight;
        if (r == 0)
            SetFontType(FontType::Regular);
    }
    m_x += CentringOffset(a_total);
    const float closingY = m_top + m_y - kRowTopAboveBaseline;
    page.drawLine(m_left + m_x, closingY, m_left + m_x + a_total, closingY);
}

void DocVisitor::DrawTableVerticals(const std::vector<float>& a_widths, float a_total, float a_firstBaseline)
{
    DocOutputPage& page = Page();
    const float top = m_top + a_firstBaseline - kRowTopAboveBaseline;
    const float bottom = top + m_tableRows.size() * kRowHeight;
    m_x = CentringOffset(a_total);
    for (float w : a_widths) {
        page.drawLine(m_left + m_x, top, m_left + m_x, bottom);
        m_x += w + 2 * kCellMargin;
    }
    page.drawLine(m_left + m_x, top, m_left + m_x, bottom);
}
