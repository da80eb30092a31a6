// Page and column breaks, the closing line end and the page markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QImage>
#include <QRegularExpression>
#include <memory>
#include <poppler-qt5.h>

#include "DocTemplate.h"
#include "LayoutHarness.h"

namespace {

// Builds numbered one-line paragraphs, Line1 up to the count. The optional texts replace the first
// and the last line; with a count of 1 and both given, the last one wins because it is applied
// second.
std::string paragraphs(int a_count, const std::string& a_first = "", const std::string& a_last = "")
{
    std::string xhtml;
    for (int i = 1; i <= a_count; ++i) {
        std::string text = "Line" + std::to_string(i);
        if (i == 1 && !a_first.empty())
            text = a_first;
        if (i == a_count && !a_last.empty())
            text = a_last;
        xhtml += "<p>" + text + "</p>\n";
    }
    return xhtml;
}

// Builds one paragraph with forced line breaks, so each row takes 18 points and not the 36 of a
// paragraph. Row1 is there whatever the count.
std::string brokenLines(int a_count)
{
    std::string xhtml = "<p>Row1";
    for (int i = 2; i <= a_count; ++i)
        xhtml += "<br />Row" + std::to_string(i);
    return xhtml + "</p>";
}

// Each one-line paragraph takes 36 points; the text area's foot lies at 781
// on a page 841 points high, so 18 fit on the first page.
TEST(Pages, OneLineParagraphsFillThePageBeforeBreaking)
{
    const LayoutRun fits = layOut(paragraphs(18), "eighteen-paragraphs");
    EXPECT_EQ(PdfProbe(fits.pdfPath).pageCount(), 1);

    // The nineteenth baseline would be 138 + 18 * 36 = 786, below the foot at 781, so that
    // paragraph has to move.
    const LayoutRun run = layOut(paragraphs(19), "nineteen-paragraphs");
    ASSERT_EQ(run.saveStatus, 0);
    EXPECT_EQ(run.qpdfProblems, "");
    PdfProbe probe(run.pdfPath);
    ASSERT_EQ(probe.pageCount(), 2);
    const auto last = probe.find("Line18"), moved = probe.find("Line19");
    ASSERT_TRUE(last && moved);
    EXPECT_EQ(last->page, 0);
    // The eighteenth baseline is at 138 + 612 = 750.
    EXPECT_TRUE(baselineNear(*last, 138 + 17 * 36, 12));
    // After a break the first baseline lies on the top edge of the text area.
    EXPECT_EQ(moved->page, 1);
    EXPECT_NEAR(moved->box.left(), 60, 0.5);
    // Expected at 120 and not at 138, where the first line of a document lies.
    EXPECT_TRUE(baselineNear(*moved, 120, 12));
}

struct ClosingCase {
    const char* name;
    std::string xhtml;
    // The exact number of pages expected, so a blank page at the end makes the case fail.
    int pages;
};

void PrintTo(const ClosingCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

class ClosingLineEnd : public ::testing::TestWithParam<ClosingCase> {};

// The last line sits on the foot of the area; the line end after it crosses
// the bottom but must not leave a blank page behind.
TEST_P(ClosingLineEnd, LeavesNoBlankPage)
{
    const LayoutRun run = layOut(GetParam().xhtml, QString("closing-") + GetParam().name);
    ASSERT_EQ(run.saveStatus, 0);
    EXPECT_EQ(run.qpdfProblems, "");
    PdfProbe probe(run.pdfPath);
    EXPECT_EQ(probe.pageCount(), GetParam().pages);
    // Every page, the last one too, carries its closing line.
    for (int page = 0; page < probe.pageCount(); ++page) {
        // Looks at each page separately, so a closing line missing from just one page is noticed
        // and its number printed.
        const std::vector<PdfProbe::Word> words = probe.words(page);
        EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                                [](const PdfProbe::Word& a_word) { return a_word.text.contains("Tarnivelle"); }))
            << page;
    }
}

