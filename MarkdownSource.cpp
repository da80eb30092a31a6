#include "MarkdownSource.h"

#include "StringUtils.h"
#include "XhtmlEscape.h"

#include <algorithm>
#include <cstring>

namespace MarkdownSource {
namespace {

const char kReplacement[] = "\xEF\xBF\xBD";
const std::string kContentsHeading = "### Table of Contents\n";
// Deeper contents levels than the renderer nests are kept as siblings.
const size_t kMaxContentsDepth = 15;
const size_t kCodeIndent = 4;

struct Sequence {
    size_t length;  // bytes taken from the input
    bool keep;      // copy them, else write one replacement character
};

// The UTF-8 sequence at the start of a_text: one invalid byte is replaced
// alone, a well-formed non-character as a whole.
Sequence readSequence(const unsigned char* a_text, size_t a_size)
{
    unsigned codePoint = 0;
    const size_t length = utf8Decode(a_text, a_size, codePoint);
    if (length == 0)
        return {1, false};
    return {length, codePoint != 0xFFFE && codePoint != 0xFFFF};
}

bool isDigit(unsigned char a_c) { return a_c >= '0' && a_c <= '9'; }

// True for a character reference to "^" at a_text: "&#94;", "&#x5E;" (any
// leading zeros) or "&Hat;".
bool isCaretReference(const unsigned char* a_text, size_t a_size)
{
    static const char kNamed[] = "&Hat;";
    if (a_size >= sizeof(kNamed) - 1 && std::memcmp(a_text, kNamed, sizeof(kNamed) - 1) == 0)
        return true;
    if (a_size < 4 || a_text[0] != '&' || a_text[1] != '#')
        return false;
    const bool hex = a_text[2] == 'x' || a_text[2] == 'X';
    const size_t first = hex ? 3 : 2;
    unsigned value = 0;
    size_t i = first;
    for (; i < a_size; ++i) {
        const unsigned char c = a_text[i];
        unsigned digit = 0;
        if (isDigit(c))
            digit = unsigned(c - '0');
        else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            digit = unsigned((c | 0x20) - 'a' + 10);
        else
            break;
        value = std::min(value * (hex ? 16 : 10) + digit, 0x110000u);
    }
    return i > first && i < a_size && a_text[i] == ';' && value == '^';
}

// A "[" directly before a "^" written as "\^" or as a character reference.
// cmark-gfm takes it for a footnote reference and reads the label from the
// wrong bytes, some of them freed; the "^" is meant as text anyway, so the
// mark that the writer drops goes between the two.
bool opensCaretLookalike(const unsigned char* a_text, size_t a_size)
{
    if (a_size < 3 || a_text[0] != '[')
        return false;
    return (a_text[1] == '\\' && a_text[2] == '^') || isCaretReference(a_text + 1, a_size - 1);
}

std::vector<size_t> lineStarts(const std::string& a_text)
{
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < a_text.size(); ++i)
        if (a_text[i] == '\n')
            starts.push_back(i + 1);
    return starts;
}

std::string lineAt(const std::string& a_text, const std::vector<size_t>& a_starts, size_t a_index)
{
    const size_t begin = a_starts[a_index];
    const size_t end = a_index + 1 < a_starts.size() ? a_starts[a_index + 1] - 1 : a_text.size();
    return a_text.substr(begin, end - begin);
}

// A list line of the contents: blanks, "-", then a blank or the line end.
bool isContentsLine(const std::string& a_text, size_t a_pos, size_t& a_indent)
{
    size_t i = a_pos;
    while (i < a_text.size() && a_text[i] == ' ')
        ++i;
    if (i >= a_text.size() || a_text[i] != '-')
        return false;
    a_indent = i - a_pos;
    return i + 1 >= a_text.size() || a_text[i + 1] == ' ' || a_text[i + 1] == '\n';
}

class ContentsNester {
public:
    // The depth of a line of this indent: one deeper than a smaller indent.
    size_t depthFor(size_t a_indent)
    {
        while (!m_indents.empty() && m_indents.back() > a_indent)
            m_indents.pop_back();
        if ((m_indents.empty() || m_indents.back() < a_indent) && m_indents.size() < kMaxContentsDepth)
            m_indents.push_back(a_indent);
        return m_indents.empty() ? 0 : m_indents.size() - 1;
    }

private:
    std::vector<size_t> m_indents;
};

// Rewrites the contents lines from a_pos on into a_out; returns where they end.
size_t nestContentsLines(const std::string& a_text, size_t a_pos, std::string& a_out)
{
    ContentsNester nester;
    size_t indent = 0;
    // Right after the heading, a line indented this far is a code block.
    if (isContentsLine(a_text, a_pos, indent) && indent >= kCodeIndent)
        return a_pos;
    while (a_pos < a_text.size() && isContentsLine(a_text, a_pos, indent)) {
        size_t end = a_text.find('\n', a_pos);
        end = end == std::string::npos ? a_text.size() : end;
        size_t item = a_pos + indent + 1;
        while (item < end && a_text[item] == ' ')
            ++item;
        a_out.append(2 * nester.depthFor(indent), ' ');
        a_out += "- ";
        a_out.append(a_text, item, end - item);
        a_out += '\n';
        a_pos = std::min(end + 1, a_text.size());
    }
    return a_pos;
}

bool opensFence(const std::string& a_line)
{
    return a_line.find("```") != std::string::npos || a_line.find("~~~") != std::string::npos;
}

// The "<" positions to escape for one block.
void collectBlockEscapes(const std::string& a_text, const std::vector<size_t>& a_starts,
                         const HtmlBlockSpan& a_block, std::vector<size_t>& a_escapes)
{
    if (a_block.startLine < 1 || size_t(a_block.startLine) > a_starts.size() || a_block.startColumn < 1)
        return;
    const size_t first = size_t(a_block.startLine) - 1;
    const std::string line = lineAt(a_text, a_starts, first);
    const size_t column = line.find('<', size_t(a_block.startColumn) - 1);
    if (column == std::string::npos)
        return;
    a_escapes.push_back(a_starts[first] + column);
    const std::string prefix = line.substr(0, column);
    const size_t last = std::min(size_t(std::max(a_block.endLine, a_block.startLine)), a_starts.size());
    for (size_t index = first + 1; index < last; ++index) {
        const std::string next = lineAt(a_text, a_starts, index);
        if (opensFence(next))
            return;
        if (next.size() > column && next.compare(0, column, prefix) == 0 && next[column] == '<')
            a_escapes.push_back(a_starts[index] + column);
    }
}

} // namespace

