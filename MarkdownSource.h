#pragma once

#include <string>
#include <vector>

// Preparation of markdown text before cmark-gfm parses it, so that the
// result reads the way the renderer's users expect.
namespace MarkdownSource {

// Valid UTF-8 with line feeds only: invalid bytes, NUL and the non-characters
// U+FFFE/U+FFFF become U+FFFD, CR LF and lone CR become LF, a leading byte
// order mark is dropped. A "[" before an escaped "^" ("\^", "&#94;") gets
// kDroppedMark after it, so that it opens no footnote reference.
std::string sanitize(const std::string& a_text);

// True when a line of a_text is the heading of a contents list.
bool holdsContentsHeading(const std::string& a_text);

// Rewrites the list lines after the "### Table of Contents" lines at
// a_headingLines (1-based, in order; lines the parser took for top-level
// headings, so never one inside code) so that every deeper indentation nests
// one level, as the contents list means it, whatever the indent widths are.
std::string nestTableOfContents(const std::string& a_text, const std::vector<int>& a_headingLines);

// Where cmark-gfm saw the start of an HTML block (1-based line, 1-based byte
// column) and the last line it swallowed.
struct HtmlBlockSpan {
    int startLine;
    int startColumn;
    int endLine;
};

// Escapes the "<" that opens each block, and the lines of the block that open
// with "<" at the same place, so that a new parse reads them as text.
// Returns false when nothing could be escaped.
bool escapeHtmlBlocks(std::string& a_text, const std::vector<HtmlBlockSpan>& a_blocks);

} // namespace MarkdownSource
