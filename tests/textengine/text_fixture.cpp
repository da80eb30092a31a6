/*
 * Keeps one document with its fonts for a whole test suite and gives tests ways to look at what
 * was written into it. SetUpTestSuite loads the fonts, links the relief chain and connects the
 * error log; SetUp then clears the errors before each test, and TearDown closes a text object left
 * open. Pages from all tests of a suite gather in the same document, so a test's newest page is
 * the last one. If a font file cannot be read, nothing is loaded and the tests are skipped.
 */
#include "text_fixture.h"

#include <hpdf_fontdef.h>
#include <hpdf_font.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>

#include <cstdio>
#include <unistd.h>

namespace textfixture {

const char* const kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDevanagariFont = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";
const char* const kCjkFont = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
const char* const kLiberationFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

HPDF_Doc TextEngineTest::s_doc = nullptr;
HPDF_Font TextEngineTest::s_latin = nullptr;
HPDF_Font TextEngineTest::s_devanagari = nullptr;
HPDF_Font TextEngineTest::s_cjk = nullptr;
HPDF_Font TextEngineTest::s_liberation = nullptr;
HPDF_Font TextEngineTest::s_courier = nullptr;
ErrorLog TextEngineTest::s_errors;
bool TextEngineTest::s_missing = false;

namespace {

// The user pointer is the address of s_errors given to HPDF_New. That object is static and is
// reset by assignment, so the address stays good for the life of the document.
void onError(HPDF_STATUS error, HPDF_STATUS, void* data)
{
    auto log = static_cast<ErrorLog*>(data);
    log->last = error;
    log->count++;
}

// The loader returns the name under which the document knows the face, or null on failure. Null is
// passed on, and the assertion in SetUp then stops the test.
HPDF_Font loadFont(HPDF_Doc doc, const char* path)
{
    const char* name = HPDF_LoadTTFontFromFile(doc, path, HPDF_TRUE);
    return name ? HPDF_GetFont(doc, name, "Modern-UTF8-H") : nullptr;
}

} // namespace

void TextEngineTest::SetUpTestSuite()
{
    for (const char* path : {kLatinFont, kDevanagariFont, kCjkFont, kLiberationFont})
        if (access(path, R_OK) != 0)
            s_missing = true;
    if (s_missing)
        return;
    s_doc = HPDF_New(onError, &s_errors);
    // The encodings must be registered first, since the current encoder and the loaded fonts are
    // both requested by the name Modern-UTF8-H.
    HPDFX_UseUTFEncodings(s_doc);
    HPDF_SetCurrentEncoder(s_doc, "Modern-UTF8-H");
    s_latin = loadFont(s_doc, kLatinFont);
    s_devanagari = loadFont(s_doc, kDevanagariFont);
    s_cjk = loadFont(s_doc, kCjkFont);
    s_liberation = loadFont(s_doc, kLiberationFont);
    s_courier = HPDF_GetFont(s_doc, "Courier", nullptr);
    HPDFX_Font_SetReliefFont(s_devanagari, s_cjk);
    HPDFX_Font_SetReliefFont(s_latin, s_devanagari);
}

// Fonts belong to the document and go with it, so the static font handles must not be used again
// until the next suite's setup has assigned new ones.
void TextEngineTest::TearDownTestSuite()
{
    if (s_doc)
        HPDF_Free(s_doc);
    s_doc = nullptr;
}

void TextEngineTest::SetUp()
{
    if (s_missing)
        GTEST_SKIP() << "test fonts are not installed";
    ASSERT_TRUE(s_latin && s_devanagari && s_cjk && s_liberation && s_courier);
    // The document holds on to an error until it is reset, and one left by an earlier test would
    // make later library calls fail.
    HPDF_ResetError(s_doc);
    s_errors = ErrorLog();
}

void TextEngineTest::TearDown()
{
    if (m_page && HPDF_Page_GetGMode(m_page) == HPDF_GMODE_TEXT_OBJECT)
        HPDFX_Page_EndText(m_page);
    HPDF_ResetError(s_doc);
}

HPDF_Page TextEngineTest::newPage()
{
    m_page = HPDF_AddPage(s_doc);
    HPDFX_Page_BeginText(m_page);
    return m_page;
}

std::string TextEngineTest::content(HPDF_Page page)
{
    HPDF_Stream stream = static_cast<HPDF_PageAttr>(page->attr)->stream;
    std::string out(HPDF_Stream_Size(stream), '\0');
    // The size is taken before rewinding to the start for the read. HPDF_Stream_Read takes the
    // capacity in size and returns the number of bytes read there.
    HPDF_Stream_Seek(stream, 0, HPDF_SEEK_SET);
    HPDF_UINT size = HPDF_UINT(out.size());
    HPDF_Stream_Read(stream, reinterpret_cast<HPDF_BYTE*>(&out[0]), &size);
    out.resize(size);
    return out;
}

std::string TextEngineTest::cacheText(HPDF_Font font)
{
    const HPDF_BYTE* text = nullptr;
    HPDF_UINT len = HPDFX_Font_GetTextCache(font, &text, nullptr);
    // Built with an explicit length, because converted text in a two-byte encoding contains zero
    // bytes.
    return std::string(reinterpret_cast<const char*>(text), len);
}

std::string TextEngineTest::cacheAttributes(HPDF_Font font)
{
    const HPDF_BYTE* attrs = nullptr;
    HPDF_UINT len = HPDFX_Font_GetTextCache(font, nullptr, &attrs);
    return std::string(reinterpret_cast<const char*>(attrs), len);
}

int TextEngineTest::advance(HPDF_Font font, HPDFX_UCS4 cp)
{
    HPDF_FontDef def = static_cast<HPDF_FontAttr>(font->attr)->fontdef;
    auto attr = static_cast<HPDF_TTFontDefAttr>(def->attr);
    // The code point is narrowed to 16 bits, so this works only up to U+FFFF.
    HPDF_UINT16 gid = HPDF_TTFontDef_GetGlyphid(def, HPDF_UINT16(cp));
    // TrueType stores widths only up to a certain glyph; glyphs after that share the last entry.
    HPDF_UINT16 index = gid < attr->num_h_metric ? gid : attr->num_h_metric - 1;
    // Scaled to thousandths of an em in integers: an advance of 1024 with 2048 units per em gives
    // 500.
    return attr->h_metric[index].advance_width * 1000 / attr->header.units_per_em;
}

// The exit status is dropped and a pipe that cannot be opened gives an empty string, so callers
// have to judge success by the output.
std::string runCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    pclose(pipe);
    return out;
}

} // namespace textfixture
