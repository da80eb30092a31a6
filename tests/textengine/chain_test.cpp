// Relief chains: which font draws each character, the converted text cache
// and its widths.
#include "text_fixture.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace textfixture;

namespace {

class ChainTest : public TextEngineTest {
protected:
    // Returns what the conversion left in the font's text cache. The attributes lie in the same
    // cache, so a test that wants them too reads them before it converts again.
    std::string convert(HPDF_Font font, const std::string& text, HPDF_UINT flags = 0)
    {
        EXPECT_EQ(HPDFX_Font_ConvertText(font, flags, text.c_str(), HPDF_UINT(text.size())), HPDF_OK);
        return cacheText(font);
    }
    HPDF_TextWidth width(HPDF_Font font, const std::string& text)
    {
        return HPDFX_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(text.data()),
                                    HPDF_UINT(text.size()));
    }
};

struct ScriptCase {
    const char* script;
    HPDFX_UCS4 cp;
    // Index of the drawing font in the chain: 0 for the head, 1 for Devanagari, 2 for CJK. It is 0
    // as well when no font has the character, so only the returned font tells those two cases
    // apart.
    int position;
};

// The labels are part of the data: one that starts with "no font" makes the test expect a null
// font.
const ScriptCase kScripts[] = {
    {"Latin", 'A', 0},        {"Latin accent", 0xE9, 0}, {"Greek", 0x3B1, 0},
    {"Cyrillic", 0x416, 0},   {"Arabic", 0x627, 0},      {"Devanagari", 0x915, 1},
    {"CJK", 0x6F22, 2},       {"Kana", 0x3072, 2},       {"no font: Runic", 0x16A0, 0},
    {"no font: Cherokee", 0x13A0, 0}, {"beyond the BMP", 0x1F600, 0},
};

TEST_F(ChainTest, FirstFontThatHasTheCharacterDrawsIt)
{
    for (const ScriptCase& c : kScripts) {
        // 99 is not an expected answer in any row, so a call that leaves the position unset fails
        // even where 0 is wanted.
        HPDF_BYTE position = 99;
        HPDF_Font f = HPDFX_Font_GetReliefFont(s_latin, c.cp, &position);
        EXPECT_EQ(position, c.position) << c.script;
        // 0x1F600 has no "no font" label; it is expected to find nothing because it lies above
        // 0xFFFF.
        const bool none = std::string(c.script).rfind("no font", 0) == 0 || c.cp > 0xFFFF;
        EXPECT_EQ(f == nullptr, none) << c.script;
    }
    HPDF_BYTE position = 99;
    // Courier, which the chain rules refuse as an unsupported type, is expected to come back as
    // its own drawing font even for an ideograph.
    EXPECT_EQ(HPDFX_Font_GetReliefFont(s_courier, 0x6F22, &position), s_courier);
    EXPECT_EQ(position, 0);
}

struct AttributeCase {
    const char* text;
    const char* cache;
    // One byte for each byte of the cache, not for each character: a three-byte character drawn by
    // the font at position 1 gives three 1s. In the annotation case the base text "ab" carries
    // 0x80 and the annotation "cd" carries 0x40.
    std::string attributes;
};

// The literals are split before "b" because a hex escape takes in every hex digit that follows it.
// Attributes that start with a zero byte are built with an explicit length, since as plain C
// strings they would end at once.
const AttributeCase kAttributeCases[] = {
    {"abc", "abc", std::string(3, '\0')},
    {"a\xE0\xA4\x95" "b", "a\xE0\xA4\x95" "b", std::string("\0\1\1\1\0", 5)},
    {"a\xE6\xBC\xA2" "b", "a\xE6\xBC\xA2" "b", std::string("\0\2\2\2\0", 5)},
    {"\t\n\r\xE2\x80\x8B\xEF\xBB\xBF", "", ""},                   // controls, ZWSP, BOM
    {"co\xC2\xAD" "op", "coop", std::string(4, '\0')},             // inner soft hyphen
    {"co\xC2\xAD", "co-", std::string(3, '\0')},                   // final soft hyphen
    {"a\x80" "b\xFF" "c\xC0\x80" "d\xE2\x82", "abcd", std::string(4, '\0')},  // malformed
    {"x\xEF\xBF\xBDy", "xy", std::string(2, '\0')},                // replacement character
    {"\xEF\xBF\xB9" "ab\xEF\xBF\xBA" "cd\xEF\xBF\xBB" "e", "abcde",
     std::string("\x80\x80\x40\x40\0", 5)},                        // interlinear annotation
};

