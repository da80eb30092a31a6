// The element table and the block elements: paragraphs, lists, headings,
// fonts, rules, preformatted text, line breaks and quotations.
#include "DocVisitor.h"

#include <algorithm>

namespace {

// Routes the elements met in TinyXML's walk to handlers by name, and sets paragraphs, lists,
// headings, rules, preformatted text and quotations. An enter handler runs before an element's
// children and the exit handler after them, so the content is set in the state the enter handler
// left. Fonts and heading levels are kept on stacks and nesting in counters; a handler that pushes
// or counts up needs its exit partner to undo exactly that.
const unsigned kBlack = 0x000000;
const unsigned kQuoteText = 0xA0A0A0;
const unsigned kQuoteBar = 0xE0E0E0;
const unsigned kShade = 0xF0F0F0;

} // namespace

// A null pointer on either side means that nothing is done at that moment of the walk.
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
    {"sup", &DocVisitor::EnterFootnoteMark, &DocVisitor::ExitFootnoteMark},
    {"blockquote", &DocVisitor::EnterBlockquote, &DocVisitor::ExitBlockquote},
};

// The match is exact and case-sensitive; an unknown name gives null, which both callers test for.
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
    // True lets TinyXML go on into the children; false would skip them.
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
    // Inside a list item the paragraph adds no line end, so its text stays beside the number or
    // bullet.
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
    // The depth counts open items, not lists: it is 0 after an outermost list, while a nested list
    // still has its enclosing item open and gets the half step.
    NewLine(m_listDepth == 0 ? 1.0f : 0.5f);
}

void DocVisitor::EnterListItem(const TiXmlElement&)
{
    NewLine(1);
    // The enclosing item's indent comes off before the depth changes and the new one goes on after
    // it, because ListIndent() is asked once at each depth.
    if (m_listDepth > 0)
        m_x -= 8 + ListIndent();
    ++m_listDepth;
    m_x += 8 + ListIndent();
    if (m_ordered) {
        // The number starts 8 to the left of the item's text, level with where a bullet would be
        // centred.
        m_x -= 8;
        OutputText(std::to_string(m_listNumber) + ".");
        m_x += 8;
        ++m_listNumber;
    } else {
        SetFillColor(kBlack);
        // The centre is raised above the baseline: at size 12 by 4.5.
        Page().drawCircle(m_left + m_x - 8, m_top + m_y - 0.375f * Size(), 2);
    }
    // Set last, so the number passed to OutputText above cannot use it up.
    m_taskMarkerAllowed = true;
}

void DocVisitor::ExitListItem(const TiXmlElement&)
{
    --m_listDepth;
    // An item without text would otherwise leave the flag set for text after it.
    m_taskMarkerAllowed = false;
}

// Relies on the table sending only h1 to h6 here, as the level is read from the name's second
// character: "h3" gives 3.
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
    // Serves both strong and em: bold inside italic returns to italic.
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
    // OutputCode reads this depth when the inner code element ends, before ExitPre lowers it, and
    // so sets the code as a shaded block.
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
    // Only the outermost quotation's end restores black; going from depth 2 to 1 keeps the
    // quotation colours.
    if (--m_blockquoteDepth == 0) {
        SetPenColor(kBlack);
        SetFillColor(kBlack);
    }
}
