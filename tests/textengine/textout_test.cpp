// Writing text runs into a page's content stream, and reading the saved
// document back with poppler's tools.
#include "text_fixture.h"

#include <cstdio>
#include <hpdf_doc.h>
#include <limits>
#include <unistd.h>
#include <regex>
#include <string>

using namespace textfixture;

namespace {

// The search resumes one character after each hit, so overlapping matches count separately.
int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class TextOutTest : public TextEngineTest {
protected:
    std::string afterSetup(HPDF_Page page) { return content(page).substr(m_mark); }
    // Remembers how long the content stream is now, so that afterSetup returns only what was
    // written later. Both calls must be given the same page.
    void mark(HPDF_Page page) { m_mark = content(page).size(); }
    size_t m_mark = 0;
};

TEST_F(TextOutTest, OneRunPerFontAndFontOperatorsOnlyOnChange)
{
    HPDF_Page page = newPage();
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_latin, 12), HPDF_OK);
    mark(page);
    ASSERT_EQ(HPDFX_Page_ShowText(page, "abc"), HPDF_OK);
    // The font operator appears after the mark, so selecting a font writes nothing by itself: Tf
    // comes with the first text that needs it. The second call uses the same font and writes only
    // its string.
    EXPECT_EQ(afterSetup(page), "/F1 12 Tf\n<006100620063> Tj\n");
    mark(page);
    ASSERT_EQ(HPDFX_Page_ShowText(page, "d"), HPDF_OK);
    EXPECT_EQ(afterSetup(page), "<0064> Tj\n");
}

TEST_F(TextOutTest, EachRunInTheChainFontThatDrawsIt)
{
    HPDF_Page page = newPage();
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_latin, 10), HPDF_OK);
    ASSERT_EQ(HPDFX_Page_TextOut(page, 0, 0, "a\xE6\xBC\xA2" "b"), HPDF_OK);
    const std::string written = content(page);
    // Latin, fallback and Latin again: going back to the first font needs its own operator, hence
    // three.
    EXPECT_EQ(occurrences(written, " Tf\n"), 3);
    EXPECT_NE(written.find("<0061> Tj\n"), std::string::npos);
    EXPECT_NE(written.find("<6F22> Tj\n"), std::string::npos);
    // Advances are thousandths of the font size, so each glyph is measured in the font that draws
    // it and then scaled by 10 / 1000.
    const float expected =
        (advance(s_latin, 'a') + advance(s_cjk, 0x6F22) + advance(s_latin, 'b')) * 10 / 1000.0f;
    EXPECT_FLOAT_EQ(HPDFX_Page_GetPen(page).x, expected);
}

TEST_F(TextOutTest, TextThatConvertsToNothingWritesOneEmptyString)
{
    HPDF_Page page = newPage();
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_latin, 10), HPDF_OK);
    mark(page);
    ASSERT_EQ(HPDFX_Page_ShowText(page, "\t\n"), HPDF_OK);
    // Tab and line feed leave no glyph codes, yet the call still selects the font and writes one
    // empty string.
    EXPECT_EQ(afterSetup(page), "/F1 10 Tf\n<> Tj\n");
}

TEST_F(TextOutTest, TextOutMovesRelativeToTheLineOrigin)
{
    HPDF_Page page = newPage();
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_liberation, 10), HPDF_OK);
    mark(page);
    ASSERT_EQ(HPDFX_Page_TextOut(page, 100, 700, "x"), HPDF_OK);
    ASSERT_EQ(HPDFX_Page_TextOut(page, 100, 680, "y"), HPDF_OK);
    // Td moves from the start of the current line, not from the pen. The second move is therefore
    // 100 - 100 = 0 and 680 - 700 = -20, no matter how wide "x" was.
    EXPECT_EQ(afterSetup(page), "100 700 Td\n<0078> Tj\n0 -20 Td\n<0079> Tj\n");
}

