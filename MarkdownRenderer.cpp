#include "MarkdownRenderer.h"

#include "MarkdownSource.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using NodePtr = std::unique_ptr<cmark_node, decltype(&cmark_node_free)>;
using ParserPtr = std::unique_ptr<cmark_parser, decltype(&cmark_parser_free)>;
using IterPtr = std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)>;

// The layout recurses into every element; deeper levels are written flat.
const int kMaxNesting = 16;
// Each pass lets the lines that an HTML block swallowed be parsed again;
// what is left after the last one is written as plain text.
const int kMaxHtmlPasses = 8;

NodePtr parseMarkdown(const std::string& a_text)
{
    static const bool s_registered = (cmark_gfm_core_extensions_ensure_registered(), true);
    (void)s_registered;
    ParserPtr parser(cmark_parser_new(CMARK_OPT_FOOTNOTES), cmark_parser_free);
    cmark_parser_attach_syntax_extension(parser.get(), cmark_find_syntax_extension("table"));
    cmark_parser_feed(parser.get(), a_text.data(), a_text.size());
    return NodePtr(cmark_parser_finish(parser.get()), cmark_node_free);
}

std::vector<MarkdownSource::HtmlBlockSpan> htmlBlocks(cmark_node* a_document)
{
    std::vector<MarkdownSource::HtmlBlockSpan> blocks;
    IterPtr iter(cmark_iter_new(a_document), cmark_iter_free);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        if (event == CMARK_EVENT_ENTER && cmark_node_get_type(node) == CMARK_NODE_HTML_BLOCK)
            blocks.push_back({cmark_node_get_start_line(node), cmark_node_get_start_column(node),
                              cmark_node_get_end_line(node)});
    }
    return blocks;
}

enum class Kind { Other, Table, TableRow, TableCell };

Kind extensionKind(cmark_node* a_node)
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

void appendEscaped(std::string& a_out, const char* a_text, size_t a_size)
{
    for (size_t i = 0; i < a_size; ++i) {
        const unsigned char c = static_cast<unsigned char>(a_text[i]);
        switch (c) {
        case '&': a_out += "&amp;"; break;
        case '<': a_out += "&lt;"; break;
        case '>': a_out += "&gt;"; break;
        case '"': a_out += "&quot;"; break;
        case '\'': a_out += "&#39;"; break;
        default:
            // XML allows no other control characters.
            if (c < 0x20 && c != '\t' && c != '\n')
                a_out += "\xEF\xBF\xBD";
            else
                a_out += char(c);
        }
    }
}

void appendEscaped(std::string& a_out, const char* a_text)
{
    if (a_text)
        appendEscaped(a_out, a_text, std::strlen(a_text));
}

bool isHrefSafe(unsigned char a_c)
{
    static const char kSafePunctuation[] = "!#$%()*+,-./:;=?@_~";
    return (a_c >= '0' && a_c <= '9') || (a_c >= 'a' && a_c <= 'z') || (a_c >= 'A' && a_c <= 'Z') ||
           (a_c != 0 && std::strchr(kSafePunctuation, a_c) != nullptr);
}

void appendHref(std::string& a_out, const char* a_url)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const char* p = a_url ? a_url : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (isHrefSafe(c))
            a_out += char(c);
        else if (c == '&')
            a_out += "&amp;";
        else if (c == '\'')
            a_out += "&#x27;";
        else
            a_out += {'%', kHex[c >> 4], kHex[c & 0xF]};
    }
}

