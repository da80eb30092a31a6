// Measuring lines: break opportunities, soft hyphens, line ends, East Asian
// break rules and words wider than the line.
#include "text_fixture.h"

#include <string>
#include <vector>

using namespace textfixture;

namespace {

class LineBreakTest : public TextEngineTest {
protected:
    // Returns one record per measured line, at most 16, so texts used here must stay below that
    // many lines. The count returned by the call cuts the vector to the records that were filled.
    std::vector<HPDFX_LineRecord> measure(HPDF_Font font, const std::string& text, float width,
                                          int options = HPDFX_MEASURE_WORDWRAP, float size = 10)
    {
        std::vector<HPDFX_LineRecord> lines(16);
        HPDF_UINT n = HPDFX_Font_MeasureTextLines(font, reinterpret_cast<const HPDF_BYTE*>(text.data()),
                                                  HPDF_UINT(text.size()), width, size, 0, 0, options,
                                                  lines.data(), HPDF_UINT(lines.size()));
        lines.resize(n);
        return lines;
    }
    static std::vector<int> bytesOf(const std::vector<HPDFX_LineRecord>& lines)
    {
        std::vector<int> out;
        for (const HPDFX_LineRecord& l : lines)
            out.push_back(l.bytes);
        return out;
    }
};

struct BreakCase {
    const char* name;
    std::string text;
    float width;          // Courier at 10 points: 6 points a character
    int options;
    // Bytes the line consumes, including the space or line end it breaks at. The next entry,
    // drawn, leaves those out, so the two differ by one at a space.
    std::vector<int> bytes;
    std::vector<int> drawn;
    std::vector<int> flags;
};

// At 40 points six Courier characters fit (36) and a seventh does not (42). "ab cd ef" therefore
// breaks after its second space: 6 bytes consumed, 5 drawn. In the last row even one character is
// too wide, yet each line takes one, since a line of no bytes would never get to the end of the
// text.
const BreakCase kCourierCases[] = {
    {"space", "a bcd", 20, 1, {2, 3}, {1, 3}, {1, 0}},
    {"two words", "ab cd ef", 40, 1, {6, 2}, {5, 2}, {1, 0}},
    {"hyphen is no break", "ab-cd ef", 40, 1, {6, 2}, {5, 2}, {1, 0}},
    {"tab breaks", "ab\tcd", 20, 1, {3, 2}, {2, 2}, {1, 0}},
    {"no word wrap", "abcdef", 20, 0, {3, 3}, {3, 3}, {1, 0}},
    {"word wider than the line", "abcdefgh", 20, 1, {3, 3, 2}, {3, 3, 2}, {1, 1, 0}},
    {"one character wider than the line", "ab", 5, 1, {1, 1}, {1, 1}, {1, 1}},
};

TEST_F(LineBreakTest, CourierBreakTable)
{
    for (const BreakCase& c : kCourierCases) {
        SCOPED_TRACE(c.name);
        std::vector<HPDFX_LineRecord> lines = measure(s_courier, c.text, c.width, c.options);
        // Fatal, because the loop below indexes the expected vectors by the number of measured
        // lines.
        ASSERT_EQ(lines.size(), c.bytes.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].bytes, c.bytes[i]) << i;
            EXPECT_EQ(lines[i].drawn_bytes, c.drawn[i]) << i;
            // The too-wide flag is masked out, so the table states only how a line ended: 1 for a
            // wrapped line, 0 for the end of the text.
            EXPECT_EQ(lines[i].flags & ~HPDFX_LINE_TOO_WIDE, c.flags[i]) << i;
        }
    }
}

