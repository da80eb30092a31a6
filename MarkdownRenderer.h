#pragma once

#include <string>

// Markdown (tables and footnotes included) to XHTML: a sequence of top-level
// elements without head or root, always well-formed XML. Raw HTML shows as
// text, a line break inside a paragraph becomes <br/>, nesting deeper than 16
// levels is flattened, and the "### Table of Contents" list nests by indent.
std::string markdownToXhtml(const std::string& a_markdown);

// The same XHTML, a long text read a piece at a time: pieces of at least
// a_pieceBytes end before a top-level heading, and only where nothing in
// the text (reference definitions, footnotes, raw HTML) reaches across.
// The parse tree of a whole long text is many times its size.
std::string markdownToXhtml(const std::string& a_markdown, size_t a_pieceBytes);
