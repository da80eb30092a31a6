/*
 * Walks a parsed cmark tree with the library's iterator and appends XHTML to the string the writer
 * was given. Enter events write opening tags and push a frame; exit events pop it and write the
 * closing tag. The frames also tell blockSeparator where the content of the current container
 * began. Quotes, lists, items, emphasis and links share one depth counter, and past its limit
 * their tags are left out while their content is still written. The footnote count is never reset,
 * so each document needs a writer of its own.
 */
#include "XhtmlWriter.h"

#include "XhtmlEscape.h"

#include <cmark-gfm-core-extensions.h>

#include <cstring>
#include <memory>

namespace {

using IterPtr = std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)>;

// The layout recurses into every element; deeper levels are written flat.
const int kMaxNesting = 16;

// Such paragraphs go out without p tags and without hard wrapping. Only a direct child of an item
// qualifies: a paragraph in a quote inside that item keeps its tags.
bool isTightParagraph(cmark_node* a_paragraph)
{
    cmark_node* item = cmark_node_parent(a_paragraph);
    if (!item || cmark_node_get_type(item) != CMARK_NODE_ITEM)
        return false;
    cmark_node* list = cmark_node_parent(item);
    return list && cmark_node_get_list_tight(list);
}

} // namespace

// The table extension registers its node types at run time, so they cannot be case labels and are
// told apart by name. The header row shares the row kind; whether a row is the header is asked
// again where it matters.
XhtmlWriter::Kind XhtmlWriter::extensionKind(cmark_node* a_node)
{
    const char* name = cmark_node_get_type_string(a_node);
    if (std::strcmp(name, "table") == 0)
        return Kind::Table;
    if (std::strcmp(name, "table_row") == 0 || std::strcmp(name, "table_header") == 0)
        return Kind::TableRow;
    if (std::strcmp(name, "table_cell") == 0)
        return Kind::TableCell;
    return Kind::Other;
}

void XhtmlWriter::render(cmark_node* a_document)
{
    IterPtr iter(cmark_iter_new(a_document), cmark_iter_free);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        if (event == CMARK_EVENT_ENTER)
            enter(node, iter.get());
        else if (event == CMARK_EVENT_EXIT)
            leave(node);
    }
}

void XhtmlWriter::push(cmark_node* a_node, Kind a_kind, bool a_nested, bool a_holdsBlocks)
{
    // The output size is taken here, so callers write the opening tag first; otherwise the tag
    // would count as content and the first block would get a separator.
    m_frames.push_back({a_node, a_kind, a_nested, a_holdsBlocks, m_out.size(), 0});
}

// True when another nesting element may be written, and counts it.
bool XhtmlWriter::openNested()
{
    // Eight lists inside one another, with their items, reach 16 levels; a ninth list, or emphasis
    // in the eighth's items, goes out without tags. Callers keep the result in the frame, because
    // leaveNode lowers the depth only for frames that raised it.
    if (m_depth >= kMaxNesting)
        return false;
    ++m_depth;
    return true;
}

void XhtmlWriter::blockSeparator()
{
    // Frames of lists, paragraphs and inline nodes are passed over. The first block in a container
    // gets no line feed, as nothing follows contentStart yet; after a closing p tag the added one
    // leaves an empty line.
    size_t start = 0;
    for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame) {
        if (frame->holdsBlocks) {
            start = frame->contentStart;
            break;
        }
    }
    if (m_out.size() > start)
        m_out += '\n';
}

void XhtmlWriter::writeLines(const char* a_text)
{
    for (const char* p = a_text ? a_text : ""; *p; ++p) {
        const char* end = std::strchr(p, '\n');
        if (!end) {
            appendEscaped(m_out, p);
            return;
        }
        appendEscaped(m_out, p, size_t(end - p));
        m_out += m_hardWrap ? "<br/>\n" : "\n";
        // Lands on the line feed, which the loop's increment then steps over.
        p = end;
    }
}

// What is left of an HTML block after the last pass: its lines as text.
void XhtmlWriter::writeHtmlBlockAsText(cmark_node* a_node)
{
    std::string text = cmark_node_get_literal(a_node) ? cmark_node_get_literal(a_node) : "";
    // Each trailing line feed would otherwise become a br tag or a stray line inside the
    // paragraph.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    blockSeparator();
    m_out += "<p>";
    m_hardWrap = true;
    writeLines(text.c_str());
    m_hardWrap = false;
    m_out += "</p>\n";
}

