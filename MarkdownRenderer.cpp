#include "MarkdownRenderer.h"

#include "MarkdownSource.h"
#include "XhtmlWriter.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstdint>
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

// How far the guard below looks for the end of a footnote label; a label
// is a word or two, and the look must stay cheap on a line of many "[^".
const int kLabelLookahead = 256;

bool isLineEnd(unsigned char a_c) { return a_c == '\n' || a_c == '\r'; }

// The byte at a_pos of the text being parsed, 0 past its end: the parser's
// own peek at a position checks no bounds. Moves the parser's offset.
unsigned char byteAt(cmark_inline_parser* a_parser, int a_pos)
{
    cmark_inline_parser_set_offset(a_parser, a_pos);
    return cmark_inline_parser_peek_char(a_parser);
}

int backtickRun(cmark_inline_parser* a_parser, int a_pos)
{
    int n = 0;
    while (byteAt(a_parser, a_pos + n) == '`')
        ++n;
    return n;
}

enum class LabelEnd { SameLine, LaterLine, Unknown };

bool startsTag(unsigned char a_c)
{
    return ((a_c | 0x20) >= 'a' && (a_c | 0x20) <= 'z') || a_c == '/' || a_c == '!' || a_c == '?';
}

// Where the bracket before the "^" at a_caret closes, as far as a scan of
// its lines tells: code spans, tags and nested brackets are passed over. A
// code span or a tag may run over a line end; backticks no run closes and a
// "<" no ">" closes before the label's "]" are text. Only SameLine leaves
// the parser to read the reference.
LabelEnd labelEnd(cmark_inline_parser* a_parser, int a_caret)
{
    const int last = a_caret + kLabelLookahead;
    int depth = 0;
    for (int at = a_caret + 1; at <= last; ++at) {
        const unsigned char c = byteAt(a_parser, at);
        if (c == 0 || (c == ']' && depth == 0))
            return LabelEnd::SameLine;
        if (isLineEnd(c))
            return LabelEnd::LaterLine;
        if (c == '\\') {
            if (!isLineEnd(byteAt(a_parser, at + 1)))
                ++at;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == '`') {
            // A code span runs to the next run of as many backticks.
            const int run = backtickRun(a_parser, at);
            bool crossed = false;
            int end = at + run;
            for (int closing = 0;; end += std::max(closing, 1)) {
                if (end > last)
                    return LabelEnd::Unknown;
                const unsigned char inside = byteAt(a_parser, end);
                if (inside == 0)
                    break;
                crossed = crossed || isLineEnd(inside);
                closing = backtickRun(a_parser, end);
                if (closing == run)
                    break;
            }
            if (byteAt(a_parser, end) == 0) {
                at += run - 1;
                continue;
            }
            if (crossed)
                return LabelEnd::LaterLine;
            at = end + run - 1;
        } else if (c == '<' && startsTag(byteAt(a_parser, at + 1))) {
            bool crossed = false;
            unsigned char quote = 0;
            int end = at + 1;
            for (;; ++end) {
                if (end > last)
                    return LabelEnd::Unknown;
                const unsigned char inside = byteAt(a_parser, end);
                if (inside == 0 || (!quote && inside == ']')) {
                    end = -1;
                    break;
                }
                if (quote)
                    quote = inside == quote ? 0 : quote;
                else if (inside == '"' || inside == '\'')
                    quote = inside;
                else if (inside == '>')
                    break;
                crossed = crossed || isLineEnd(inside);
            }
            if (end < 0)
                continue;
            if (crossed)
                return LabelEnd::LaterLine;
            at = end;
        }
    }
    return LabelEnd::Unknown;
}

cmark_node* newText(const char* a_literal)
{
    cmark_node* text = cmark_node_new_with_mem(CMARK_NODE_TEXT, cmark_get_default_mem_allocator());
    cmark_node_set_literal(text, a_literal);
    return text;
}

// cmark-gfm 0.29 reads the label of a footnote reference by columns, which
// go wrong once the label runs over a line end: words vanish and a
// character can be cut in two. Such a label can match no footnote, so the
// "[" is kept from starting one: it takes a text beginning with "^" right
// after the "[", and an empty text now stands between them.
// The parser offers every character that starts an inline to every
// extension. A "[" just before is the text node added last (its literal is
// not read: that would freeze a run of "*" before emphasis is cut from it).
cmark_node* matchCaret(cmark_syntax_extension*, cmark_parser*, cmark_node* a_parent, unsigned char a_character,
                       cmark_inline_parser* a_parser)
{
    if (a_character != '^')
        return nullptr;
    const int offset = cmark_inline_parser_get_offset(a_parser);
    if (offset == 0 || cmark_inline_parser_peek_at(a_parser, offset - 1) != '[' || !cmark_node_last_child(a_parent))
        return nullptr;
    const LabelEnd end = labelEnd(a_parser, offset);
    cmark_inline_parser_set_offset(a_parser, offset);
    // A label longer than the look is kept as text too: it can match no
    // footnote that anyone writes, and the parser would cut it.
    if (end == LabelEnd::SameLine)
        return nullptr;
    cmark_node_append_child(a_parent, newText(""));
    cmark_inline_parser_advance_offset(a_parser);
    return newText("^");
}

cmark_syntax_extension* footnoteLabelGuard()
{
    static cmark_syntax_extension* s_guard = [] {
        cmark_syntax_extension* guard = cmark_syntax_extension_new("footnote-label-guard");
        cmark_syntax_extension_set_match_inline_func(guard, matchCaret);
        cmark_syntax_extension_set_special_inline_chars(
            guard, cmark_llist_append(cmark_get_default_mem_allocator(), nullptr,
                                      reinterpret_cast<void*>(static_cast<uintptr_t>('^'))));
        return guard;
    }();
    return s_guard;
}

NodePtr parseMarkdown(const std::string& a_text)
{
    static const bool s_registered = (cmark_gfm_core_extensions_ensure_registered(), true);
    (void)s_registered;
    ParserPtr parser(cmark_parser_new(CMARK_OPT_FOOTNOTES), cmark_parser_free);
    cmark_parser_attach_syntax_extension(parser.get(), cmark_find_syntax_extension("table"));
    cmark_parser_attach_syntax_extension(parser.get(), footnoteLabelGuard());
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
