#pragma once

// Markdown documents for timing the conversion: a book-like text with
// chapters, sections, lists, tables, code and a table of contents, the same
// on every run.

#include <string>

// About 950 words a chapter; 30 chapters make the long document (some
// 28,500 words, about 90 pages).
std::string benchBook(int a_chapters);

// The older section-by-section document, a table of contents first.
std::string benchSections(int a_sections);

// A copy of a_markdown with one character typed into the middle of its
// text, as a keystroke in the editor changes it.
std::string withOneCharacterEdit(const std::string& a_markdown, char a_typed);
