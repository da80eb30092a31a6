#pragma once

// State shared by a device and the pages of its current document. Pages hold
// it by shared pointer, so a page outliving its document (after a reset or
// the device's destruction) sees a closed document and draws nothing.

#include "DocFontFiles.h"
#include "DocOutput.h"
#include "hpdfx_text.h"

#include <hpdf.h>
#include <map>
#include <string>
#include <memory>
#include <unordered_map>
#include <vector>

struct DocDocument;

// A font file read into the document when first needed.
struct DocFontSlot {
    DocDocument* doc = nullptr;
    DocFontFile file;
    const char* name = nullptr; // the loaded definition; null: none (yet)
    bool tried = false;
    const char* load();
};

struct DocDocument {
    DocDocument(DocOutputDevice* a_device, DocErrorHandler a_handler);
    ~DocDocument();
    DocDocument(const DocDocument&) = delete;
    DocDocument& operator=(const DocDocument&) = delete;

    // Frees the library document; the state stays for pages still holding it.
    void close();
    bool usable() const { return pdf != nullptr && error == 0; }
    // Clears a library error raised by a step the document survives.
    void recover();
    // The document's transparency state for an alpha pair, made once.
    HPDF_ExtGState alphaState(float a_strokeAlpha, float a_fillAlpha);
    // The font of a type, a face made on its first use.
    HPDF_Font font(FontType a_type);
    // Compresses a page nothing more is drawn on, so that the document
    // holds its pages compressed while it grows.
    void finishPage(HPDF_Page a_page);

    HPDF_Doc pdf = nullptr;
    // zlib's level for finished pages' contents.
    int contentsLevel;
    DocOutputDevice* device;
    DocErrorHandler handler;
    HPDF_Font fonts[FontTypeCount] = {};
    // The files of the faces and of the fallback chain, first consulted
    // first, read when first drawn with; the encoding their fonts are made in.
    DocFontSlot faces[4];
    std::vector<std::unique_ptr<DocFontSlot>> chain;
    std::vector<HPDFX_ReliefSource> chainSources;
    std::string encoding;
    // Code point to byte of the monospace font's single-byte encoding.
    std::unordered_map<char32_t, unsigned char> monospaceCodes;
    // Widths of texts measured in a face at a size: a word is measured
    // wherever it recurs, and its width stays the same.
    std::map<std::pair<int, float>, std::unordered_map<std::string, float>> widths;
    // The first unrecovered library error; reported once, then drawing stops.
    HPDF_STATUS error = 0;
    std::map<std::pair<int, int>, HPDF_ExtGState> alphaStates;
};

// The definitions of the document faces and the fallback chain of a fresh
// document, and its monospace font.
void loadDocumentFonts(DocDocument& a_doc, const char* a_encoding);
// The face font of a type, made with its relief chain.
HPDF_Font makeFace(DocDocument& a_doc, int a_face);

// Saves the document to the file: into a temporary beside it as the library
// makes it, renamed into place, where the new file can take the old one's
// place; otherwise built whole in memory and written over once its size is
// reserved. A failure that comes before the first byte leaves the earlier
// file as it was; a_reason then names the step and the system's reason.
HPDF_STATUS saveDocumentFile(HPDF_Doc a_pdf, const char* a_path, std::string& a_reason);

struct DocOutputDevice::Pimpl {
    std::shared_ptr<DocDocument> document;
    DocErrorHandler errorHandler;
    std::map<std::string, HPDF_Image> images; // null: the picture could not be read
    bool preview = false;
    std::string saveFailure; // the reason the last save to a file failed

    // Steps of a fresh document; false (with the message) stops the reset.
    bool setUp();
    void applyCompression();
};

struct DocOutputPage::Pimpl {
    DocOutputDevice* device;
    std::shared_ptr<DocDocument> document;
    HPDF_Page page = nullptr;
    int appliedFontType = -1;
    float appliedFontSize = -1;
    FontType fontType = FontType::Regular;
    float fontSize = 12;
    float linkX = 0, linkY = 0;
    std::string linkUrl;

    bool usable() const { return page && document->usable(); }
    float flip(float a_y) const { return HPDF_Page_GetHeight(page) - a_y; }
    void applyFont(FontType a_type);
    void updateFont() { applyFont(fontType); }
    float plainWidth(const char* a_text);
    void plainDraw(float a_x, float a_y, const char* a_text);
    float monospaceWidth(const char* a_text);
    void drawMonospace(float a_x, float a_y, const char* a_text);
    // Runs one path or annotation operation outside the text object.
    template <typename F> void outsideText(F a_operation)
    {
        if (!usable())
            return;
        HPDFX_Page_EndText(page);
        a_operation();
        if (document->usable())
            HPDFX_Page_BeginText(page);
    }
};

// A UTF-8 text cut into pieces the monospace encoding can show (bytes in that
// encoding) and pieces it cannot (kept as UTF-8 for the body face).
struct MonospaceRun {
    bool encoded;
    std::string bytes;
};
std::vector<MonospaceRun> splitMonospaceText(const DocDocument& a_doc, const char* a_utf8);
