// Pictures, links and code: elements whose content is placed specially.
#include "DocVisitor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ResourceLocation.h"

namespace {

const unsigned kBlack = 0x000000;
const unsigned kLinkBlue = 0x0000FF;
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

void DocVisitor::EnterImage(const TiXmlElement& a_element)
{
    const std::string alt = attributeValue(a_element, "alt");
    const std::string src = attributeValue(a_element, "src");
    if (alt.empty() && src.empty())
        return;
    // A cell holds one line of text: a picture there gives its alt text
    // rather than being drawn wherever the pen stands before the table.
    if (m_inTable) {
        AppendCellText(alt);
        return;
    }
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
    // On a fresh column a picture that still reaches the foot stays: moving
    // it on would only leave the column empty.
    if (m_y > 0 && m_y + m_top + h >= m_bottom) {
        AddPage();
        m_y = 0;
    }
    if (m_center) {
        NewLine(0.5f);
        m_x = (cw - w) / 2;
    }
    const float x = m_left + m_x, y = m_top + m_y;
    Page().drawImage(path.c_str(), x, y, w, h);
    if (m_linkDepth > 0 && !m_linkUrl.empty()) {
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
