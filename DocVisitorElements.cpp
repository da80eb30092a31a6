// Elements of the layout: lists, headings, fonts, pictures, code, links,
// rules and quotations.
#include "DocVisitor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ResourceLocation.h"

namespace {

const unsigned kBlack = 0x000000;
const unsigned kLinkBlue = 0x0000FF;
const unsigned kQuoteText = 0xA0A0A0;
const unsigned kQuoteBar = 0xE0E0E0;
const unsigned kShade = 0xF0F0F0;

std::string attributeValue(const TiXmlElement& a_element, const char* a_name)
{
    // A later attribute of the same name wins.
    std::string value;
    for (const TiXmlAttribute* a = a_element.FirstAttribute(); a; a = a->Next())
        if (std::strcmp(a->Name(), a_name) == 0)
            value = a->Value();
    return value;
}

} // namespace

struct DocVisitor::ElementHandler {
    const char* name;
    void (DocVisitor::*enter)(const TiXmlElement&);
    void (DocVisitor::*exit)(const TiXmlElement&);
};

const DocVisitor::ElementHandler DocVisitor::s_elements[] = {
    {"img", &DocVisitor::EnterImage, nullptr},
    {"p", &DocVisitor::EnterParagraph, &DocVisitor::ExitParagraph},
    {"ol", &DocVisitor::EnterOrderedList, &DocVisitor::ExitList},
    {"ul", &DocVisitor::EnterBulletList, &DocVisitor::ExitList},
    {"li", &DocVisitor::EnterListItem, &DocVisitor::ExitListItem},
    {"code", &DocVisitor::EnterCode, &DocVisitor::ExitCode},
    {"a", &DocVisitor::EnterLink, &DocVisitor::ExitLink},
    {"h1", &DocVisitor::EnterHeading, &DocVisitor::ExitHeading},
    {"h2", &DocVisitor::EnterHeading, &DocVisitor::ExitHeading},
    {"h3", &DocVisitor::EnterHeading, &DocVisitor::ExitHeading},
    {"h4", &DocVisitor::EnterHeading, &DocVisitor::ExitHeading},
    {"h5", &DocVisitor::EnterHeading, &DocVisitor::ExitHeading},
    {"h6", &DocVisitor::EnterHeading, &DocVisitor::ExitHeading},
    {"strong", &DocVisitor::EnterStrong, &DocVisitor::PopFont},
    {"em", &DocVisitor::EnterEmphasis, &DocVisitor::PopFont},
    {"hr", nullptr, &DocVisitor::ExitRule},
    {"pre", &DocVisitor::EnterPre, &DocVisitor::ExitPre},
    {"br", &DocVisitor::EnterBreak, nullptr},
    {"table", &DocVisitor::EnterTable, &DocVisitor::ExitTable},
    {"thead", nullptr, nullptr},
    {"tbody", nullptr, nullptr},
    {"tr", &DocVisitor::EnterRow, nullptr},
    {"td", &DocVisitor::EnterCell, nullptr},
    {"th", &DocVisitor::EnterCell, nullptr},
    {"blockquote", &DocVisitor::EnterBlockquote, &DocVisitor::ExitBlockquote},
};

const DocVisitor::ElementHandler* DocVisitor::findElement(const std::string& a_name)
{
    for (const ElementHandler& handler : s_elements)
        if (a_name == handler.name)
            return &handler;
    return nullptr;
}

bool DocVisitor::VisitEnter(const TiXmlElement& a_element, const TiXmlAttribute*)
{
    // Elements without a row keep their content, in the surrounding style.
    const ElementHandler* handler = findElement(a_element.ValueStr());
    if (handler && handler->enter)
        (this->*handler->enter)(a_element);
    return true;
}

bool DocVisitor::VisitExit(const TiXmlElement& a_element)
{
    const ElementHandler* handler = findElement(a_element.ValueStr());
    if (handler && handler->exit)
        (this->*handler->exit)(a_element);
    return true;
}

void DocVisitor::EnterParagraph(const TiXmlElement&)
{
    if (m_listDepth == 0)
        NewLine(1);
}

