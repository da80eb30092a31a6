#include "DocVisitor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "DocStyle.h"
#include "DocTemplate.h"

namespace {

// Text sizes by the index on the size stack: body, then h1 to h5.
const float fontSizes[] = {12, 30, 24, 18, 14, 10};

// The template's text area is given for an A4 page of this size.
const float kA4Width = 595.276f;
const float kA4Height = 841.89f;

const unsigned kBlack = 0x000000;
const unsigned kQuoteBar = 0xE0E0E0;

// The least room a list level leaves its text: a few words of body text.
const float kListTextRoom = 60;

} // namespace

DocVisitor::DocVisitor(DocOutputDevice* a_device, DocStyle* a_style, DocTemplate* a_template,
                       int a_knownPageCount)
    : m_device(a_device), m_style(a_style), m_template(a_template), m_knownPageCount(a_knownPageCount)
{
    // Code blocks need their newlines: no parse of the XHTML may condense.
    TiXmlBase::SetCondenseWhiteSpace(false);
    m_fontStack.push(FontType::Regular);
    m_sizeStack.push(0);
    for (int i = 0; i < 32; ++i)
        m_listIndent[i] = 30.0f * i;

    Point topLeft{60, 120};
    Point bottomRight{535.276f, 781.89f};
    m_template->PageBounds(topLeft, bottomRight);
    m_left = topLeft.x;
    m_top = topLeft.y;
    m_right = bottomRight.x;
    m_bottom = bottomRight.y;

    m_template->Columns(m_columnCount, m_columnGap);
    // Widths are divided by the count: a template needs one column at least.
    m_columnCount = std::max(1, m_columnCount);
    m_columnIndex = m_columnCount - 1;
    m_pageLeft = m_left;
    m_columnWidth = ((bottomRight.x - topLeft.x) - (m_columnCount - 1) * m_columnGap) / m_columnCount;
    m_right = m_left + m_columnWidth;
}

// An open page is dropped without its closing line.
DocVisitor::~DocVisitor() = default;

bool DocVisitor::needsPageCount() const
{
    return m_needPageCount != 0;
}

int DocVisitor::pageCount() const
{
    return m_pageNumber;
}

void DocVisitor::AddPage()
{
    if (m_linkAreaOpen)
        CloseLinkArea();
    if (m_redirect && !m_redirected.empty())
        FlushRedirect();
    if (m_inCodeBlock)
        m_codeBoxPending = true;

    ++m_columnIndex;
    m_left += m_columnWidth + m_columnGap;
    if (m_columnIndex >= m_columnCount) {
        m_columnIndex = 0;
        m_left = m_pageLeft;
        // Two page breaks in a row still give the blank page between them.
        if (m_pagePending)
            OpenPage();
        if (m_page)
            FinishPage();
        if (m_pageNumber == 0)
            OpenPage();
        else
            m_pagePending = true;

        Point topLeft{60, 120};
        Point bottomRight{535.276f, 781.89f};
        m_template->PageBounds(topLeft, bottomRight);
        m_right = m_pageWidth - (kA4Width - bottomRight.x);
        m_bottom = m_pageHeight - (kA4Height - bottomRight.y);
        m_columnWidth = ((m_right - m_pageLeft) - (m_columnCount - 1) * m_columnGap) / m_columnCount;
    }
    m_right = m_left + m_columnWidth;
}

void DocVisitor::OpenPage()
{
    m_pagePending = false;
    m_page = m_device->newPage();
    ++m_pageNumber;
    m_pageWidth = m_page->width();
    m_pageHeight = m_page->height();
    m_style->adornNewPage(m_page.get());
    m_template->Apply(m_page.get());
    m_page->setFillColor(kBlack);
    std::printf("End new page\n");

    // What was set while the page was pending comes after the page's own start.
    PendingSettings pending;
    std::swap(pending, m_pending);
    if (pending.fillColor)
        m_page->setFillColor(*pending.fillColor);
    if (pending.penColor)
        m_page->setPenColor(*pending.penColor);
    if (pending.penWidth)
        m_page->setPenWidth(*pending.penWidth);
    if (pending.alpha)
        m_page->setAlpha(*pending.alpha);
    m_fontType = pending.fontType.value_or(m_fontStack.top());
    m_fontSize = pending.fontSize.value_or(Size());
    m_page->setFontType(m_fontType);
    m_page->setFontSize(m_fontSize);
}

void DocVisitor::FinishPage()
{
    m_style->adornOldPage(m_page.get());
    m_page.reset();
}