TEST_F(ChainTest, ConversionFiltersAndMarksEveryByte)
{
    for (const AttributeCase& c : kAttributeCases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        // The conversion has to come first, as it fills the cache that the next line reads.
        EXPECT_EQ(convert(s_latin, c.text), c.cache);
        EXPECT_EQ(cacheAttributes(s_latin), c.attributes);
    }
}

TEST_F(ChainTest, KeepAllLeavesTextUnfiltered)
{
    // Without the flag the same input would lose its tab and end in a plain hyphen, as the table
    // above shows for each.
    EXPECT_EQ(convert(s_latin, "a\tb\xC2\xAD", HPDFX_CONVERT_KEEP_ALL), "a\tb\xC2\xAD");
}

TEST_F(ChainTest, ChainRulesRaiseTheirErrors)
{
    // The shared chain already runs from the Latin font to the CJK one, so a link back would close
    // a ring.
    EXPECT_EQ(HPDFX_Font_SetReliefFont(s_cjk, s_latin), HPDFX_RELIEF_LOOP);
    EXPECT_EQ(s_errors.last, HPDFX_RELIEF_LOOP);
    // libharu holds an error in the document until it is reset, so each refusal is cleared before
    // the next call is judged.
    HPDF_ResetError(s_doc);
    EXPECT_EQ(HPDFX_Font_SetReliefFont(s_liberation, s_liberation), HPDFX_RELIEF_LOOP);
    HPDF_ResetError(s_doc);
    EXPECT_EQ(HPDFX_Font_SetReliefFont(s_courier, s_liberation), HPDF_UNSUPPORTED_FONT_TYPE);
    HPDF_ResetError(s_doc);
    EXPECT_EQ(HPDFX_Font_SetReliefFont(s_liberation, s_courier), HPDF_UNSUPPORTED_FONT_TYPE);
    HPDF_ResetError(s_doc);
    const char* name = HPDF_LoadTTFontFromFile(s_doc, kLiberationFont, HPDF_TRUE);
    // A TrueType font under a single-byte encoding: the error expected here concerns the encoding,
    // while Courier above is refused for its type.
    HPDF_Font simple = HPDF_GetFont(s_doc, name, "WinAnsiEncoding");
    EXPECT_EQ(HPDFX_Font_SetReliefFont(simple, s_liberation), HPDFX_RELIEF_ENCODING_MISMATCH);
    HPDF_ResetError(s_doc);
    // An empty log lets the count below show that a null font is answered by the return value
    // alone, without a call to the error handler, and that a null relief font is no error at all.
    s_errors = ErrorLog();
    EXPECT_EQ(HPDFX_Font_SetReliefFont(nullptr, s_liberation), HPDF_INVALID_FONT);
    EXPECT_EQ(HPDFX_Font_SetReliefFont(s_liberation, nullptr), HPDF_OK);
    EXPECT_EQ(s_errors.count, 0);
    EXPECT_EQ(HPDFX_Font_GetReliefFont(s_liberation, 0x6F22, nullptr), nullptr);
}