void DocVisitor::ExitParagraph(const TiXmlElement&)
{
    if (m_listDepth == 0)
        NewLine(1);
}

void DocVisitor::EnterOrderedList(const TiXmlElement&)
{
    m_ordered = true;
    m_listNumber = 1;
    NewLine(0.5f);
}

void DocVisitor::EnterBulletList(const TiXmlElement&)
{
    m_ordered = false;
    NewLine(0.5f);
}

void DocVisitor::ExitList(const TiXmlElement&)
{
    NewLine(m_listDepth == 0 ? 1.0f : 0.5f);
}

void DocVisitor::EnterListItem(const TiXmlElement&)
{
    NewLine(1);
    if (m_listDepth > 0)
        m_x -= 8 + ListIndent();
    ++m_listDepth;
    m_x += 8 + ListIndent();
    if (m_ordered) {
        m_x -= 8;
        OutputText(std::to_string(m_listNumber) + ".");
        m_x += 8;
        ++m_listNumber;
    } else {
        SetFillColor(kBlack);
        Page().drawCircle(m_left + m_x - 8, m_top + m_y - 0.375f * Size(), 2);
    }
    m_taskMarkerAllowed = true;
}

void DocVisitor::ExitListItem(const TiXmlElement&)
{
    --m_listDepth;
    m_taskMarkerAllowed = false;
}

void DocVisitor::EnterHeading(const TiXmlElement& a_element)
{
    // A level-six heading has no size of its own and takes level five's.
    const int level = a_element.ValueStr()[1] - '0';
    m_sizeStack.push(std::min(level, 5));
    NewLine(1);
}

void DocVisitor::ExitHeading(const TiXmlElement&)
{
    m_sizeStack.pop();
}

void DocVisitor::EnterStrong(const TiXmlElement&)
{
    m_fontStack.push(FontType::Bold);
}

void DocVisitor::EnterEmphasis(const TiXmlElement&)
{
    m_fontStack.push(FontType::Italic);
}

void DocVisitor::PopFont(const TiXmlElement&)
{
    m_fontStack.pop();
}

void DocVisitor::ExitRule(const TiXmlElement&)
{
    SetFillColor(kShade);
    SetPenColor(kShade);
    Page().drawRect(m_left, m_top + m_y + 1.125f * Size(), m_right - m_left, 3);
    SetFillColor(kBlack);
    SetPenColor(kBlack);
    NewLine(1.5f);
}

void DocVisitor::EnterPre(const TiXmlElement&)
{
    m_fontStack.push(FontType::Monospace);
    ++m_preDepth;
    NewLine(1);
}

void DocVisitor::ExitPre(const TiXmlElement&)
{
    --m_preDepth;
    m_fontStack.pop();
}

void DocVisitor::EnterBreak(const TiXmlElement&)
{
    NewLine(1);
}

void DocVisitor::EnterBlockquote(const TiXmlElement&)
{
    ++m_blockquoteDepth;
    SetPenColor(kQuoteBar);
    SetFillColor(kQuoteText);
}

void DocVisitor::ExitBlockquote(const TiXmlElement&)
{
    if (--m_blockquoteDepth == 0) {
        SetPenColor(kBlack);
        SetFillColor(kBlack);
    }
}

void DocVisitor::EnterImage(const TiXmlElement& a_element)
{
    const std::string alt = attributeValue(a_element, "alt");
    const std::string src = attributeValue(a_element, "src");
    if (alt.empty() && src.empty())
        return;
    const std::string path = bundleResourcesLocation() + "/Documents/" + src;
    float w = 0, h = 0;
    const bool known = !src.empty() && Page().imageSize(path.c_str(), w, h);
    w *= 0.25f;
    h *= 0.25f;
    if (!known || w <= 1 || h <= 1) {
        OutputText(alt);
        NewLine(1);
        return;
    }
    const float aspect = w / h;
    const float cw = std::trunc(m_right - m_left);
    const float ch = std::trunc(m_bottom - m_top);
    // A picture set after an indent still has to end at the right edge.
    const float room = m_center ? cw : std::max(1.0f, cw - m_x);
    if (w > room) {
        w = room;
        h = room / aspect;
    }
    if (h > ch) {
        h = ch;
        w = ch * aspect;
    }
    if (m_y + m_top + h >= m_bottom) {
        AddPage();
        m_y = 0;
    }
    if (m_center) {
        NewLine(0.5f);
        m_x = (cw - w) / 2;
    }
    const float x = m_left + m_x, y = m_top + m_y;
    Page().drawImage(path.c_str(), x, y, w, h);
    if (m_linkDepth > 0 && !m_linkUrl.empty() && !m_inTable) {
        Page().startLink(m_linkUrl, x, y);
        Page().endLink(x + w, y + h);
    }
    m_x = 0;
    m_y += h;
}