// The plain text of an image's description, for its alt attribute.
std::string altText(cmark_node* a_image)
{
    std::string alt;
    IterPtr iter(cmark_iter_new(a_image), cmark_iter_free);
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

bool isTightParagraph(cmark_node* a_paragraph)
{
    cmark_node* item = cmark_node_parent(a_paragraph);
    if (!item || cmark_node_get_type(item) != CMARK_NODE_ITEM)
        return false;
    cmark_node* list = cmark_node_parent(item);
    return list && cmark_node_get_list_tight(list);
}

class XhtmlWriter {
public:
    explicit XhtmlWriter(std::string& a_out) : m_out(a_out) {}
    void render(cmark_node* a_document);

private:
    struct Frame {
        cmark_node* node;
        Kind kind;
        bool nested;          // counted in the nesting depth, wrote its tags
        bool holdsBlocks;     // blocks inside it are separated by a line feed
        size_t contentStart;  // output size after its opening tag
        size_t nextCell;      // table rows: the column of the next cell
    };

    void enter(cmark_node* a_node, cmark_iter* a_iter);
    void leave(cmark_node* a_node);
    bool enterBlock(cmark_node* a_node, cmark_node_type a_type);
    bool enterInline(cmark_node* a_node, cmark_node_type a_type);
    void enterExtension(cmark_node* a_node, Kind a_kind);
    void leaveNode(const Frame& a_frame);
    void leaveExtension(const Frame& a_frame);
    void push(cmark_node* a_node, Kind a_kind, bool a_nested, bool a_holdsBlocks);
    bool openNested();
    void blockSeparator();
    void writeLines(const char* a_text);
    void writeHtmlBlockAsText(cmark_node* a_node);
    void writeClosingTag(const Frame& a_frame);
    void writeParagraphStart(cmark_node* a_node);
    void writeParagraphEnd(cmark_node* a_node);
    void writeCodeBlock(cmark_node* a_node);
    void writeLink(cmark_node* a_node);
    void writeImage(cmark_node* a_node);
    void writeFootnoteReference(cmark_node* a_node);
    void writeFootnoteStart(cmark_node* a_node);
    void writeFootnoteEnd(cmark_node* a_node);
    void writeTableCell(cmark_node* a_node);

    std::string& m_out;
    std::vector<Frame> m_frames;
    int m_depth = 0;
    bool m_hardWrap = false;  // inside a paragraph that breaks at line feeds
    int m_footnote = 0;
    bool m_backlinkPending = false;
};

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
    m_frames.push_back({a_node, a_kind, a_nested, a_holdsBlocks, m_out.size(), 0});
}

// True when another nesting element may be written, and counts it.
bool XhtmlWriter::openNested()
{
    if (m_depth >= kMaxNesting)
        return false;
    ++m_depth;
    return true;
}

void XhtmlWriter::blockSeparator()
{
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
        p = end;
    }
}

// What is left of an HTML block after the last pass: its lines as text.
void XhtmlWriter::writeHtmlBlockAsText(cmark_node* a_node)
{
    std::string text = cmark_node_get_literal(a_node) ? cmark_node_get_literal(a_node) : "";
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
    if (m_backlinkPending) {
        m_out += "&#160;<a href=\"#fnref" + std::to_string(m_footnote) + "\" rev=\"footnote\">&#8617;</a>";
        m_backlinkPending = false;
    }
    m_out += "</p>\n";
}

void XhtmlWriter::writeCodeBlock(cmark_node* a_node)
{
    blockSeparator();
    const std::string info = cmark_node_get_fence_info(a_node) ? cmark_node_get_fence_info(a_node) : "";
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
    m_out += "\"/>";
}

void XhtmlWriter::writeFootnoteReference(cmark_node* a_node)
{
    // The parser numbers references by the order of first use.
    std::string number;
    appendEscaped(number, cmark_node_get_literal(a_node));
    m_out += "<sup id=\"fnref" + number + "\"><a href=\"#fn" + number + "\" rel=\"footnote\">" + number + "</a></sup>";
}

void XhtmlWriter::writeFootnoteStart(cmark_node* a_node)
{
    // The parser moves the used definitions to the end, in reference order.
    if (m_footnote == 0) {
        blockSeparator();
        m_out += "<div class=\"footnotes\">\n<hr/>\n<ol>\n";
    }
    ++m_footnote;
    m_out += "\n<li id=\"fn" + std::to_string(m_footnote) + "\">\n";
    m_backlinkPending = true;
    push(a_node, Kind::Other, false, true);
}

void XhtmlWriter::writeFootnoteEnd(cmark_node* a_node)
{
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

} // namespace

std::string markdownToXhtml(const std::string& a_markdown)
{
    std::string source = MarkdownSource::nestTableOfContents(MarkdownSource::sanitize(a_markdown));
    NodePtr document = parseMarkdown(source);
    for (int pass = 0; pass < kMaxHtmlPasses; ++pass) {
        const std::vector<MarkdownSource::HtmlBlockSpan> blocks = htmlBlocks(document.get());
        if (blocks.empty() || !MarkdownSource::escapeHtmlBlocks(source, blocks))
            break;
        document = parseMarkdown(source);
    }
    std::string xhtml;
    xhtml.reserve(source.size() + source.size() / 4 + 64);
    XhtmlWriter(xhtml).render(document.get());
    return xhtml;
}