// The simple font's code table has no controls, so line ends need a
// Unicode font.
const BreakCase kLineEndCases[] = {
    {"line feed", "abc\ndef", 100, 1, {4, 3}, {3, 3}, {0x200, 0}},
    {"carriage return", "abc\rdef", 100, 1, {4, 3}, {3, 3}, {0x200, 0}},
    {"empty line", "a\n\nb", 100, 1, {2, 1, 1}, {1, 0, 1}, {0x200, 0x200, 0}},
    {"form feed stops", "ab\fcd\nef", 100, 1, {3}, {2}, {0x400}},
    {"zero-width space breaks", "ab\xE2\x80\x8B" "cd", 12, 1, {5, 2}, {2, 2}, {1, 0}},
};

TEST_F(LineBreakTest, LineEndTable)
{
    for (const BreakCase& c : kLineEndCases) {
        SCOPED_TRACE(c.name);
        std::vector<HPDFX_LineRecord> lines = measure(s_liberation, c.text, c.width, c.options);
        ASSERT_EQ(lines.size(), c.bytes.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].bytes, c.bytes[i]) << i;
            EXPECT_EQ(lines[i].drawn_bytes, c.drawn[i]) << i;
            EXPECT_EQ(lines[i].flags & ~HPDFX_LINE_TOO_WIDE, c.flags[i]) << i;
        }
    }
}

TEST_F(LineBreakTest, WideWordsBreakBetweenCodePointsAndLoseNothing)
{
    const std::string words[] = {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                                 "\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97",
                                 "a\xE0\xA4\x95\xF0\x9F\x98\x80\xE2\x82\xAC" "b"};
    for (const std::string& word : words) {
        SCOPED_TRACE(testing::PrintToString(word));
        std::vector<HPDFX_LineRecord> lines = measure(s_latin, word, 13);
        ASSERT_GT(lines.size(), 1u);
        size_t at = 0;
        for (const HPDFX_LineRecord& line : lines) {
            // A line without bytes would mean that the measure had stopped making progress.
            ASSERT_GT(line.bytes, 0);
            at += line.bytes;
            ASSERT_LE(at, word.size());
            if (at < word.size()) {  // the next line starts on a lead byte
                // UTF-8 continuation bytes have the form 10xxxxxx, so a match here would mean a
                // code point was split between two lines.
                EXPECT_NE(static_cast<unsigned char>(word[at]) & 0xC0, 0x80);
            }
        }
        EXPECT_EQ(at, word.size());
    }
}

TEST_F(LineBreakTest, SoftHyphenBecomesABreakWithItsHyphen)
{
    // The advances are in thousandths of the font size; at 10 points, dividing by 100 gives
    // points.
    const float c = advance(s_liberation, 'c') / 100.0f, o = advance(s_liberation, 'o') / 100.0f;
    const float hyphen = advance(s_liberation, '-') / 100.0f;
    // There is room for "co-" and a tenth of a point more, so the following letter cannot fit and
    // the soft hyphen has to be used.
    std::vector<HPDFX_LineRecord> lines = measure(s_liberation, "co\xC2\xAD" "op", c + o + hyphen + 0.1f);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].bytes, 4);
    // Unlike a space, the soft hyphen stays in the drawn bytes: c, o and its own two bytes.
    // Converting exactly these bytes puts it at the end of the text, where it comes out as a
    // visible hyphen.
    EXPECT_EQ(lines[0].drawn_bytes, 4);
    EXPECT_NEAR(lines[0].width, c + o + hyphen, 0.01);
    EXPECT_EQ(lines[1].bytes, 2);
    ASSERT_EQ(HPDFX_Font_ConvertText(s_liberation, 0, "co\xC2\xAD", lines[0].drawn_bytes), HPDF_OK);
    EXPECT_EQ(cacheText(s_liberation), "co-");
}

struct CjkCase {
    const char* name;
    std::string text;
    int firstLine;  // bytes of the first line, ideographs 10 points wide
};