void XhtmlWriter::enter(cmark_node* a_node, cmark_iter* a_iter)
{
    const cmark_node_type type = cmark_node_get_type(a_node);
    if (type == CMARK_NODE_IMAGE) {
        writeImage(a_node);
        // Moves the iterator to the picture's exit event, which skips the children already used
        // for the alt text; leave is not called for the picture.
        cmark_iter_reset(a_iter, a_node, CMARK_EVENT_EXIT);
        return;
    }
    if (enterBlock(a_node, type) || enterInline(a_node, type))
        return;
    const Kind kind = extensionKind(a_node);
    enterExtension(a_node, kind);
}

bool XhtmlWriter::enterBlock(cmark_node* a_node, cmark_node_type a_type)
{
    switch (a_type) {
    case CMARK_NODE_DOCUMENT: push(a_node, Kind::Other, false, true); return true;
    case CMARK_NODE_BLOCK_QUOTE: {
        const bool nested = openNested();
        blockSeparator();
        if (nested)
            m_out += "<blockquote>\n";
        push(a_node, Kind::Other, nested, true);
        return true;
    }
    case CMARK_NODE_LIST: {
        const bool nested = openNested();
        // A flat list adds no separator itself: its items are flat too, and each asks for one.
        if (nested) {
            blockSeparator();
            m_out += cmark_node_get_list_type(a_node) == CMARK_ORDERED_LIST ? "<ol>\n" : "<ul>\n";
        }
        push(a_node, Kind::Other, nested, false);
        return true;
    }
    case CMARK_NODE_ITEM: {
        const bool nested = openNested();
        if (nested)
            m_out += "<li>";
        else
            blockSeparator();
        push(a_node, Kind::Other, nested, true);
        return true;
    }
    case CMARK_NODE_PARAGRAPH: writeParagraphStart(a_node); push(a_node, Kind::Other, false, false); return true;
    case CMARK_NODE_HEADING:
        blockSeparator();
        m_out += "<h" + std::to_string(cmark_node_get_heading_level(a_node)) + ">";
        push(a_node, Kind::Other, false, false);
        return true;
    case CMARK_NODE_CODE_BLOCK: writeCodeBlock(a_node); return true;
    case CMARK_NODE_HTML_BLOCK: writeHtmlBlockAsText(a_node); return true;
    case CMARK_NODE_THEMATIC_BREAK: blockSeparator(); m_out += "<hr/>\n"; return true;
    case CMARK_NODE_FOOTNOTE_DEFINITION: writeFootnoteStart(a_node); return true;
    default: return false;
    }
}

bool XhtmlWriter::enterInline(cmark_node* a_node, cmark_node_type a_type)
{
    switch (a_type) {
    case CMARK_NODE_TEXT: appendEscaped(m_out, cmark_node_get_literal(a_node)); return true;
    case CMARK_NODE_SOFTBREAK: m_out += m_hardWrap ? "<br/>\n" : "\n"; return true;
    // Under hard wrapping a soft break already gives one br tag, so an explicit break gets two.
    case CMARK_NODE_LINEBREAK: m_out += m_hardWrap ? "<br/><br/>\n" : "<br/>\n"; return true;
    case CMARK_NODE_CODE:
        m_out += "<code>";
        appendEscaped(m_out, cmark_node_get_literal(a_node));
        m_out += "</code>";
        return true;
    case CMARK_NODE_HTML_INLINE: writeLines(cmark_node_get_literal(a_node)); return true;
    case CMARK_NODE_EMPH:
    case CMARK_NODE_STRONG: {
        const bool nested = openNested();
        if (nested)
            m_out += a_type == CMARK_NODE_EMPH ? "<em>" : "<strong>";
        push(a_node, Kind::Other, nested, false);
        return true;
    }
    case CMARK_NODE_LINK: writeLink(a_node); return true;
    case CMARK_NODE_FOOTNOTE_REFERENCE: writeFootnoteReference(a_node); return true;
    default: return false;
    }
}