TEST_F(ChainTest, WidthsComeFromTheFontThatDrawsEachCharacter)
{
    // The third case starts in the Devanagari font and returns to the head for the Greek letter.
    // In the last one the annotation "cdef" adds nothing; only its base text "ab" is measured.
    struct Case {
        std::string text;
        int expected;
    } cases[] = {
        {"Hello", advance(s_latin, 'H') + advance(s_latin, 'e') + 2 * advance(s_latin, 'l')
                      + advance(s_latin, 'o')},
        {"a\xE6\xBC\xA2" "b", advance(s_latin, 'a') + advance(s_cjk, 0x6F22) + advance(s_latin, 'b')},
        {"\xE0\xA4\x95\xCE\xB1", advance(s_devanagari, 0x915) + advance(s_latin, 0x3B1)},
        {"\xEF\xBF\xB9" "ab\xEF\xBF\xBA" "cdef\xEF\xBF\xBB", advance(s_latin, 'a') + advance(s_latin, 'b')},
    };
    for (const Case& c : cases) {
        HPDF_TextWidth tw = width(s_latin, c.text);
        EXPECT_EQ(int(tw.width), c.expected) << c.text;
    }
    HPDF_TextWidth tw = width(s_liberation, "ab");
    EXPECT_EQ(int(tw.width), advance(s_liberation, 'a') + advance(s_liberation, 'b'));
    EXPECT_EQ(tw.numchars, 2u);
}

TEST_F(ChainTest, SpacesCountOnlyInSingleByteFonts)
{
    // The trailing space ends the second word and opens no third. Each of the four characters is
    // 600 units wide in Courier, which makes 2400.
    HPDF_TextWidth courier = width(s_courier, "a b ");
    EXPECT_EQ(courier.numchars, 4u);
    EXPECT_EQ(courier.numspace, 2u);
    EXPECT_EQ(courier.numwords, 2u);  // ends in a space
    EXPECT_EQ(courier.width, 2400u);
    // Identity fonts take no word spacing, so their spaces are characters.
    HPDF_TextWidth identity = width(s_latin, "a b");
    EXPECT_EQ(identity.numspace, 0u);
    EXPECT_EQ(identity.numwords, 1u);
    // The tab is filtered out, leaving no characters, yet the count of words is still 1.
    HPDF_TextWidth empty = width(s_latin, "\t");
    EXPECT_EQ(empty.numwords, 1u);
    EXPECT_EQ(empty.numchars, 0u);
}

TEST_F(ChainTest, PageWidthAddsSpacing)
{
    HPDF_Page page = newPage();
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_courier, 10), HPDF_OK);
    HPDFX_Page_SetCharSpace(page, 1);
    HPDFX_Page_SetWordSpace(page, 2);
    // Three characters at 1 each, one space at 2, and 1800 units at size 10, which is 18, make 23.
    // The last character takes its spacing too.
    EXPECT_FLOAT_EQ(HPDFX_Page_TextWidth(page, "a b"), 3 * 1 + 1 * 2 + 1800 * 10 / 1000.0f);
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_latin, 10), HPDF_OK);
    const int units = advance(s_latin, 'a') + advance(s_cjk, 0x6F22) + advance(s_latin, 'b');
    // Character spacing is counted by character, so the five bytes of this text add 3 and not 5.
    EXPECT_FLOAT_EQ(HPDFX_Page_TextWidth(page, "a\xE6\xBC\xA2" "b"), 3 * 1 + units * 10 / 1000.0f);
}

TEST_F(ChainTest, PageWidthFailures)
{
    HPDF_Page page = newPage();
    // 0 is the failure value here, so the logged error is what shows why. The reset below is
    // needed before the page can be given a font.
    EXPECT_EQ(HPDFX_Page_TextWidth(page, "a"), 0);
    EXPECT_EQ(s_errors.last, HPDF_PAGE_FONT_NOT_FOUND);
    HPDF_ResetError(s_doc);
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_latin, 10), HPDF_OK);
    std::string huge(65536, 'a');
    // Text that is too long is refused as a whole, with 0 as its width, and not measured in part.
    EXPECT_EQ(HPDFX_Page_TextWidth(page, huge.c_str()), 0);
    EXPECT_EQ(s_errors.last, HPDF_STRING_OUT_OF_RANGE);
}

