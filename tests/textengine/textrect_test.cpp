// Text boxes: each alignment read back from the saved document by word
// positions, overflow, and boxes too low for a line.
#include "text_fixture.h"

#include <hpdf_doc.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

using namespace textfixture;

namespace {

// Holds one word element of the pdftotext -bbox output. Its coordinates are counted from the top
// of the page downwards, so a larger yMax means lower on the page, the opposite of the PDF
// coordinates passed to the text box.
struct Word {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

// Single spaces and no line breaks, so the words read back, each followed by one space, rebuild
// the text exactly.
const char kText[] = "one two three four five six seven eight nine ten eleven twelve";
// PDF user space with y growing upwards: the box is 100 units wide and 200 high.
const float kLeft = 100, kRight = 200, kTop = 700, kBottom = 500;

class TextRectTest : public TextEngineTest {
protected:
    // Draws into a fresh page on each call, in 10 point type, and hands back the status of
    // HPDFX_Page_TextRect unjudged so that tests can expect failures too. The page count taken
    // right after newPage() serves as the 1-based page number that lines() gives to pdftotext.
    HPDF_STATUS box(HPDF_UINT align, const char* text = kText, float bottom = kBottom,
                    HPDF_UINT* placed = nullptr)
    {
        HPDF_Page page = newPage();
        EXPECT_EQ(HPDFX_Page_SetFontAndSize(page, s_liberation, 10), HPDF_OK);
        m_pageNumber = static_cast<int>(s_doc->page_list->count);
        return HPDFX_Page_TextRect(page, kLeft, kTop, kRight, bottom, text, align, placed);
    }

    // Words of the page, grouped by line from top to bottom.
    std::vector<std::vector<Word>> lines()
    {
        // The text object must be closed before the document is saved. As m_page is null
        // afterwards, a test that inspects content(m_page) has to do so instead of calling
        // lines(), or before it.
        HPDFX_Page_EndText(m_page);
        m_page = nullptr;
        char path[] = "/tmp/textrect-XXXXXX.pdf";
        // The 4 is the length of the ".pdf" suffix, which mkstemps leaves alone while it fills in
        // the X characters. The descriptor is closed at once because saving goes by path.
        int fd = mkstemps(path, 4);
        close(fd);
        EXPECT_EQ(HPDF_SaveToFile(s_doc, path), HPDF_OK);
        const std::string page = std::to_string(m_pageNumber);
        // The document keeps the pages of earlier box() calls, so -f and -l both name the current
        // page; otherwise their words would be mixed in.
        std::string xml = runCommand("pdftotext -bbox -f " + page + " -l " + page + " " + path
                                     + " - 2>/dev/null");
        std::remove(path);
        // The rounded yMax is the line's key: 101.3 and 101.4 both fall under 101. The map sorts
        // its keys ascending, which is top to bottom here, while words within a line keep the
        // order of pdftotext.
        std::map<long, std::vector<Word>> byLine;
        std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        for (std::sregex_iterator it(xml.begin(), xml.end(), word), end; it != end; ++it) {
            Word w{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]),
                   (*it)[5]};
            byLine[std::lround(w.yMax)].push_back(w);
        }
        std::vector<std::vector<Word>> out;
        for (auto& entry : byLine)
            out.push_back(entry.second);
        return out;
    }

    int m_pageNumber = 0;
};

TEST_F(TextRectTest, EachHorizontalAlignment)
{
    struct Case {
        const char* name;
        HPDF_UINT align;
    } cases[] = {{"left", HPDFX_ALIGN_LEFT},       {"right", HPDFX_ALIGN_RIGHT},
                 {"center", HPDFX_ALIGN_CENTER},   {"justify", HPDFX_ALIGN_JUSTIFY},
                 {"justify all", HPDFX_ALIGN_JUSTIFY_ALL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HPDF_UINT placed = 0;
        ASSERT_EQ(box(c.align, kText, kBottom, &placed), HPDF_OK);
        // The count is in bytes and leaves out the terminating NUL, hence sizeof minus one.
        EXPECT_EQ(placed, sizeof kText - 1);
        auto found = lines();
        // Several lines are needed, since the justified cases treat the last line differently from
        // those before it.
        ASSERT_GE(found.size(), 3u);
        std::string all;
        for (size_t i = 0; i < found.size(); ++i) {
            const double first = found[i].front().xMin, last = found[i].back().xMax;
            const bool lastLine = i + 1 == found.size();
            for (const Word& w : found[i])
                all += w.text + " ";
            switch (c.align) {
            case HPDFX_ALIGN_LEFT: EXPECT_NEAR(first, kLeft, 0.05); break;
            case HPDFX_ALIGN_RIGHT: EXPECT_NEAR(last, kRight, 0.05); break;
            case HPDFX_ALIGN_CENTER: EXPECT_NEAR((first + last) / 2, (kLeft + kRight) / 2, 0.05); break;
            default:
                EXPECT_NEAR(first, kLeft, 0.05);
                // Plain justification leaves the last line at its natural width, more than 5 units
                // short of the right edge; "justify all" stretches that one as well.
                if (lastLine && c.align == HPDFX_ALIGN_JUSTIFY)
                    EXPECT_LT(last, kRight - 5);
                else  // the last glyph's character spacing may follow it
                    EXPECT_NEAR(last, kRight, 2.0);
            }
        }
        EXPECT_EQ(all, std::string(kText) + " ");
    }
}

// With a line of height h in the 200 unit box, the bottom position lies 200 - h below the top one
// and the middle position half of that, so both steps must be equal.
TEST_F(TextRectTest, VerticalAlignmentMovesTheLines)
{
    double yMax[3];
    const HPDF_UINT aligns[3] = {HPDFX_VALIGN_TOP, HPDFX_VALIGN_MIDDLE, HPDFX_VALIGN_BOTTOM};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(box(aligns[i], "one"), HPDF_OK);
        auto found = lines();
        ASSERT_EQ(found.size(), 1u);
        yMax[i] = found[0][0].yMax;
    }
    EXPECT_NEAR(yMax[1] - yMax[0], yMax[2] - yMax[1], 0.05);
    EXPECT_GT(yMax[2] - yMax[0], 150);
}

