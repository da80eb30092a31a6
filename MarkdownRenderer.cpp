#include "MarkdownRenderer.h"

#include "MarkdownSource.h"
#include "XhtmlWriter.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <memory>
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

std::string nestedContents(std::string a_source)
{
    if (!MarkdownSource::holdsContentsHeading(a_source))
        return a_source;
    const NodePtr document = parseMarkdown(a_source);
    return MarkdownSource::nestTableOfContents(a_source, contentsHeadingLines(document.get()));
}

} // namespace

std::string markdownToXhtml(const std::string& a_markdown)
{
    std::string source = nestedContents(MarkdownSource::sanitize(a_markdown));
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
