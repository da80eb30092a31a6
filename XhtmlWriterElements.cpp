/*
 * Writes the elements that need more than a pair of tags: code blocks, links, pictures, footnotes
 * and table cells. Code blocks, pictures and footnote references are finished in one call, while
 * links and footnote definitions push a frame and are closed when the walk leaves them. Footnote
 * ids tie three places together: the reference, the definition, and the link back written at the
 * end of a paragraph.
 */
#include "XhtmlWriter.h"

#include "XhtmlEscape.h"

#include <cmark-gfm-core-extensions.h>

#include <memory>

namespace {

using IterPtr = std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)>;

// The plain text of an image's description, for its alt attribute.
std::string altText(cmark_node* a_image)
{
    std::string alt;
    IterPtr iter(cmark_iter_new(a_image), cmark_iter_free);
    // The text-bearing types are leaves, for which the iterator gives an enter event and no exit,
    // so nothing is added twice. A description of a, emphasised b, a line break and c yields "a b
    // c".
    while (cmark_iter_next(iter.get()) != CMARK_EVENT_DONE) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK)
            alt += ' ';
        else if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE || type == CMARK_NODE_HTML_INLINE)
            alt += cmark_node_get_literal(node);
    }
    return alt;
}

} // namespace

void XhtmlWriter::writeCodeBlock(cmark_node* a_node)
{
    blockSeparator();
    const std::string info = cmark_node_get_fence_info(a_node) ? cmark_node_get_fence_info(a_node) : "";
    // Keeps the first word of the info string: "cpp numbered" gives "cpp". Without a blank,
    // find_first_of returns npos and substr takes the whole string.
    const std::string language = info.substr(0, info.find_first_of(" \t"));
    if (language.empty()) {
        m_out += "<pre><code>";
    } else {
        m_out += "<pre><code class=\"language-";
        appendEscaped(m_out, language.data(), language.size());
        m_out += "\">";
    }
    appendEscaped(m_out, cmark_node_get_literal(a_node));
    m_out += "</code></pre>\n";
}

void XhtmlWriter::writeLink(cmark_node* a_node)
{
    const bool nested = openNested();
    if (nested) {
        m_out += "<a href=\"";
        appendHref(m_out, cmark_node_get_url(a_node));
        m_out += '"';
        const char* title = cmark_node_get_title(a_node);
        if (title && *title) {
            m_out += " title=\"";
            appendEscaped(m_out, title);
            m_out += '"';
        }
        m_out += '>';
    }
    // Pushed even at the depth limit, where the address is dropped and the link's text goes out
    // bare.
    push(a_node, Kind::Other, nested, false);
}

void XhtmlWriter::writeImage(cmark_node* a_node)
{
    m_out += "<img src=\"";
    appendHref(m_out, cmark_node_get_url(a_node));
    m_out += "\" alt=\"";
    const std::string alt = altText(a_node);
    appendEscaped(m_out, alt.data(), alt.size());
    const char* title = cmark_node_get_title(a_node);
    if (title && *title) {
        m_out += "\" title=\"";
        appendEscaped(m_out, title);
    }
    // Closes whichever attribute is still open, title or alt.
    m_out += "\"/>";
}

void XhtmlWriter::writeFootnoteReference(cmark_node* a_node)
{
    // The parser numbers references by the order of first use.
    std::string number;
    appendEscaped(number, cmark_node_get_literal(a_node));
    // For number 1 the id is fnref1 and the target fn1, matching the id from writeFootnoteStart
    // and the link back from writeParagraphEnd.
    m_out += "<sup id=\"fnref" + number + "\"><a href=\"#fn" + number + "\" rel=\"footnote\">" + number + "</a></sup>";
}

void XhtmlWriter::writeFootnoteStart(cmark_node* a_node)
{
    // The parser moves the used definitions to the end, in reference order.
    if (m_footnote == 0) {
        blockSeparator();
        m_out += "<div class=\"footnotes\">\n<hr/>\n<ol>\n";
    }
    // Because of that order a running count equals the number shown in the references.
    ++m_footnote;
    m_out += "\n<li id=\"fn" + std::to_string(m_footnote) + "\">\n";
    m_backlinkPending = true;
    push(a_node, Kind::Other, false, true);
}

void XhtmlWriter::writeFootnoteEnd(cmark_node* a_node)
{
    // A definition without a paragraph in p tags leaves the flag set; cleared here, it cannot
    // reach a later paragraph.
    m_backlinkPending = false;
    m_out += "</li>\n";
    cmark_node* next = cmark_node_next(a_node);
    if (!next || cmark_node_get_type(next) != CMARK_NODE_FOOTNOTE_DEFINITION)
        m_out += "\n</ol>\n</div>\n";
}

void XhtmlWriter::writeTableCell(cmark_node* a_node)
{
    static const char* const kAlignStyles[] = {" style=\"text-align: left\">", " style=\"text-align: center\">",
                                               " style=\"text-align: right\">"};
    cmark_node* row = cmark_node_parent(a_node);
    cmark_node* table = row ? cmark_node_parent(row) : nullptr;
    const bool header = row && cmark_gfm_extensions_get_table_row_is_header(row);
    char align = 0;
    // The row's frame is on top because the cell's own is pushed afterwards. Its counter gives the
    // column: in a table aligned left and right, the second cell reads index 1, 'r'. A cell beyond
    // the table's columns gets no style.
    if (!m_frames.empty() && m_frames.back().kind == Kind::TableRow && table) {
        const size_t column = m_frames.back().nextCell++;
        const uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(table);
        if (alignments && column < cmark_gfm_extensions_get_table_columns(table))
            align = char(alignments[column]);
    }
    m_out += header ? "<th" : "<td";
    switch (align) {
    case 'l': m_out += kAlignStyles[0]; break;
    case 'c': m_out += kAlignStyles[1]; break;
    case 'r': m_out += kAlignStyles[2]; break;
    default: m_out += '>'; break;
    }
}