TEST_F(TextRectTest, EmptyLinesKeepTheirPlace)
{
    double yMax[2];
    const char* texts[2] = {"abc", "\n\nabc"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(box(HPDFX_ALIGN_RIGHT, texts[i]), HPDF_OK);
        auto found = lines();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NEAR(found[0][0].xMax, kRight, 0.05);
        yMax[i] = found[0][0].yMax;
    }
    const HPDF_Box bbox = HPDFX_Font_GetBBox(s_liberation);
    // Font box values are in thousandths of the type size, so at 10 points a height is multiplied
    // by 10/1000. A box height of 1100 would give 11 units a line and 22 for the two empty lines.
    EXPECT_NEAR(yMax[1] - yMax[0], 2 * (bbox.top - bbox.bottom) / 100, 0.05);
}

TEST_F(TextRectTest, OverflowPlacesWhatFitsAndRestoresTheState)
{
    HPDF_UINT placed = 0;
    // The box is only 30 units high, too low for the whole text. The call still draws the lines
    // that fit and reports the shortage through its status.
    EXPECT_EQ(box(HPDFX_ALIGN_JUSTIFY, kText, kTop - 30, &placed), HPDF_PAGE_INSUFFICIENT_SPACE);
    EXPECT_GT(placed, 0u);
    EXPECT_LT(placed, sizeof kText - 1);
    // The placed count includes the space at the break, so kText + placed is the start of the next
    // word and a caller can go on from there in another box.
    EXPECT_EQ(kText[placed - 1], ' ');
    const std::string written = content(m_page);
    // The content must end by setting the leading back to 0, so that the box's own line distance
    // does not leak into later text.
    EXPECT_EQ(written.substr(written.size() - 5), "0 TL\n");
    EXPECT_EQ(s_errors.count, 0);
}

TEST_F(TextRectTest, BoxLowerThanALinePlacesNothing)
{
    // Starting from 99 shows that the call itself writes the zero.
    HPDF_UINT placed = 99;
    ASSERT_EQ(box(HPDFX_ALIGN_LEFT, kText, kTop - 5, &placed), HPDF_PAGE_INSUFFICIENT_SPACE);
    EXPECT_EQ(placed, 0u);
    EXPECT_EQ(content(m_page).find("Tj"), std::string::npos);
}

TEST_F(TextRectTest, WordWiderThanTheBoxIsBrokenNotLost)
{
    // The u-umlaut takes two bytes in UTF-8. The pieces are joined without separators below, so a
    // break that lost a byte or split this character would show in the comparison.
    const char word[] = "Pneumono\xC3\xBCltramicroscopicsilicovolcanoconiosis";
    HPDF_UINT placed = 0;
    HPDF_Page page = newPage();
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_liberation, 10), HPDF_OK);
    m_pageNumber = static_cast<int>(s_doc->page_list->count);
    ASSERT_EQ(HPDFX_Page_TextRect(page, kLeft, kTop, kLeft + 60, kBottom, word, HPDFX_ALIGN_LEFT, &placed),
              HPDF_OK);
    EXPECT_EQ(placed, sizeof word - 1);
    std::string all;
    auto found = lines();
    EXPECT_GT(found.size(), 2u);
    for (auto& line : found)
        for (const Word& w : line)
            all += w.text;
    EXPECT_EQ(all, word);
}

TEST_F(TextRectTest, NextLineOperators)
{
    HPDF_Page page = newPage();
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, s_liberation, 10), HPDF_OK);
    HPDFX_Page_SetTextLeading(page, 12);
    // Taken after the font and leading are set, so that only the operators of the three calls are
    // compared.
    const size_t mark = content(page).size();
    ASSERT_EQ(HPDFX_Page_ShowTextNextLine(page, "a"), HPDF_OK);
    ASSERT_EQ(HPDFX_Page_ShowTextNextLineEx(page, 1, 2, "b"), HPDF_OK);
    ASSERT_EQ(HPDFX_Page_ShowTextNextLine(page, ""), HPDF_OK);
    // The ' operator moves to the next line and shows the text; the \" operator also takes word
    // spacing 1 and character spacing 2 first. Empty text shows nothing but still moves down, with
    // T*.
    EXPECT_EQ(content(page).substr(mark), "<0061> '\n1 2 <0062> \"\nT*\n");
    EXPECT_EQ(HPDFX_Page_ShowTextNextLineEx(page, 301, 0, "c"), HPDF_PAGE_OUT_OF_RANGE);
}

} // namespace
