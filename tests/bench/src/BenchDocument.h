#pragma once

// Markdown documents for timing the conversion: a book-like text with
// chapters, sections, lists, tables, code and a table of contents, the same
// on every run.

#include <string>
#include <vector>

// About 950 words a chapter; 30 chapters make the long document (some
// 28,500 words, about 90 pages).
std::string benchBook(int a_chapters);

// The older section-by-section document, a table of contents first.
std::string benchSections(int a_sections);

// A copy of a_markdown with one character typed into the middle of its
// text, as a keystroke in the editor changes it.
std::string withOneCharacterEdit(const std::string& a_markdown, char a_typed);

// The pictures document: a heading, a line and one picture for each of
// a_count pictures named benchPictureName(0) ... in the Documents folder.
std::string benchPictureDocument(int a_count);
std::string benchPictureName(int a_index);
// A distinct 3000 by 3000 RGB picture of flat bands, some 35 KB as PNG,
// as a scan or a screenshot compresses; empty on failure.
std::vector<unsigned char> benchPicturePng(int a_index);
// What the pictures of a pictures document look like.
enum class BenchPictures {
    Bands,           // benchPicturePng: 3000 by 3000, flat bands
    Photos,          // 3000 by 3000 RGB, smooth colours with grain, some 14 MB
    HalfTransparent, // the photos as RGBA, their alpha around a half
    Screenshots      // 1920 by 1080 RGB, flat panes, text and a photo, some 3.4 MB
};
// A distinct picture of that look as PNG; empty on failure.
std::vector<unsigned char> benchPicturePng(BenchPictures a_look, int a_index);
// Writes the a_count pictures into a_folder; false on failure.
bool writeBenchPictures(const std::string& a_folder, int a_count, BenchPictures a_look = BenchPictures::Bands);