// Row 36 has its baseline at 138 + 35 * 18 = 768 and still fits, while row 37 would be at 786 and
// needs a second page. With 34 rows the text ends at 732, and the list item after it takes the
// last line at 768. The two break markers at the end of a text have nothing to move, so they must
// not open a page.
INSTANTIATE_TEST_SUITE_P(Layout, ClosingLineEnd,
                         ::testing::Values(ClosingCase{"Paragraph", brokenLines(36), 1},
                                           ClosingCase{"ParagraphThenList", brokenLines(34) + "<ul><li>x</li></ul>", 1},
                                           ClosingCase{"OneLineMore", brokenLines(37), 2},
                                           ClosingCase{"Empty", "", 1},
                                           ClosingCase{"TrailingColumnBreak",
                                                       "<p>Some text</p><p>&lt;&lt;&lt;&lt;&lt;&gt;&gt;&gt;&gt;&gt;</p>", 1},
                                           ClosingCase{"ColumnBreakEndingAParagraph",
                                                       "<p>Some text --&lt;&lt;&gt;&gt;--</p>", 1}),
                         [](const ::testing::TestParamInfo<ClosingCase>& a_info) { return a_info.param.name; });

TEST(Pages, PageNumberAndCountTakeTwoPasses)
{
    // Nineteen paragraphs make two pages, so the first marker pair is drawn on page one and the
    // last, told apart by its parentheses, on page two.
    const LayoutRun run = layOut(paragraphs(19, "[PAGENUM]/[PAGECOUNT]", "([PAGENUM]/[PAGECOUNT])"), "page-count");
    EXPECT_EQ(run.passes, 2);
    ASSERT_EQ(run.saveStatus, 0);
    EXPECT_EQ(run.qpdfProblems, "");
    PdfProbe probe(run.pdfPath);
    ASSERT_EQ(probe.pageCount(), 2);
    EXPECT_TRUE(probe.pageText(0).contains("1/2")) << probe.pageText(0).toStdString();
    EXPECT_TRUE(probe.pageText(1).contains("(2/2)")) << probe.pageText(1).toStdString();
    // The first pass works with -1 as the count; finding it here would mean that text from that
    // pass reached the file.
    EXPECT_FALSE(probe.pageText(0).contains("-1"));
}

// The current page number is known while the text is being laid out, so no count is needed and one
// pass is enough.
TEST(Pages, PageNumberAloneTakesOnePass)
{
    const LayoutRun run = layOut("<p>Page [PAGENUM]</p>", "page-number");
    EXPECT_EQ(run.passes, 1);
    EXPECT_TRUE(PdfProbe(run.pdfPath).pageText(0).contains("Page 1"));
}

TEST(Pages, ColumnBreakMovesToTheNextColumnThenPage)
{
    // Both spellings of the break marker are used, escaped so that the XML parser hands them over
    // as text. The first goes from column one to column two; the second finds no further column
    // and goes to the next page.
    const LayoutRun run = layOut("<p>one &lt;&lt;&lt;&lt;&lt;&gt;&gt;&gt;&gt;&gt; two --&lt;&lt;&gt;&gt;-- three</p>", "column-break",
                                 [](DocTemplate& a_template) { a_template.SetColumns(2, 20); });
    ASSERT_EQ(run.saveStatus, 0);
    PdfProbe probe(run.pdfPath);
    const auto one = probe.find("one"), two = probe.find("two"), three = probe.find("three");
    ASSERT_TRUE(one && two && three);
    // The text area is 475.276 wide, so each column has 227.638 and the second starts at 307.638.
    const float columnLeft = 60 + (475.276f - 20) / 2 + 20;
    EXPECT_EQ(two->page, 0);
    // At the column's left edge plus one blank, on the top edge of the area.
    EXPECT_GT(two->box.left(), columnLeft);
    EXPECT_LT(two->box.left(), columnLeft + 5);
    EXPECT_TRUE(baselineNear(*two, 120, 12));
    EXPECT_EQ(three->page, 1);
    // The new page starts again in its first column.
    EXPECT_LT(three->box.left(), 60 + 5);
}

// The drawn values depend on the clock, so the test checks that the markers are gone and the plain
// words around them remain.
TEST(Pages, DateAndTimeMarkersDrawText)
{
    PdfProbe probe(layOut("<p>[DATE] at [TIME] or [TIMESTAMP]</p>", "dates").pdfPath);
    const QString text = probe.pageText(0);
    EXPECT_FALSE(text.contains("[DATE]"));
    EXPECT_FALSE(text.contains("[TIME]"));
    EXPECT_FALSE(text.contains("[TIMESTAMP]"));
    EXPECT_TRUE(text.contains(" at "));
}

// The grey of a point of the first page rendered at 72 dpi (one pixel a point).
int greyAt(const QString& a_path, const QPointF& a_point)
{
    // Loading gives null on failure, which the page line below passes on. The page is declared
    // after its document and so is destroyed before it.
    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(a_path));
    std::unique_ptr<Poppler::Page> page(document ? document->page(0) : nullptr);
    if (!page)
        return -1;
    return qGray(page->renderToImage(72, 72).pixel(a_point.toPoint()));
}

