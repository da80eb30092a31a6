#pragma once

#include <string>

// Markdown (tables and footnotes included) to XHTML: a sequence of top-level
// elements without head or root, always well-formed XML. Raw HTML shows as
// text, a line break inside a paragraph becomes <br/>, nesting deeper than 16
// levels is flattened, and the "### Table of Contents" list nests by indent.
std::string markdownToXhtml(const std::string& a_markdown);