DocOutputPage& DocVisitor::Page()
{
    if (!m_page)
        OpenPage();
    return *m_page;
}

float DocVisitor::TextWidth(const std::string& a_text)
{
    // Every word is measured, then drawn, then followed by a blank: keep the
    // last word's and the blank's widths for the font they were taken in.
    // A width known already opens no page: a break at the very end of the
    // document leaves no blank page for the blank after it.
    MeasuredWidth& cached = a_text == " " ? m_blankWidth : m_wordWidth;
    if (!cached.valid || cached.text != a_text || cached.fontType != m_fontType || cached.fontSize != m_fontSize)
        cached = {true, a_text, m_fontType, m_fontSize, Page().textWidth(a_text.c_str())};
    return cached.width;
}

void DocVisitor::SetFillColor(unsigned a_color)
{
    if (m_page)
        m_page->setFillColor(a_color);
    else
        m_pending.fillColor = a_color;
}

void DocVisitor::SetPenColor(unsigned a_color)
{
    if (m_page)
        m_page->setPenColor(a_color);
    else
        m_pending.penColor = a_color;
}

void DocVisitor::SetPenWidth(float a_width)
{
    if (m_page)
        m_page->setPenWidth(a_width);
    else
        m_pending.penWidth = a_width;
}

void DocVisitor::SetAlpha(float a_alpha)
{
    if (m_page)
        m_page->setAlpha(a_alpha);
    else
        m_pending.alpha = a_alpha;
}

void DocVisitor::SetFontType(FontType a_type)
{
    m_fontType = a_type;
    if (m_page)
        m_page->setFontType(a_type);
    else
        m_pending.fontType = a_type;
}

void DocVisitor::SetFontSize(float a_size)
{
    m_fontSize = a_size;
    if (m_page)
        m_page->setFontSize(a_size);
    else
        m_pending.fontSize = a_size;
}

void DocVisitor::ApplyCurrentFont()
{
    SetFontType(m_fontStack.top());
    SetFontSize(Size());
}

float DocVisitor::Size() const
{
    return fontSizes[m_sizeStack.top()];
}

float DocVisitor::ListIndent() const
{
    // Lists nested deeper than the table keep the deepest indent, and so
    // does a level that would leave its text too narrow a column: its words
    // would be cut into letters, or drawn past the column's edge.
    const float widest = m_right - m_left - 15.0f * m_blockquoteDepth - 8 - kListTextRoom;
    int depth = std::min(m_listDepth, 31);
    while (depth > 1 && m_listIndent[depth] > widest)
        --depth;
    return m_listIndent[depth];
}

float DocVisitor::LineStartX() const
{
    float x = 15.0f * m_blockquoteDepth;
    if (m_listDepth > 0)
        x += 8 + ListIndent();
    return x;
}

void DocVisitor::CheckIfEndOfPage()
{
    if (m_y + m_top > m_bottom) {
        AddPage();
        m_y = 0;
    }
}

void DocVisitor::NewLine(float a_factor)
{
    if (m_linkAreaOpen)
        CloseLinkArea();
    m_x = 0;
    const float h = 1.5f * Size() * a_factor;
    SetPenWidth(5);
    SetPenColor(kQuoteBar);
    for (int i = 0; i < m_blockquoteDepth; ++i) {
        m_x += 2.5f;
        Page().drawLine(m_left + m_x, m_top + m_y - 0.3f * h, m_left + m_x, m_top + m_y + h - 0.3f * h);
        m_x += 13;
    }
    SetPenWidth(1);
    if (m_blockquoteDepth == 0) {
        SetPenColor(kBlack);
        SetFillColor(kBlack);
    }
    m_y += h;
    CheckIfEndOfPage();
    if (m_listDepth > 0)
        m_x += 8 + ListIndent();
}

bool DocVisitor::VisitEnter(const TiXmlDocument&)
{
    AddPage();
    return true;
}

bool DocVisitor::VisitExit(const TiXmlDocument&)
{
    // A page broken to but never drawn on is left out.
    m_pagePending = false;
    if (m_page)
        FinishPage();
    return true;
}

bool DocVisitor::Visit(const TiXmlDeclaration&)
{
    return true;
}

bool DocVisitor::Visit(const TiXmlText& a_text)
{
    OutputText(a_text.ValueStr());
    return true;
}

bool DocVisitor::Visit(const TiXmlComment&)
{
    return true;
}

bool DocVisitor::Visit(const TiXmlUnknown&)
{
    return true;
}
