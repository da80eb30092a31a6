#pragma once

// Where the document faces and fallback fonts of a PDF come from: installed
// TrueType fonts found through fontconfig, each replaceable by a setting.

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Inclusive ranges of code points, ascending.
using DocCharRanges = std::vector<std::pair<char32_t, char32_t>>;

struct DocFontFile {
    std::string role; // the setting key below the group "PdfFonts"
    std::string path; // empty when nothing suitable is installed
    int face = 0;     // face index inside a collection
    // The characters of fontconfig's character set of the font, so that its
    // file is read only when needed; null: unknown.
    std::shared_ptr<const DocCharRanges> coverage;

    // Whether the font may have the character (true when unknown).
    bool mayHave(char32_t a_char) const;
};

// The four document faces (Regular, Italic, Bold, BoldItalic), then the
// fallback chain from its end (the font of last resort) to the font first
// consulted after a face. Every chain font is a file of its own, none of them
// a face file. A setting value is a file path (a collection's face as
// "path#index") or a fontconfig pattern.
struct DocFontFiles {
    std::vector<DocFontFile> faces;
    std::vector<DocFontFile> chain;
};

// Resolved once per distinct set of settings, through a cache kept between
// processes; a role without a font prints one message per process.
const DocFontFiles& documentFontFiles();

// Drops the cached resolution, so the next call asks fontconfig again.
void forgetDocumentFontFiles();