TEST_F(TextOutTest, FontAndSizeChecks)
{
    HPDF_Page page = newPage();
    EXPECT_EQ(HPDFX_Page_SetFontAndSize(page, s_latin, 300), HPDF_OK);
    // 300 itself is accepted above, so the upper bound is inclusive, while zero is already
    // refused.
    for (HPDF_REAL bad : {0.0f, -1.0f, 300.5f}) {
        // Each refusal leaves an error in the document, which has to be cleared before the next
        // call can be judged on its own.
        HPDF_ResetError(s_doc);
        EXPECT_EQ(HPDFX_Page_SetFontAndSize(page, s_latin, bad), HPDF_PAGE_INVALID_FONT_SIZE) << bad;
    }
    HPDF_ResetError(s_doc);
    // A second document with its own font. The handle is valid, but it belongs elsewhere, and the
    // page must refuse it. The document is freed only after the check, since the font lives in it.
    HPDF_Doc other = HPDF_New(nullptr, nullptr);
    HPDF_Font foreign = HPDF_GetFont(other, "Helvetica", nullptr);
    EXPECT_EQ(HPDFX_Page_SetFontAndSize(page, foreign, 10), HPDF_PAGE_INVALID_FONT);
    HPDF_Free(other);
    HPDF_ResetError(s_doc);
    // A new page starts without a font, even though the previous page had one.
    HPDF_Page fresh = newPage();
    EXPECT_EQ(HPDFX_Page_ShowText(fresh, "a"), HPDF_PAGE_FONT_NOT_FOUND);
}

TEST_F(TextOutTest, AnnotationIsSetAboveItsBaseAndTheTextContinuesAfterIt)
{
    HPDF_Page page = newPage();
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_latin, 20), HPDF_OK);
    ASSERT_EQ(HPDFX_Page_TextOut(page, 100, 500, "\xEF\xBF\xB9" "base\xEF\xBF\xBA" "ann\xEF\xBF\xBB" "x"),
              HPDF_OK);
    const std::string written = content(page);
    EXPECT_NE(written.find("/F1 10 Tf\n"), std::string::npos);  // half size
    // Only the base and the text after it move the pen. The annotation is set at 10 points above
    // the base and adds nothing to the line.
    const float base = (advance(s_latin, 'b') + advance(s_latin, 'a') + advance(s_latin, 's')
                        + advance(s_latin, 'e')) * 20 / 1000.0f;
    const float after = advance(s_latin, 'x') * 20 / 1000.0f;
    EXPECT_NEAR(HPDFX_Page_GetPen(page).x, 100 + base + after, 0.01);
    // The next text starts at the pen, not at the moved line origin.
    mark(page);
    ASSERT_EQ(HPDFX_Page_ShowText(page, "y"), HPDF_OK);
    // This says that the first line written ends in " Td". With "100 500 Td\n", for example, the
    // first newline is at 10 and " Td\n" starts at 7.
    EXPECT_EQ(afterSetup(page).find(" Td\n"), afterSetup(page).find('\n') - 3);
}

TEST_F(TextOutTest, TextStateOperatorsCheckTheirRanges)
{
    HPDF_Page page = newPage();
    mark(page);
    EXPECT_EQ(HPDFX_Page_SetHorizontalScalling(page, 9.9f), HPDF_PAGE_OUT_OF_RANGE);
    HPDF_ResetError(s_doc);
    // A refused value writes nothing to the stream. The full comparison at the end relies on this
    // too: it lists only the accepted calls.
    EXPECT_EQ(afterSetup(page), "");
    EXPECT_EQ(HPDFX_Page_SetHorizontalScalling(page, 10), HPDF_OK);
    EXPECT_EQ(HPDFX_Page_SetHorizontalScalling(page, 300), HPDF_OK);
    EXPECT_EQ(HPDFX_Page_SetTextMatrix(page, 0, 1, 1, 0, 5, 6), HPDF_OK);
    // The first two rows of this matrix have determinant 1 * 0 - 0 * 0 = 0, which would flatten
    // all text, so it is refused. The one above has 0 * 0 - 1 * 1 = -1 and passes.
    EXPECT_EQ(HPDFX_Page_SetTextMatrix(page, 1, 0, 0, 0, 5, 6), HPDF_INVALID_PARAMETER);
    HPDF_ResetError(s_doc);
    EXPECT_EQ(HPDFX_Page_SetTextRenderingMode(page, 8), HPDF_PAGE_OUT_OF_RANGE);
    HPDF_ResetError(s_doc);
    EXPECT_EQ(HPDFX_Page_SetCharSpace(page, 301), HPDF_PAGE_OUT_OF_RANGE);
    HPDF_ResetError(s_doc);
    EXPECT_EQ(HPDFX_Page_SetTextLeading(page, 14), HPDF_OK);
    EXPECT_EQ(HPDFX_Page_MoveToNextLine(page), HPDF_OK);
    EXPECT_EQ(afterSetup(page), "10 Tz\n300 Tz\n0 1 1 0 5 6 Tm\n14 TL\nT*\n");
    // The matrix swaps the axes, so moving down one line of 14 changes x instead of y: x becomes 5
    // + 1 * -14 = -9.
    EXPECT_FLOAT_EQ(HPDFX_Page_GetPen(page).x, 5 - 14);
}

