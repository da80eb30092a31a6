// Text never leaves its column, and nothing of a document is dropped.
#include <gtest/gtest.h>

#include <QStringList>
#include <cstdlib>

#include "DocTemplate.h"
#include "LayoutHarness.h"

namespace {

// One column layout to try; the gap is the space in points between neighbouring columns.
struct ColumnSetUp {
    const char* name;
    int columns;
    float gap;
};

void PrintTo(const ColumnSetUp& a_case, std::ostream* a_out) { *a_out << a_case.name; }

// The words of the text area (below the template's items at the head of the
// page, above the closing line at its foot), each checked to lie inside one
// of the columns of a text area 60 points in from both sides of the page.
std::vector<PdfProbe::Word> expectInsideTheColumns(const PdfProbe& a_probe, int a_columns, float a_gap)
{
    // The real page is 595 wide: the right margin of 60 points is kept.
    const double right = 595 - (595.276 - 535.276);
    const double width = ((right - 60) - (a_columns - 1) * a_gap) / a_columns;
    std::vector<PdfProbe::Word> checked;
    for (const PdfProbe::Word& word : a_probe.words()) {
        if (word.box.top() > 790 || word.box.bottom() < 100)
            continue;
        const int column = std::max(0, int((word.box.left() + 0.5 - 60) / (width + a_gap)));
        const double left = 60 + column * (width + a_gap);
        EXPECT_GE(word.box.left(), left - 0.5) << word.text.toStdString() << " on page " << word.page;
        EXPECT_LE(word.box.right(), left + width + 0.5) << word.text.toStdString() << " on page " << word.page;
        checked.push_back(word);
    }
    return checked;
}

class ColumnBounds : public ::testing::TestWithParam<ColumnSetUp> {};

TEST_P(ColumnBounds, EveryWordStaysInsideItsColumn)
{
    const ColumnSetUp& c = GetParam();
    const LayoutRun run = layOut(layoutFixture("columns.xhtml"), QString("bounds-") + c.name,
                                 [&](DocTemplate& a_template) { a_template.SetColumns(c.columns, c.gap); });
    ASSERT_EQ(run.saveStatus, 0);
    EXPECT_EQ(run.qpdfProblems, "");
    EXPECT_GT(expectInsideTheColumns(PdfProbe(run.pdfPath), c.columns, c.gap).size(), 300u);
}

INSTANTIATE_TEST_SUITE_P(Layout, ColumnBounds,
                         ::testing::Values(ColumnSetUp{"OneColumn", 1, 20}, ColumnSetUp{"TwoColumns", 2, 20},
                                           ColumnSetUp{"ThreeColumns", 3, 12}),
                         [](const ::testing::TestParamInfo<ColumnSetUp>& a_info) { return a_info.param.name; });

// Twelve levels in the bundled two-column template, running on into its
// second column and the next page: the deep levels stop indenting while
// their text still has room for whole words.
TEST(DeepLists, EveryWordStaysWholeInsideItsColumn)
{
    const std::string words = " with some words that wrap over several lines of its narrow column";
    std::string xhtml, text;
    for (int level = 1; level <= 12; ++level) {
        const std::string item = "nested level " + std::to_string(level) + words;
        xhtml += "<ul>\n<li>" + item;
        text += " " + item;
    }
    for (int level = 12; level >= 1; --level) {
        const std::string item = "back at level " + std::to_string(level) + words;
        xhtml += "</li>\n<li>" + item + "</li>\n</ul>";
        text += " " + item;
    }
    const LayoutRun run = layOut(xhtml, "deep-list-two-columns", [](DocTemplate& a_template) {
        EXPECT_TRUE(a_template.ReadTemplateFile(TEST_RESOURCES_DIR "/Templates/Letterhead.template"));
    });
    ASSERT_EQ(run.saveStatus, 0);
    const PdfProbe probe(run.pdfPath);
    ASSERT_GE(probe.pageCount(), 2);
    // Poppler gives a page's words in an order of its own: compare them sorted.
    QStringList drawn;
    for (const PdfProbe::Word& word : expectInsideTheColumns(probe, 2, 24))
        drawn << word.text;
    QStringList expected = QString::fromStdString(text).split(' ', Qt::SkipEmptyParts);
    drawn.sort();
    expected.sort();
    EXPECT_EQ(drawn, expected);
}

TEST(Everything, EveryElementAndMarkerLaysOutWithoutLoss)
{
    // Set before the layout runs, and it stays set for later tests in the same process.
    setenv("TARNIVELLE_RESOURCES", TEST_DATA_DIR "/layout", 1);
    const LayoutRun run = layOut(layoutFixture("everything.xhtml"), "everything");
    // The fixture asks for the page count, which forces the second pass.
    EXPECT_EQ(run.passes, 2);
    ASSERT_EQ(run.saveStatus, 0);
    EXPECT_EQ(run.qpdfProblems, "");
    PdfProbe probe(run.pdfPath);
    // Pages are joined with a line end so that the last word of one page and the first of the next
    // stay apart.
    QString text;
    for (int page = 0; page < probe.pageCount(); ++page)
        text += probe.pageText(page) + "\n";
    for (const char* expected : {"Heading six", "emphasis", "strong", "code span", "Alternative words", "open task",
                                 "second numbered", "Quoted words", "Nested quotation", "return 0;", "Centre", "five",
                                 "another", "Unknown wrappers keep", "their words", "The footnote text"})
        EXPECT_TRUE(text.contains(expected)) << expected;
    // Markers must have been replaced or acted on, so none of their source text may show up.
    for (const char* marker : {"[PAGENUM]", "[PAGECOUNT]", "[DATE]", "[TIME]", "<center>", "<<"})
        EXPECT_FALSE(text.contains(marker)) << marker;
    // Ties the printed count to the real one: a file of three pages must contain "of 3,".
    EXPECT_TRUE(text.contains(QString("of %1,").arg(probe.pageCount()))) << text.toStdString();
    EXPECT_EQ(probe.widgets().size(), 2u);
    EXPECT_GE(probe.links().size(), 3u);
}

} // namespace
