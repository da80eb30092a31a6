#include "MarkdownRenderer.h"

#include "MarkdownSource.h"
#include "XhtmlWriter.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
#include <cmark-gfm/chunk.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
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

bool isLineEnd(int a_c) { return a_c == '\n' || a_c == '\r'; }

// Blanks as the parser's scanners take them, line ends included.
bool isSpaceChar(int a_c) { return a_c == ' ' || a_c == '\t' || a_c == '\v' || a_c == '\f' || isLineEnd(a_c); }

bool isAsciiLetter(int a_c) { return (a_c >= 'a' && a_c <= 'z') || (a_c >= 'A' && a_c <= 'Z'); }
bool isAsciiAlnum(int a_c) { return isAsciiLetter(a_c) || (a_c >= '0' && a_c <= '9'); }
bool isAsciiPunct(int a_c) { return a_c > ' ' && a_c < 0x7F && !isAsciiAlnum(a_c); }
bool isSchemeChar(int a_c) { return isAsciiAlnum(a_c) || a_c == '.' || a_c == '+' || a_c == '-'; }
bool isEmailChar(int a_c) { return isAsciiAlnum(a_c) || (a_c > 0 && std::strchr(".!#$%&'*+/=?^_`{|}~-", a_c)); }
bool isDomainChar(int a_c) { return isAsciiAlnum(a_c) || a_c == '-'; }
bool isTagNameChar(int a_c) { return isAsciiAlnum(a_c) || a_c == '-'; }
bool isAttributeStart(int a_c) { return isAsciiLetter(a_c) || a_c == '_' || a_c == ':'; }
bool isAttributeChar(int a_c)
{
    return isAttributeStart(a_c) || (a_c >= '0' && a_c <= '9') || a_c == '.' || a_c == '-';
}
bool isUnquotedValueChar(int a_c) { return a_c > 0 && !isSpaceChar(a_c) && !std::strchr("\"'=<>`", a_c); }

// What a scan from a position finds: the position just past the construct
// that starts there, or one of these.
const int kNoMatch = -1; // none starts there: its first byte is text
const int kTooFar = -2;  // it would run past the guard's look

// A run of more backticks than this never opens a code span.
const int kMaxBackticks = 80;

// What a scan of raw HTML skips to.
enum Closer { kDashes, kCdataEnd, kDeclarationEnd, kInstructionEnd, kCloserCount };
const char* const kCloserText[kCloserCount] = {"--", "]]>", ">", "?>"};

// The text being parsed, as far as the guard looks past a caret.
class LabelText {
public:
    LabelText(cmark_inline_parser* a_parser, int a_caret)
        : m_chunk(*cmark_inline_parser_get_chunk(a_parser)), m_last(a_caret + kLabelLookahead)
    {
    }

    // The byte at a_pos: 0 at the end of the text, kTooFar past the look.
    int at(int a_pos) const
    {
        if (a_pos >= m_chunk.len)
            return 0;
        return a_pos > m_last ? kTooFar : m_chunk.data[a_pos];
    }

    bool lineEndBetween(int a_from, int a_to) const
    {
        for (int i = a_from; i < a_to; ++i)
            if (isLineEnd(at(i)))
                return true;
        return false;
    }

    // From where on a_closer is known to be missing up to the end of the text.
    int& missingFrom(Closer a_closer) const { return m_missingFrom[a_closer]; }

private:
    const cmark_chunk& m_chunk;
    const int m_last;
    // Each "<?" or "<![CDATA[" that closes nothing would otherwise read the
    // rest of the text again.
    mutable int m_missingFrom[kCloserCount] = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};
};

// One construct read the way the parser's scanners read it. A byte past
// the look leaves the result unknown.
class Scan {
public:
    Scan(const LabelText& a_text, int a_pos) : m_text(a_text), m_pos(a_pos) {}

    int pos() const { return m_pos; }
    void rewind(int a_pos) { m_pos = a_pos; }
    void skip() { ++m_pos; }

    int peek(int a_ahead = 0)
    {
        const int c = m_text.at(m_pos + a_ahead);
        m_tooFar = m_tooFar || c == kTooFar;
        return c;
    }

    bool take(int a_c)
    {
        if (peek() != a_c)
            return false;
        ++m_pos;
        return true;
    }

    bool takeText(const char* a_text)
    {
        const int n = int(std::strlen(a_text));
        for (int i = 0; i < n; ++i)
            if (peek(i) != (unsigned char)a_text[i])
                return false;
        m_pos += n;
        return true;
    }