TEST_F(ChainTest, FontQueriesAnswerThroughTheChain)
{
    EXPECT_EQ(HPDFX_Font_GetUcs4Width(s_latin, 0x6F22), advance(s_cjk, 0x6F22));
    EXPECT_EQ(HPDFX_Font_GetUcs4Width(s_latin, 0x16A0), 0);
    EXPECT_EQ(HPDFX_Font_GetUnicodeWidth(s_latin, 0x915), advance(s_devanagari, 0x915));
    HPDF_UINT n = 0;
    HPDFX_UCS4 cp = 0;
    // Only the first character is measured: n receives the 3 bytes it takes up, and the "x" behind
    // it is left alone.
    EXPECT_EQ(HPDFX_Font_GetCharWidth(s_latin, reinterpret_cast<const HPDF_BYTE*>("\xE6\xBC\xA2x"),
                                      &n, &cp),
              advance(s_cjk, 0x6F22));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(cp, 0x6F22u);
    EXPECT_STREQ(HPDFX_Font_GetEncodingName(s_latin), "Modern-UTF8-H");
    EXPECT_GT(HPDFX_Font_GetAscent(s_latin), 0);
    EXPECT_LT(HPDFX_Font_GetDescent(s_latin), 0);
    // Index 2 is the second byte of the accented letter. Index 5 in the next check lies beyond a
    // one-byte text and gives the unknown type, while a null font puts an error code in place of a
    // type.
    EXPECT_EQ(HPDFX_Font_GetByteType(s_latin, reinterpret_cast<const HPDF_BYTE*>("a\xC3\xA9"), 2),
              HPDFX_BYTE_TRAIL);
    EXPECT_EQ(HPDFX_Font_GetByteType(s_latin, reinterpret_cast<const HPDF_BYTE*>("a"), 5),
              HPDFX_BYTE_UNKNOWN);
    EXPECT_EQ(HPDFX_Font_GetByteType(nullptr, nullptr, 0), HPDF_INVALID_FONT);
}

} // namespace

namespace {

// Fonts of a script each, none of which has ideographs.
std::vector<std::string> notoScriptFonts()
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/fonts/truetype/noto"))
        if (entry.path().filename().string().rfind("NotoSans", 0) == 0
            && entry.path().filename().string().find("-Regular.ttf") != std::string::npos)
            paths.push_back(entry.path().string());
    // The order of a directory listing is unspecified; sorting makes each run on the same machine
    // pick the same fonts.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Builds a chain of exactly sixteen fonts with the ideographs last, then puts one more in front,
// which pushes them out of reach.
TEST(ChainLength, OnlyTheFirstSixteenFontsOfAChainDraw)
{
    if (access(kCjkFont, R_OK) != 0 || access("/usr/share/fonts/truetype/noto", R_OK) != 0)
        GTEST_SKIP() << "test fonts are not installed";
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    ASSERT_EQ(HPDFX_UseUTFEncodings(doc), HPDF_OK);
    std::vector<HPDF_Font> fonts;
    for (const std::string& path : notoScriptFonts()) {
        const char* name = HPDF_LoadTTFontFromFile(doc, path.c_str(), HPDF_FALSE);
        HPDF_Font font = name ? HPDF_GetFont(doc, name, "Modern-UTF8-H") : nullptr;
        // A file that fails to load leaves an error in the document, which has to go before the
        // next one is tried.
        HPDF_ResetError(doc);
        // A font with no relief can only answer with itself or null, so null here means that it
        // has no ideographs and cannot draw the test character early.
        if (font && !HPDFX_Font_GetReliefFont(font, 0x6F22, nullptr))
            fonts.push_back(font);
        if (fonts.size() == 16)
            break;
    }
    if (fonts.size() < 16) {
        HPDF_Free(doc);
        GTEST_SKIP() << "fewer than 16 script fonts";
    }
    const char* name = HPDF_LoadTTFontFromFile(doc, kCjkFont, HPDF_FALSE);
    HPDF_Font cjk = HPDF_GetFont(doc, name, "Modern-UTF8-H");
    // fonts[0] .. fonts[14], then the ideographs: sixteen fonts.
    ASSERT_EQ(HPDFX_Font_SetReliefFont(fonts[14], cjk), HPDF_OK);
    for (int i = 13; i >= 0; --i)
        ASSERT_EQ(HPDFX_Font_SetReliefFont(fonts[i], fonts[i + 1]), HPDF_OK);
    HPDF_BYTE position = 0;
    EXPECT_EQ(HPDFX_Font_GetReliefFont(fonts[0], 0x6F22, &position), cjk);
    // Positions count from 0, so 15 is the sixteenth and last font that may draw.
    EXPECT_EQ(position, 15);
    // One more in front: the ideographs are seventeenth and never drawn.
    ASSERT_EQ(HPDFX_Font_SetReliefFont(fonts[15], fonts[0]), HPDF_OK);
    position = 99;
    EXPECT_EQ(HPDFX_Font_GetReliefFont(fonts[15], 0x6F22, &position), nullptr);
    EXPECT_EQ(position, 0);
    // A length of 0 takes the text up to its terminator: all four bytes reach the cache. The
    // ideograph stays in the text although no font within reach has it, and is marked with the
    // head's position, 0.
    ASSERT_EQ(HPDFX_Font_ConvertText(fonts[15], 0, "a\xE6\xBC\xA2", 0), HPDF_OK);
    const HPDF_BYTE* attrs = nullptr;
    ASSERT_EQ(HPDFX_Font_GetTextCache(fonts[15], nullptr, &attrs), 4u);
    EXPECT_EQ(attrs[1], 0);
    HPDF_Free(doc);
}

} // namespace