std::string sanitize(const std::string& a_text)
{
    const unsigned char* text = reinterpret_cast<const unsigned char*>(a_text.data());
    const size_t size = a_text.size();
    std::string out;
    out.reserve(size + size / 16);
    size_t i = size >= 3 && a_text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < size) {
        const unsigned char c = text[i];
        if (c == '\r') {
            out += '\n';
            i += (i + 1 < size && text[i + 1] == '\n') ? 2 : 1;
        } else if (c == 0) {
            out += kReplacement;
            ++i;
        } else if (c == '[' && opensCaretLookalike(text + i, size - i)) {
            out += '[';
            out += kDroppedMark;
            ++i;
        } else if (c < 0x80) {
            out += char(c);
            ++i;
        } else {
            const Sequence sequence = readSequence(text + i, size - i);
            if (sequence.keep)
                out.append(a_text, i, sequence.length);
            else
                out += kReplacement;
            i += sequence.length;
        }
    }
    return out;
}

bool holdsContentsHeading(const std::string& a_text)
{
    return a_text.find(kContentsHeading) != std::string::npos;
}

std::string nestTableOfContents(const std::string& a_text, const std::vector<int>& a_headingLines)
{
    if (a_headingLines.empty())
        return a_text;
    const std::vector<size_t> starts = lineStarts(a_text);
    std::string out;
    out.reserve(a_text.size() + 256);
    size_t pos = 0;
    for (int line : a_headingLines) {
        if (line < 1 || size_t(line) > starts.size() || starts[size_t(line) - 1] < pos)
            continue;
        const size_t heading = starts[size_t(line) - 1];
        if (a_text.compare(heading, kContentsHeading.size(), kContentsHeading) != 0)
            continue;
        const size_t listStart = heading + kContentsHeading.size();
        out.append(a_text, pos, listStart - pos);
        pos = nestContentsLines(a_text, listStart, out);
    }
    if (pos < a_text.size())
        out.append(a_text, pos, std::string::npos);
    return out;
}

bool escapeHtmlBlocks(std::string& a_text, const std::vector<HtmlBlockSpan>& a_blocks)
{
    const std::vector<size_t> starts = lineStarts(a_text);
    std::vector<size_t> escapes;
    for (const HtmlBlockSpan& block : a_blocks)
        collectBlockEscapes(a_text, starts, block, escapes);
    if (escapes.empty())
        return false;
    std::sort(escapes.begin(), escapes.end());
    escapes.erase(std::unique(escapes.begin(), escapes.end()), escapes.end());
    std::string out;
    out.reserve(a_text.size() + escapes.size());
    size_t pos = 0;
    for (size_t escape : escapes) {
        out.append(a_text, pos, escape - pos);
        out += '\\';
        pos = escape;
    }
    out.append(a_text, pos, std::string::npos);
    a_text.swap(out);
    return true;
}

} // namespace MarkdownSource