    int takeWhile(bool (*a_accepts)(int))
    {
        const int start = m_pos;
        while (a_accepts(peek()))
            ++m_pos;
        return m_pos - start;
    }

    // Skips to just past a_closer, or fails at the end of the text; a
    // closer missing after an earlier byte is missing after this one too.
    bool takeThrough(Closer a_closer)
    {
        int& missingFrom = m_text.missingFrom(a_closer);
        if (m_pos >= missingFrom)
            return false;
        const int start = m_pos;
        while (peek() > 0)
            if (!takeText(kCloserText[a_closer]))
                ++m_pos;
            else
                return true;
        if (peek() == 0)
            missingFrom = start;
        return false;
    }

    int result(bool a_matched) const { return m_tooFar ? kTooFar : a_matched ? m_pos : kNoMatch; }

private:
    const LabelText& m_text;
    int m_pos;
    bool m_tooFar = false;
};

int backtickRun(const LabelText& a_text, int a_pos)
{
    Scan scan(a_text, a_pos);
    const int run = scan.takeWhile([](int a_c) { return a_c == '`'; });
    return scan.result(true) == kTooFar ? kTooFar : run;
}

// A code span runs to the next run of as many backticks.
int codeSpanEnd(const LabelText& a_text, int a_pos, int a_run)
{
    if (a_run > kMaxBackticks)
        return kNoMatch;
    for (int at = a_pos + a_run;;) {
        const int c = a_text.at(at);
        if (c <= 0)
            return c == 0 ? kNoMatch : kTooFar;
        if (c != '`') {
            ++at;
            continue;
        }
        const int closing = backtickRun(a_text, at);
        if (closing == kTooFar || closing == a_run)
            return closing == kTooFar ? kTooFar : at + closing;
        at += closing;
    }
}

// "<scheme:...>", from just after the "<"; it holds no blank.
int uriAutolinkEnd(const LabelText& a_text, int a_pos)
{
    Scan scan(a_text, a_pos);
    if (!isAsciiLetter(scan.peek()))
        return scan.result(false);
    const int scheme = scan.takeWhile(isSchemeChar);
    if (scheme < 2 || scheme > 32 || !scan.take(':'))
        return scan.result(false);
    scan.takeWhile([](int a_c) { return a_c > ' ' && a_c != '<' && a_c != '>'; });
    return scan.result(scan.take('>'));
}

// "<name@host>", from just after the "<": each part of the host has at most
// 63 letters, digits and hyphens, and no hyphen at either end.
int emailAutolinkEnd(const LabelText& a_text, int a_pos)
{
    Scan scan(a_text, a_pos);
    if (scan.takeWhile(isEmailChar) == 0 || !scan.take('@'))
        return scan.result(false);
    for (;;) {
        if (!isAsciiAlnum(scan.peek()))
            return scan.result(false);
        if (scan.takeWhile(isDomainChar) > 63 || a_text.at(scan.pos() - 1) == '-')
            return scan.result(false);
        if (!scan.take('.'))
            return scan.result(scan.take('>'));
    }
}

bool takeAttributeValue(Scan& a_scan)
{
    for (const int quote : {'"', '\''})
        if (a_scan.take(quote)) {
            while (a_scan.peek() > 0 && a_scan.peek() != quote)
                a_scan.skip();
            return a_scan.take(quote);
        }
    return a_scan.takeWhile(isUnquotedValueChar) > 0;
}

// Raw HTML, from just after the "<": an open or closing tag, a comment, a
// processing instruction, a declaration or a CDATA section.
int htmlTagEnd(const LabelText& a_text, int a_pos)
{
    Scan scan(a_text, a_pos);
    if (scan.take('/')) {
        const bool named = isAsciiLetter(scan.peek()) && scan.takeWhile(isTagNameChar) > 0;
        scan.takeWhile(isSpaceChar);
        return scan.result(named && scan.take('>'));
    }
    if (scan.takeText("!--")) {
        // Not "<!-->" or "<!--->", no "--" inside.
        if (scan.takeText("-->"))
            return scan.result(true);
        if (scan.peek() == '>' || (scan.peek() == '-' && scan.peek(1) == '>'))
            return scan.result(false);
        return scan.result(scan.takeThrough(kDashes) && scan.take('>'));
    }
    if (scan.takeText("![CDATA["))
        return scan.result(scan.takeThrough(kCdataEnd));
    if (scan.take('!')) {
        const bool named = scan.takeWhile([](int a_c) { return a_c >= 'A' && a_c <= 'Z'; }) > 0;
        if (!named || scan.takeWhile(isSpaceChar) == 0)
            return scan.result(false);
        return scan.result(scan.takeThrough(kDeclarationEnd));
    }
    if (scan.take('?'))
        return scan.result(scan.takeThrough(kInstructionEnd));
    if (!isAsciiLetter(scan.peek()))
        return scan.result(false);
    scan.takeWhile(isTagNameChar);
    while (scan.takeWhile(isSpaceChar) > 0 && isAttributeStart(scan.peek())) {
        scan.takeWhile(isAttributeChar);
        const int afterName = scan.pos();
        scan.takeWhile(isSpaceChar);
        if (!scan.take('=')) {
            scan.rewind(afterName);
            continue;
        }
        scan.takeWhile(isSpaceChar);
        if (!takeAttributeValue(scan))
            return scan.result(false);
    }
    scan.take('/');
    return scan.result(scan.take('>'));
}