// The library writes a NaN as bytes no reader parses and an infinity as its
// largest number; the text operators write either as 0.
TEST_F(TextOutTest, NonFiniteNumbersAreWrittenAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    HPDF_Page page = newPage();
    mark(page);
    EXPECT_EQ(HPDFX_Page_SetTextLeading(page, nan), HPDF_OK);
    EXPECT_EQ(HPDFX_Page_SetTextRise(page, inf), HPDF_OK);
    // Only the infinite coordinate is replaced; the finite 5 beside it is written unchanged.
    EXPECT_EQ(HPDFX_Page_MoveTextPos(page, -inf, 5), HPDF_OK);
    EXPECT_EQ(HPDFX_Page_SetTextMatrix(page, 1, 0, 0, 1, nan, inf), HPDF_OK);
    EXPECT_EQ(afterSetup(page), "0 TL\n0 Ts\n0 5 Td\n1 0 0 1 0 0 Tm\n");
    // The replacement is silent: the calls return HPDF_OK and no error reaches the callback.
    EXPECT_EQ(s_errors.count, 0);
}

TEST_F(TextOutTest, RatiosAndLeadingMoves)
{
    HPDF_Page page = newPage();
    EXPECT_EQ(HPDFX_Page_SetJustifyRatio(nullptr, 1, 1, 1), HPDF_INVALID_PAGE);
    EXPECT_EQ(HPDFX_Page_InterlinearAnnotationRatio(nullptr, 1), HPDF_INVALID_PAGE);
    // Without a page there is no document to report to, so the failure shows only in the return
    // value. With a page, as below, it also reaches the callback.
    EXPECT_EQ(s_errors.count, 0);
    EXPECT_EQ(HPDFX_Page_SetJustifyRatio(page, -1, 1, 0), HPDF_INVALID_PARAMETER);
    EXPECT_EQ(s_errors.last, HPDF_INVALID_PARAMETER);
    HPDF_ResetError(s_doc);
    EXPECT_EQ(HPDFX_Page_InterlinearAnnotationRatio(page, 0), HPDF_INVALID_PARAMETER);
    HPDF_ResetError(s_doc);
    ASSERT_EQ(HPDFX_Page_InterlinearAnnotationRatio(page, 0.25f), HPDF_OK);
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_latin, 20), HPDF_OK);
    ASSERT_EQ(HPDFX_Page_ShowText(page, "\xEF\xBF\xB9" "a\xEF\xBF\xBA" "b\xEF\xBF\xBB"), HPDF_OK);
    // The annotation size is the ratio times the font size: 0.25 * 20 = 5.
    EXPECT_NE(content(page).find("/F1 5 Tf\n"), std::string::npos);
    mark(page);
    ASSERT_EQ(HPDFX_Page_MoveTextPos2(page, 10, -15), HPDF_OK);
    ASSERT_EQ(HPDFX_Page_MoveToNextLine(page), HPDF_OK);
    EXPECT_EQ(afterSetup(page), "10 -15 TD\nT*\n");
    // TD also sets the leading to the negated vertical move, here 15. The T* after it goes down by
    // that much again, giving -15 - 15 = -30.
    EXPECT_FLOAT_EQ(HPDFX_Page_GetPen(page).y, -30);
}