// A cell is written before its own frame is pushed, since writeTableCell counts columns in the
// row's frame on top. Nodes of other extensions get a frame but no tags, and their children are
// written as usual.
void XhtmlWriter::enterExtension(cmark_node* a_node, Kind a_kind)
{
    if (a_kind == Kind::Table) {
        blockSeparator();
        m_out += "<table>\n<thead>\n";
    } else if (a_kind == Kind::TableRow) {
        m_out += "<tr>\n";
    } else if (a_kind == Kind::TableCell) {
        writeTableCell(a_node);
    }
    push(a_node, a_kind, false, false);
}

void XhtmlWriter::leave(cmark_node* a_node)
{
    // Nodes written whole on entry (pictures, footnote references) have no frame.
    if (m_frames.empty() || m_frames.back().node != a_node)
        return;
    // Copied, because pop_back destroys the element.
    const Frame frame = m_frames.back();
    m_frames.pop_back();
    if (frame.kind != Kind::Other)
        leaveExtension(frame);
    else
        leaveNode(frame);
}

void XhtmlWriter::leaveNode(const Frame& a_frame)
{
    cmark_node* node = a_frame.node;
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_PARAGRAPH: writeParagraphEnd(node); break;
    case CMARK_NODE_HEADING: m_out += "</h" + std::to_string(cmark_node_get_heading_level(node)) + ">\n"; break;
    case CMARK_NODE_FOOTNOTE_DEFINITION: writeFootnoteEnd(node); break;
    default:
        // A frame with nested unset wrote no opening tag and did not raise the depth, so neither
        // is undone.
        if (a_frame.nested) {
            --m_depth;
            writeClosingTag(a_frame);
        }
        break;
    }
}

void XhtmlWriter::writeClosingTag(const Frame& a_frame)
{
    switch (cmark_node_get_type(a_frame.node)) {
    case CMARK_NODE_BLOCK_QUOTE: m_out += "</blockquote>\n"; break;
    case CMARK_NODE_LIST:
        m_out += cmark_node_get_list_type(a_frame.node) == CMARK_ORDERED_LIST ? "</ol>\n" : "</ul>\n";
        break;
    case CMARK_NODE_ITEM:
        // Puts the end tag right behind the content: when an item ends with a nested list, its
        // closing li tag directly follows the closing ul tag. Stopping at contentStart leaves
        // everything before the item's content untouched.
        while (m_out.size() > a_frame.contentStart && m_out.back() == '\n')
            m_out.pop_back();
        m_out += "</li>\n";
        break;
    case CMARK_NODE_EMPH: m_out += "</em>"; break;
    case CMARK_NODE_STRONG: m_out += "</strong>"; break;
    case CMARK_NODE_LINK: m_out += "</a>"; break;
    default: break;
    }
}

void XhtmlWriter::leaveExtension(const Frame& a_frame)
{
    if (a_frame.kind == Kind::Table) {
        m_out += "</tbody>\n</table>\n";
    } else if (a_frame.kind == Kind::TableRow) {
        m_out += "</tr>\n";
        // The header row closes the thead opened by enterExtension and opens the tbody that the
        // end of the table closes.
        if (cmark_gfm_extensions_get_table_row_is_header(a_frame.node))
            m_out += "</thead>\n<tbody>\n";
    } else if (a_frame.kind == Kind::TableCell) {
        cmark_node* row = cmark_node_parent(a_frame.node);
        m_out += row && cmark_gfm_extensions_get_table_row_is_header(row) ? "</th>\n" : "</td>\n";
    }
}

void XhtmlWriter::writeParagraphStart(cmark_node* a_node)
{
    blockSeparator();
    if (isTightParagraph(a_node))
        return;
    m_out += "<p>";
    m_hardWrap = true;
}

void XhtmlWriter::writeParagraphEnd(cmark_node* a_node)
{
    if (isTightParagraph(a_node))
        return;
    m_hardWrap = false;
    // The first paragraph with p tags to end inside a footnote takes the link back; clearing the
    // flag keeps later ones from repeating it.
    if (m_backlinkPending) {
        m_out += "&#160;<a href=\"#fnref" + std::to_string(m_footnote) + "\" rev=\"footnote\">&#8617;</a>";
        m_backlinkPending = false;
    }
    m_out += "</p>\n";
}