// What a "<" opens, tried in the parser's order.
int pointyBraceEnd(const LabelText& a_text, int a_pos)
{
    for (int (*scan)(const LabelText&, int) : {uriAutolinkEnd, emailAutolinkEnd, htmlTagEnd}) {
        const int end = scan(a_text, a_pos + 1);
        if (end != kNoMatch)
            return end;
    }
    return kNoMatch;
}

// "(destination "title")" after the "]" of a link text, from the "(".
int linkTailEnd(const LabelText& a_text, int a_pos)
{
    Scan scan(a_text, a_pos);
    if (!scan.take('('))
        return scan.result(false);
    scan.takeWhile(isSpaceChar);
    if (scan.take('<')) {
        for (int c = scan.peek(); c != '>'; c = scan.peek()) {
            if (c <= 0 || c == '\n' || c == '<')
                return scan.result(false);
            scan.skip();
            if (c == '\\')
                scan.skip();
        }
        scan.skip();
    } else {
        for (int parens = 0, c = scan.peek(); !isSpaceChar(c) && !(c == ')' && parens == 0); c = scan.peek()) {
            if (c <= 0 || (c == '(' && ++parens > 32))
                return scan.result(false);
            if (c == ')')
                --parens;
            scan.skip();
            if (c == '\\' && isAsciiPunct(scan.peek()))
                scan.skip();
        }
    }
    // A title needs a blank before it; one that does not close is none.
    if (scan.takeWhile(isSpaceChar) > 0) {
        const int titleStart = scan.pos();
        const int open = scan.peek();
        const int close = open == '(' ? ')' : open;
        if (open == '"' || open == '\'' || open == '(') {
            scan.skip();
            for (int c = scan.peek(); c != close; c = scan.peek()) {
                if (c <= 0 || (open == '(' && c == '('))
                    break;
                scan.skip();
                if (c == '\\' && isAsciiPunct(scan.peek()))
                    scan.skip();
            }
            if (scan.take(close))
                scan.takeWhile(isSpaceChar);
            else
                scan.rewind(titleStart);
        }
    }
    return scan.result(scan.take(')'));
}

enum class LabelEnd { SameLine, LaterLine, Unknown };

// Where the bracket before the "^" at a_caret closes, as far as a scan of
// its lines tells. What hides a "]" from the parser is passed over: escapes,
// code spans, autolinks, raw HTML, nested brackets and the destination of a
// link or picture after them; a code span, a tag or a destination may run
// over a line end. A "`" or "<" that opens none of them is text. Only
// SameLine leaves the parser to read the reference.
LabelEnd labelEnd(cmark_inline_parser* a_parser, int a_caret)
{
    const LabelText text(a_parser, a_caret);
    int depth = 0;
    for (int at = a_caret + 1;; ++at) {
        const int c = text.at(at);
        if (c == kTooFar)
            return LabelEnd::Unknown;
        if (c == 0 || (c == ']' && depth == 0))
            return LabelEnd::SameLine;
        if (isLineEnd(c))
            return LabelEnd::LaterLine;
        int end = kNoMatch;
        if (c == '\\') {
            if (!isLineEnd(text.at(at + 1)))
                ++at;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
            end = linkTailEnd(text, at + 1);
        } else if (c == '`') {
            const int run = backtickRun(text, at);
            end = run == kTooFar ? kTooFar : codeSpanEnd(text, at, run);
            // Backticks that no run closes are text.
            if (end == kNoMatch)
                at += run - 1;
        } else if (c == '<') {
            end = pointyBraceEnd(text, at);
        }
        if (end == kTooFar)
            return LabelEnd::Unknown;
        if (end == kNoMatch)
            continue;
        if (text.lineEndBetween(at, end))
            return LabelEnd::LaterLine;
        at = end - 1;
    }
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