TEST_F(TextOutTest, TextValuesFollowTheGraphicsState)
{
    // Added without opening a text object, because the graphics state may not be saved or restored
    // inside one.
    HPDF_Page page = HPDF_AddPage(s_doc);
    m_page = page;
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_courier, 10), HPDF_OK);
    ASSERT_EQ(HPDFX_Page_GSave(page), HPDF_OK);
    HPDFX_Page_SetCharSpace(page, 2);
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_courier, 20), HPDF_OK);
    // A Courier character is 0.6 of the size, so 12 points at size 20, plus the character space of
    // 2. The restore brings back size 10 and no extra space, hence 6.
    EXPECT_FLOAT_EQ(HPDFX_Page_TextWidth(page, "a"), 2 + 12);
    ASSERT_EQ(HPDFX_Page_GRestore(page), HPDF_OK);
    EXPECT_FLOAT_EQ(HPDFX_Page_TextWidth(page, "a"), 6);
    EXPECT_FLOAT_EQ(HPDFX_Page_GetCurrentFontSize(page), 10);
}

TEST_F(TextOutTest, ConvertersTranslateOtherEncodingForms)
{
    const char* name = HPDF_LoadTTFontFromFile(s_doc, kLiberationFont, HPDF_TRUE);
    HPDF_Font utf16 = HPDF_GetFont(s_doc, name, "Modern-UTF16-H");
    ASSERT_NE(utf16, nullptr);
    // 2 is the number of this font's own encoding, so no converter is needed and the call
    // succeeds.
    EXPECT_EQ(HPDFX_Font_SetCharacterEncoding(utf16, 2), HPDF_OK);  // already read
    // Without its parameters the converter cannot be created. The failure is reported and the font
    // keeps its previous source encoding.
    EXPECT_EQ(HPDFX_Font_PushConverter(utf16, EncConv_New, nullptr), HPDFX_CONVERTER_NOT_CREATED);
    HPDF_ResetError(s_doc);
    HPDFX_EncConvParam param{1, 5};
    ASSERT_EQ(HPDFX_Font_PushConverter(utf16, EncConv_New, &param), HPDF_OK);
    EXPECT_EQ(HPDFX_Font_GetSourceCharEnc(utf16), 1u);
    ASSERT_EQ(HPDFX_Font_ConvertText(utf16, 0, "a\xC3\xA9", 0), HPDF_OK);
    // The cache holds the text in the font's encoding, big-endian UTF-16, so "a" and U+00E9 become
    // 00 61 00 E9. The length is given because of the zero bytes.
    EXPECT_EQ(cacheText(utf16), std::string("\x00" "a\x00\xE9", 4));
    // The length is counted in the source encoding. In UTF-8 a single zero byte ends the text
    // after 2 bytes; in UTF-16 the pair "ab" would be one code.
    EXPECT_EQ(HPDFX_Font_StrLen(utf16, "ab\0c", -1), 2u);
    // No converter was pushed at index 7, so the font reads its own encoding again. Selecting -1
    // brings the pushed converter back.
    EXPECT_EQ(HPDFX_Font_SelectConverters(utf16, 7), HPDF_OK);
    EXPECT_EQ(HPDFX_Font_GetSourceCharEnc(utf16), 2u);
    EXPECT_EQ(HPDFX_Font_SelectConverters(utf16, -1), HPDF_OK);
    EXPECT_EQ(HPDFX_Font_GetSourceCharEnc(utf16), 1u);
    EXPECT_EQ(HPDFX_Font_SetCharacterEncoding(utf16, 0), HPDFX_INVALID_CHAR_ENC);
    HPDF_ResetError(s_doc);
    EXPECT_EQ(HPDFX_Font_PushBuiltInConverter(utf16, "Any", nullptr), HPDFX_UNKNOWN_CONVERTER);
}

// Counts dark pixels of the rendered page in a box of page points.
int inkIn(const std::string& pdf, int page, int x, int y, int w, int h)
{
    // At 72 dots per inch a pixel is one point. The box is measured from the top left corner of
    // the page, so callers must turn PDF heights around.
    const std::string pgm = runCommand("pdftoppm -r 72 -gray -f " + std::to_string(page) + " -l "
                                       + std::to_string(page) + " -x " + std::to_string(x) + " -y "
                                       + std::to_string(y) + " -W " + std::to_string(w) + " -H "
                                       + std::to_string(h) + " " + pdf + " 2>/dev/null");
    size_t header = 0;
    // A PGM header has four fields, each followed by a blank or newline: format, width, height and
    // maximum value. The loop stops just after the fourth separator, where the pixels begin. Empty
    // output from a failed command gives 0 dark pixels.
    for (int fields = 0; fields < 4 && header < pgm.size(); ++header)
        if (pgm[header] == '\n' || pgm[header] == ' ')
            ++fields;
    int dark = 0;
    for (size_t i = header; i < pgm.size(); ++i)
        dark += static_cast<unsigned char>(pgm[i]) < 128;
    return dark;
}