namespace {

class MalformedTextTest : public TextEngineTest {};

// Random bytes, biased towards UTF-8 lead and continuation bytes.
std::string noise(std::mt19937& random, size_t length)
{
    // C3 A9 and E2 82 AC are whole characters, F0 9F 98 is one cut short, ED A0 begins an encoded
    // surrogate, and C0 and FF never occur in UTF-8. Random picks thus give valid, broken and
    // truncated sequences side by side.
    static const unsigned char pieces[] = {'a', ' ', 0x80, 0xBF, 0xC3, 0xA9, 0xE2, 0x82, 0xAC,
                                           0xF0, 0x9F, 0x98, 0xED, 0xA0, 0xFF, 0xC0, 0xE6, 0xBC};
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += char(pieces[random() % sizeof pieces]);
    return text;
}

TEST_F(MalformedTextTest, RandomBytesConvertToWellFormedTextOnly)
{
    // A fixed seed makes a failing round come back in the next run.
    std::mt19937 random(4);
    HPDF_Encoder utf8 = HPDF_GetEncoder(s_doc, "Modern-UTF8-H");
    HPDF_Page page = newPage();
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_latin, 10), HPDF_OK);
    for (int round = 0; round < 200; ++round) {
        const std::string text = noise(random, 1 + random() % 40);
        ASSERT_EQ(HPDFX_Font_ConvertText(s_latin, 0, text.c_str(), HPDF_UINT(text.size())), HPDF_OK);
        const std::string cache = cacheText(s_latin);
        for (size_t at = 0; at < cache.size();) {
            // Each step must match one whole character of the encoding; 0 means that a malformed
            // byte got through the filter, and would also keep this loop from ending.
            HPDF_UINT n = HPDFX_Encoder_CodeSpaceMatch(
                utf8, reinterpret_cast<const HPDF_BYTE*>(cache.data()) + at, HPDF_UINT(cache.size() - at));
            ASSERT_GT(n, 0u) << testing::PrintToString(text);
            at += n;
        }
        HPDFX_LineRecord lines[8];
        // The results of measuring and of TextRect are not checked, as random text may or may not
        // fit; what counts is that no error is raised.
        HPDFX_Page_MeasureTextLines(page, text.c_str(), 30, HPDFX_MEASURE_WORDWRAP, lines, 8);
        ASSERT_EQ(HPDFX_Page_TextOut(page, 50, 500, text.c_str()), HPDF_OK);
        HPDFX_Page_TextRect(page, 50, 400, 90, 300, text.c_str(), HPDFX_ALIGN_JUSTIFY, nullptr);
        HPDF_ResetError(s_doc);
    }
    // The reset in the loop clears the document's state but not this log, so an error from any
    // round still shows here.
    EXPECT_EQ(s_errors.count, 0);
}

} // namespace