TEST(Pages, AWrappedCodeSpanShadesOnlyItsOwnPieces)
{
    // Ten words stand before the span and twelve inside it, enough for the span to run over the
    // end of a line.
    std::string plain, code;
    for (int i = 0; i < 10; ++i)
        plain += "aaaa ";
    for (int i = 0; i < 12; ++i)
        code += " cccc";
    const LayoutRun run = layOut("<p>" + plain + "<code>" + code + "</code> zzzz</p>", "code-span-wrapped");
    ASSERT_EQ(run.saveStatus, 0);
    PdfProbe probe(run.pdfPath);
    const auto before = probe.findAll("aaaa"), span = probe.findAll("cccc");
    // The exact counts make sure that front() and back() below are the true first and last words
    // of each group.
    ASSERT_EQ(before.size(), 10u);
    ASSERT_EQ(span.size(), 12u);
    ASSERT_LT(span.front().box.bottom(), span.back().box.top()) << "the span wraps";
    // Above the short letters: white before the span, shaded behind it.
    const auto above = [](const PdfProbe::Word& a_word) {
        // These letters have no ascenders, so a point just under the top of the box hits the
        // background and not the ink.
        return QPointF(a_word.box.center().x(), a_word.box.top() + 1);
    };
    // White is 255; anything above 250 counts as unshaded here, and the shaded checks use the same
    // limit from below.
    EXPECT_GT(greyAt(run.pdfPath, above(before.front())), 250) << "the first word";
    EXPECT_GT(greyAt(run.pdfPath, above(before.back())), 250) << "the word before the span";
    EXPECT_LT(greyAt(run.pdfPath, above(span.front())), 250);
    // The last word lies on a later line than the first, so this shows that the shading follows
    // the span over the wrap.
    EXPECT_LT(greyAt(run.pdfPath, above(span.back())), 250);
    const auto after = probe.find("zzzz");
    ASSERT_TRUE(after);
    EXPECT_GT(greyAt(run.pdfPath, above(*after)), 250) << "the word after the span";
}

TEST(Pages, CodeSpanAcrossAPageEndKeepsEachWordOnItsPage)
{
    std::string code;
    for (int i = 0; i < 40; ++i)
        code += " c" + std::to_string(i);
    // Thirty-four rows end at 732 and the new paragraph starts at 768, the last line of the page,
    // so the span begins there and continues on page two.
    const LayoutRun run = layOut(brokenLines(34) + "<p>x <code>" + code + "</code></p>", "code-span-page-end");
    ASSERT_EQ(run.saveStatus, 0);
    EXPECT_EQ(run.qpdfProblems, "");
    PdfProbe probe(run.pdfPath);
    ASSERT_EQ(probe.pageCount(), 2);
    const auto first = probe.findAll("c0"), last = probe.findAll("c39");
    // Exactly one hit for each end of the span also shows that neither word was drawn twice.
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(first[0].page, 0);
    EXPECT_EQ(last[0].page, 1);
    // Words laid out at the foot of the first page are not drawn on the second.
    const QRegularExpression codeWord("^c\\d+$");
    for (const PdfProbe::Word& word : probe.words(1)) {
        if (codeWord.match(word.text).hasMatch()) {
            // The continued lines start near 120 and are few, while a word carried over from the
            // foot of page one would appear near 768. The limit of 400 lies well between the two.
            EXPECT_LT(word.box.top(), 400) << word.text.toStdString();
        }
    }
}

TEST(Pages, PictureTallerThanTheAreaStaysOnAFreshPage)
{
    setenv("TARNIVELLE_RESOURCES", TEST_DATA_DIR "/layout", 1);
    // A text area of exactly the picture's height: nothing is gained by moving on.
    const LayoutRun run = layOut("<img src=\"pic.png\" alt=\"Pic\" /><p>After</p>", "picture-fresh-page",
                                 [](DocTemplate& a_template) {
                                     // The area is 170.89 - 120 = 50.89 points high, so the
                                     // picture fills it and leaves no room for the paragraph.
                                     a_template.SetPageBounds(Point{60, 120}, Point{535.276f, 170.89f});
                                 });
    PdfProbe probe(run.pdfPath);
    const auto after = probe.find("After");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->page, 1);
    // Moving the picture on would leave an empty first page and make three; two means picture
    // first, then text.
    EXPECT_EQ(probe.pageCount(), 2);
}

} // namespace