TEST_F(TextOutTest, CompositeGlyphsAreEmbeddedWhole)
{
    // Both ideographs are composite glyphs in the fallback font.
    HPDF_Page page = newPage();
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_latin, 40), HPDF_OK);
    ASSERT_EQ(HPDFX_Page_TextOut(page, 100, 700, "\xE6\xBC\xA2\xE8\xAA\x9E"), HPDF_OK);
    // The text object must be closed before the document is saved. Clearing m_page tells TearDown
    // that nothing is left to close.
    HPDFX_Page_EndText(page);
    m_page = nullptr;
    char path[] = "/tmp/textengine-XXXXXX.pdf";
    // Replaces the six X characters in place, hence the writable array; 4 is the length of ".pdf".
    // The descriptor is closed at once because the library opens the file by name.
    int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(HPDF_SaveToFile(s_doc, path), HPDF_OK);
    // The shared document also holds the pages of earlier tests. This page was added last, so its
    // number is the page count.
    const int pageNumber = static_cast<int>(s_doc->page_list->count);
    // The page is about 841 points high, so the baseline at 700 lies 141 below the top. The box
    // starts 38 above it, at 103, and with a height of 44 reaches 6 below it.
    const int top = 841 - 700 - 38;
    // Each ideograph is 40 points wide and is checked in halves of 20. A lost component would
    // leave a half blank even if the rest of the glyph were drawn.
    EXPECT_GT(inkIn(path, pageNumber, 100, top, 20, 44), 40);  // left part of the first
    EXPECT_GT(inkIn(path, pageNumber, 120, top, 20, 44), 40);
    EXPECT_GT(inkIn(path, pageNumber, 140, top, 20, 44), 40);  // left part of the second
    EXPECT_GT(inkIn(path, pageNumber, 160, top, 20, 44), 40);
    std::remove(path);
}

TEST_F(TextOutTest, SixScriptsFromThreeFontsReadBack)
{
    const char* lines[] = {"Latin Hello", "Greek \xCE\xB1\xCE\xB2\xCE\xB3", "Cyrillic \xD0\x96\xD0\xB8\xD0\xBB",
                           "Arabic \xD8\xA7", "Devanagari \xE0\xA4\x95\xE0\xA4\x96\xE0\xA4\x97",
                           "CJK \xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\xB2", "Broken o\xFF" "k\x80!\xE2\x82"};
    HPDF_Page page = newPage();
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_latin, 14), HPDF_OK);
    float y = 800;
    // The step is taken before each line is written, so the seven lines stand at 770 down to 590.
    for (const char* line : lines)
        ASSERT_EQ(HPDFX_Page_TextOut(page, 50, y -= 30, line), HPDF_OK);
    HPDFX_Page_EndText(page);
    m_page = nullptr;
    char path[] = "/tmp/textengine-XXXXXX.pdf";
    int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(HPDF_SaveToFile(s_doc, path), HPDF_OK);
    const std::string fonts = runCommand(std::string("pdffonts ") + path);
    // pdftotext wraps right-to-left text in embedding marks.
    const std::string text = std::regex_replace(
        runCommand(std::string("pdftotext -enc UTF-8 ") + path + " - 2>/dev/null"),
        std::regex("\xE2\x80[\xAB\xAC]"), "");
    std::remove(path);
    // The last three columns of pdffonts say whether a face is embedded, is a subset and has a
    // Unicode map. The map is what lets pdftotext turn glyphs back into the original text.
    for (const char* face : {"DejaVuSans", "NotoSansDevanagari", "DroidSansFallback"})
        EXPECT_TRUE(std::regex_search(fonts, std::regex(std::string(face) + R"(.*CID TrueType +Identity-H +yes +yes +yes)")))
            << face << "\n" << fonts;
    for (const char* line : lines) {
        // This line holds malformed bytes that cannot come back as written, so it is compared
        // separately: the stray FF and 80 and the truncated E2 82 leave no trace, and "Broken ok!"
        // remains.
        if (std::string(line).rfind("Broken", 0) != 0) {
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        }
    }
    EXPECT_NE(text.find("Broken ok!"), std::string::npos) << text;
}

} // namespace
