// Text never leaves its column, and nothing of a document is dropped.
#include <gtest/gtest.h>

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

class ColumnBounds : public ::testing::TestWithParam<ColumnSetUp> {};

TEST_P(ColumnBounds, EveryWordStaysInsideItsColumn)
{
    const ColumnSetUp& c = GetParam();
    const LayoutRun run = layOut(layoutFixture("columns.xhtml"), QString("bounds-") + c.name,
                                 [&](DocTemplate& a_template) { a_template.SetColumns(c.columns, c.gap); });
    ASSERT_EQ(run.saveStatus, 0);
    EXPECT_EQ(run.qpdfProblems, "");
    PdfProbe probe(run.pdfPath);
    // The real page is 595 wide: the right margin of 60 points is kept.
    const double right = 595 - (595.276 - 535.276);
    // The gaps are taken off before dividing: one column is 475 wide, two are (475 - 20) / 2 =
    // 227.5 each, and three are (475 - 24) / 3, about 150.3.
    const double width = ((right - 60) - (c.columns - 1) * c.gap) / c.columns;
    int checked = 0;
    for (const PdfProbe::Word& word : probe.words()) {
        if (word.box.top() > 790) // the closing line at the foot of the page
            continue;
        // Finds the column from the word's left edge. The half point keeps a word that starts a
        // hair early in its own column: with two columns the second begins at 307.5, and a word at
        // 307.4 gives 247.9 / 247.5, so column 1 and not 0.
        const int column = std::max(0, int((word.box.left() + 0.5 - 60) / (width + c.gap)));
        const double left = 60 + column * (width + c.gap);
        EXPECT_GE(word.box.left(), left - 0.5) << word.text.toStdString() << " on page " << word.page;
        EXPECT_LE(word.box.right(), left + width + 0.5) << word.text.toStdString() << " on page " << word.page;
        ++checked;
    }
    // Without a minimum the test would pass on a page with no words at all.
    EXPECT_GT(checked, 300);
}

INSTANTIATE_TEST_SUITE_P(Layout, ColumnBounds,
                         ::testing::Values(ColumnSetUp{"OneColumn", 1, 20}, ColumnSetUp{"TwoColumns", 2, 20},
                                           ColumnSetUp{"ThreeColumns", 3, 12}),
                         [](const ::testing::TestParamInfo<ColumnSetUp>& a_info) { return a_info.param.name; });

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
