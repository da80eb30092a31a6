// A document with the engine's encodings and a relief chain of real fonts,
// loaded once per test suite.
#pragma once

#include "hpdfx_text.h"

#include <gtest/gtest.h>
#include <string>

namespace textfixture {

extern const char* const kLatinFont;      // Latin, Greek, Cyrillic, Arabic
extern const char* const kDevanagariFont;
extern const char* const kCjkFont;
extern const char* const kLiberationFont; // Latin, Greek, Cyrillic only

// Errors reported through the document's callback.
struct ErrorLog {
    HPDF_STATUS last = 0;
    int count = 0;
};

class TextEngineTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh page inside a text object.
    HPDF_Page newPage();
    // The content stream written so far.
    static std::string content(HPDF_Page page);
    // UTF-8 text converted by font: its cache bytes and attributes.
    static std::string cacheText(HPDF_Font font);
    static std::string cacheAttributes(HPDF_Font font);
    // Advance width of a code point in a font file's own metrics.
    static int advance(HPDF_Font font, HPDFX_UCS4 cp);

    static HPDF_Doc s_doc;
    static HPDF_Font s_latin;     // chain head: latin, devanagari, cjk
    static HPDF_Font s_devanagari;
    static HPDF_Font s_cjk;
    static HPDF_Font s_liberation; // no relief font
    static HPDF_Font s_courier;
    static ErrorLog s_errors;
    static bool s_missing;
    HPDF_Page m_page = nullptr;
};

// Runs a command and returns its standard output.
std::string runCommand(const std::string& command);

} // namespace textfixture