// In 25 points two ideographs fit, six bytes. Where the third character may not begin a line, the
// second ideograph moves down with it and the first line keeps only three bytes.
const CjkCase kCjkCases[] = {
    {"between ideographs", "\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2", 6},
    {"ideographic full stop", "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x80\x82", 3},
    {"small kana", "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x82\x83", 3},
    {"small katakana folds", "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x82\xA1", 3},
    {"katakana", "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x82\xA2", 6},
    {"full-width exclamation folds", "\xE6\xBC\xA2\xE5\xAD\x97\xEF\xBC\x81", 3},
    {"closing bracket", "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x80\x89", 3},
    {"Latin after ideographs", "\xE6\xBC\xA2\xE5\xAD\x97" "ab", 6},
};

TEST_F(LineBreakTest, EastAsianBreakRules)
{
    for (const CjkCase& c : kCjkCases) {
        // The Latin font heads the relief chain, so the ideographs are measured in the fallback
        // font it leads to.
        std::vector<HPDFX_LineRecord> lines = measure(s_latin, c.text, 25);
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_EQ(lines[0].bytes, c.firstLine) << c.name;
    }
    EXPECT_TRUE(CanBreakAfter(0x6F22));
    EXPECT_TRUE(CanBreakAfter(0xAC00));
    // 0x3008 is an opening bracket, which must not be left at the end of a line.
    EXPECT_FALSE(CanBreakAfter(0x3008));
    EXPECT_FALSE(CanBreakAfter('a'));
    EXPECT_FALSE(CanBreakBefore(0xFF1F));  // full-width question mark
    EXPECT_TRUE(CanBreakBefore(0x3042));
}

TEST_F(LineBreakTest, AnnotationTextTakesNoWidth)
{
    // The marks are U+FFF9, U+FFFA and U+FFFB, three bytes each, around the base "ab" and the
    // annotation "cdefgh". All 17 bytes are consumed, but only the base adds width.
    const std::string text = "\xEF\xBF\xB9" "ab\xEF\xBF\xBA" "cdefgh\xEF\xBF\xBB";
    HPDF_REAL width = 0;
    HPDF_UINT bytes = HPDFX_Font_MeasureText(s_latin, reinterpret_cast<const HPDF_BYTE*>(text.data()),
                                             HPDF_UINT(text.size()), 1000, 10, 0, 0,
                                             HPDFX_MEASURE_WORDWRAP, &width);
    EXPECT_EQ(bytes, text.size());
    EXPECT_NEAR(width, (advance(s_latin, 'a') + advance(s_latin, 'b')) / 100.0f, 0.01);
}

TEST_F(LineBreakTest, DegenerateSizesEndTheMeasure)
{
    const std::string text = "abc def ghi";
    // Zero, negative and vanishing sizes give no usable line width. The test asks only that the
    // measure returns and does not claim more bytes than the text has.
    for (float size : {0.0f, -5.0f, 1e-30f}) {
        std::vector<HPDFX_LineRecord> lines = measure(s_liberation, text, 20, HPDFX_MEASURE_WORDWRAP, size);
        HPDF_UINT total = 0;
        for (const HPDFX_LineRecord& l : lines)
            total += l.bytes;
        EXPECT_LE(total, text.size()) << size;
    }
}

TEST_F(LineBreakTest, PageMeasureUsesThePageFont)
{
    HPDF_Page page = newPage();
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_courier, 10), HPDF_OK);
    HPDFX_Page_SetCharSpace(page, 1);
    HPDF_REAL width = 0;
    // Two characters and the gap between them take 6 + 1 + 6 = 13 points; a third would need 20,
    // more than the 19 allowed.
    EXPECT_EQ(HPDFX_Page_MeasureText(page, "abcdef", 19, HPDFX_MEASURE_WORDWRAP, &width), 2u);
    EXPECT_FLOAT_EQ(width, 13);  // two characters and one gap
    std::string huge(70000, 'a');
    // An overlong text is refused as a whole: it measures 0 and raises an error instead of being
    // cut to a permitted length.
    EXPECT_EQ(HPDFX_Page_MeasureText(page, huge.c_str(), 20, 1, nullptr), 0u);
    EXPECT_EQ(s_errors.last, HPDF_STRING_OUT_OF_RANGE);
}

} // namespace
