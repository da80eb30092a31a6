#include "MarkdownRenderer.h"

#include "MarkdownSource.h"
#include "XhtmlWriter.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

using NodePtr = std::unique_ptr<cmark_node, decltype(&cmark_node_free)>;
using ParserPtr = std::unique_ptr<cmark_parser, decltype(&cmark_parser_free)>;
using IterPtr = std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)>;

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

const size_t kPieceBytes = 1 << 20;

// Contents headings count only where the parser sees them, at the top level
// and outside code blocks, whose bytes must stay as written.
std::vector<int> contentsHeadingLines(cmark_node* a_document)
{
    std::vector<int> lines;
    for (cmark_node* node = cmark_node_first_child(a_document); node; node = cmark_node_next(node))
        if (cmark_node_get_type(node) == CMARK_NODE_HEADING && cmark_node_get_heading_level(node) == 3 &&
            cmark_node_get_start_column(node) == 1)
            lines.push_back(cmark_node_get_start_line(node));
    return lines;
}

// The parse of a_source, its contents lists nested first; a list already
// nested as written keeps the first parse.
NodePtr parseNested(std::string& a_source)
{
    NodePtr document = parseMarkdown(a_source);
    if (!MarkdownSource::holdsContentsHeading(a_source))
        return document;
    std::string nested = MarkdownSource::nestTableOfContents(a_source, contentsHeadingLines(document.get()));
    if (nested == a_source)
        return document;
    a_source = std::move(nested);
    return parseMarkdown(a_source);
}

// Each piece nests its own contents list, so a long text is never parsed
// whole for it.
void appendXhtml(std::string a_source, std::string& a_xhtml)
{
    NodePtr document = parseNested(a_source);
    for (int pass = 0; pass < kMaxHtmlPasses; ++pass) {
        const std::vector<MarkdownSource::HtmlBlockSpan> blocks = htmlBlocks(document.get());
        if (blocks.empty() || !MarkdownSource::escapeHtmlBlocks(a_source, blocks))
            break;
        document = parseMarkdown(a_source);
    }
    // Top-level blocks are separated by a line feed, across pieces too.
    const size_t before = a_xhtml.size();
    if (before > 0)
        a_xhtml += '\n';
    XhtmlWriter(a_xhtml).render(document.get());
    if (a_xhtml.size() == before + 1)
        a_xhtml.resize(before);
}

size_t indentOf(const std::string& a_line)
{
    size_t n = 0;
    while (n < a_line.size() && a_line[n] == ' ')
        ++n;
    return n;
}

// A line that can tie distant parts of a text together: a reference or
// footnote definition, or the start of raw HTML.
bool reachesAcross(const std::string& a_line)
{
    const size_t at = indentOf(a_line);
    if (at > 3 || at >= a_line.size())
        return false;
    return a_line[at] == '<' || (a_line[at] == '[' && a_line.find("]:", at) != std::string::npos);
}

// The length of a code fence the line opens or closes (0: none).
size_t fenceOf(const std::string& a_line)
{
    const size_t at = indentOf(a_line);
    if (at > 3 || at >= a_line.size() || (a_line[at] != '`' && a_line[at] != '~'))
        return 0;
    size_t n = 0;
    while (at + n < a_line.size() && a_line[at + n] == a_line[at])
        ++n;
    return n >= 3 ? n : 0;
}

// Where the pieces of a text begin: each a heading of level one or two at
// the line start after a blank line, outside code.
std::vector<size_t> pieceStarts(const std::string& a_source, size_t a_pieceBytes)
{
    std::vector<size_t> starts{0};
    std::string fence;
    bool blankBefore = true;
    for (size_t at = 0; at < a_source.size();) {
        const size_t end = std::min(a_source.find('\n', at), a_source.size());
        const std::string line = a_source.substr(at, end - at);
        if (reachesAcross(line))
            return {0};
        const size_t fenceLength = fenceOf(line);
        const bool heading = line.compare(0, 2, "# ") == 0 || line.compare(0, 3, "## ") == 0;
        if (fence.empty() && heading && blankBefore && at - starts.back() >= a_pieceBytes)
            starts.push_back(at);
        if (fence.empty() && fenceLength > 0)
            fence = line.substr(indentOf(line), fenceLength);
        else if (!fence.empty() && fenceLength >= fence.size() && line[indentOf(line)] == fence[0] &&
                 line.find_first_not_of(" \t\r", indentOf(line) + fenceLength) == std::string::npos)
            fence.clear();
        blankBefore = line.find_first_not_of(" \t\r") == std::string::npos;
        at = end + 1;
    }
    return starts;
}

} // namespace

std::string markdownToXhtml(const std::string& a_markdown) { return markdownToXhtml(a_markdown, kPieceBytes); }

std::string markdownToXhtml(const std::string& a_markdown, size_t a_pieceBytes)
{
    std::string xhtml;
    {
        std::string source = MarkdownSource::sanitize(a_markdown);
        xhtml.reserve(source.size() + source.size() / 4 + 64);
        const std::vector<size_t> starts = source.size() > a_pieceBytes ? pieceStarts(source, a_pieceBytes)
                                                                        : std::vector<size_t>{0};
        if (starts.size() == 1) {
            appendXhtml(std::move(source), xhtml); // a text of one piece is not copied
        } else {
            for (size_t i = 0; i < starts.size(); ++i) {
                const size_t end = i + 1 < starts.size() ? starts[i + 1] : source.size();
                appendXhtml(source.substr(starts[i], end - starts[i]), xhtml);
            }
        }
    }
    // A text that outgrew the guess has up to twice its size reserved, kept
    // as long as the conversion; the source is gone by now to make room.
    if (xhtml.capacity() - xhtml.size() > xhtml.size() / 8)
        xhtml.shrink_to_fit();
    return xhtml;
}