void DocVisitor::EnterLink(const TiXmlElement& a_element)
{
    // A nested link takes over; what the outer one covered keeps its address.
    if (m_linkAreaOpen)
        CloseLinkArea();
    m_linkUrl = attributeValue(a_element, "href");
    if (m_linkDepth == 0)
        m_fontStack.push(FontType::Bold);
    ++m_linkDepth;
    SetFillColor(kLinkBlue);
}

void DocVisitor::ExitLink(const TiXmlElement&)
{
    if (--m_linkDepth > 0)
        return;
    if (m_linkAreaOpen)
        CloseLinkArea();
    m_linkUrl.clear();
    SetFillColor(kBlack);
    m_fontStack.pop();
}

void DocVisitor::OpenLinkArea()
{
    m_linkAreaOpen = true;
    m_linkX = m_left + m_x;
    m_linkY = m_top + m_y - 1.125f * Size();
    // A line end set the text black; the link goes on in blue.
    SetFillColor(kLinkBlue);
}

void DocVisitor::CloseLinkArea()
{
    m_linkAreaOpen = false;
    const float x = m_left + m_x;
    // The library refuses a link without an address.
    if (m_linkUrl.empty() || x <= m_linkX)
        return;
    Page().startLink(m_linkUrl, m_linkX, m_linkY);
    Page().endLink(x, m_top + m_y + 0.375f * Size());
}

void DocVisitor::EnterCode(const TiXmlElement&)
{
    if (m_codeDepth == 0) {
        m_codeText.clear();
        m_fontStack.push(FontType::Monospace);
    }
    ++m_codeDepth;
}

void DocVisitor::ExitCode(const TiXmlElement&)
{
    if (--m_codeDepth == 0) {
        OutputCode();
        m_fontStack.pop();
    }
}

void DocVisitor::OutputCode()
{
    const float size = Size();
    const float h = 1.5f * size;
    const bool block = m_preDepth > 0;
    if (block) {
        const long lines = std::count(m_codeText.begin(), m_codeText.end(), '\n');
        m_codeBoxRemaining = (lines + 1.5f) * h;
        DrawCodeBlockBox();
        ApplyCurrentFont();
        m_y += 0.75f * h;
        m_x += h;
        m_inCodeBlock = true;
    } else {
        ApplyCurrentFont();
        StartRedirect();
    }

    std::string word;
    for (char c : m_codeText) {
        if (c == ' ' || c == '\t' || c == '\n') {
            OutputCurrentWord(word);
            word.clear();
            if (c == '\n') {
                NewLine(1);
                m_x += h;
            }
        } else {
            word += c;
        }
    }
    OutputCurrentWord(word);

    if (block) {
        m_inCodeBlock = false;
        m_codeBoxPending = false;
        NewLine(1);
    } else {
        FlushRedirect();
        m_redirect = false;
    }
}

void DocVisitor::DrawCodeBlockBox()
{
    // The shading stops at the foot of the text area; the rest of it is
    // drawn on the column the block continues in.
    const float size = Size();
    const float top = m_top + m_y - size;
    const float height = std::min(m_codeBoxRemaining, m_bottom + 0.375f * size - top);
    if (height > 0) {
        SetPenWidth(1);
        SetFillColor(kShade);
        SetPenColor(kShade);
        SetAlpha(0.7f);
        Page().drawRect(m_left, top, m_right - m_left, height);
        m_codeBoxRemaining -= height;
        SetAlpha(1);
    }
    SetFillColor(kBlack);
    SetPenColor(kBlack);
}
