// Tables: cell positions, alignment, widening, stray cells, page breaks.
#include <gtest/gtest.h>

#include "LayoutHarness.h"

namespace {

const char kTable[] = "<table><thead><tr><th>Name</th><th style=\"text-align: right\">Value</th></tr></thead>"
                      "<tbody><tr><td>alpha</td><td style=\"text-align: right\">1</td></tr>"
                      "<tr><td style=\"text-align: center\">b</td><td>22</td></tr></tbody></table><p>After</p>";

TEST(Tables, CellsSitInTheirRowsAndColumns)
{
    const LayoutRun run = layOut(kTable, "table");
    ASSERT_EQ(run.saveStatus, 0);
    EXPECT_EQ(run.qpdfProblems, "");
    PdfProbe probe(run.pdfPath);
    const auto name = probe.find("Name"), value = probe.find("Value"), alpha = probe.find("alpha"),
               one = probe.find("1"), b = probe.find("b"), after = probe.find("After");
    ASSERT_TRUE(name && value && alpha && one && b && after);
    // The line before the table, then rows of 20 points.
    EXPECT_NEAR(name->box.left(), 60 + 7.5, 0.5);
    EXPECT_TRUE(baselineNear(*name, 138, 12));
    EXPECT_NEAR(alpha->box.left(), 60 + 7.5, 0.5);
    EXPECT_TRUE(baselineNear(*alpha, 158, 12));
    EXPECT_TRUE(baselineNear(*b, 178, 12));
    // Right-aligned cells end 7.5 points inside their column.
    EXPECT_NEAR(one->box.right(), value->box.right(), 0.5);
    // Centred in the first column, which ends 7.5 points before "22" begins.
    const auto twentyTwo = probe.find("22");
    ASSERT_TRUE(twentyTwo);
    const double firstColumn = twentyTwo->box.left() - 7.5 - 60;
    EXPECT_NEAR(b->box.center().x(), 60 + firstColumn / 2, 0.5);
    // The pen stays below the last row: the paragraph's line end follows.
    EXPECT_TRUE(baselineNear(*after, 138 + 3 * 20 + 18, 12));
}

TEST(Tables, ExpandMarkersWidenTheColumnToTheRightEdge)
{
    const LayoutRun run = layOut("<table><tr><td>&lt;&lt; wide &gt;&gt;</td><td style=\"text-align: right\">end</td>"
                                 "</tr></table>",
                                 "table-expand");
    PdfProbe probe(run.pdfPath);
    const auto wide = probe.find("wide"), end = probe.find("end");
    ASSERT_TRUE(wide && end);
    EXPECT_FALSE(probe.pageText(0).contains("<<"));
    EXPECT_NEAR(end->box.right(), 535.276 - 7.5, 1);
}

TEST(Tables, CellsAndTextBeforeTheFirstRowAreKept)
{
    const LayoutRun run = layOut("<table><td>early</td>loose<tr><td>late</td></tr></table>", "table-stray");
    ASSERT_EQ(run.saveStatus, 0);
    EXPECT_EQ(run.qpdfProblems, "");
    const QString text = PdfProbe(run.pdfPath).pageText(0);
    EXPECT_TRUE(text.contains("early"));
    EXPECT_TRUE(text.contains("loose"));
    EXPECT_TRUE(text.contains("late"));
}

TEST(Tables, ATableThatDoesNotFitStartsOnTheNextPage)
{
    std::string xhtml;
    for (int i = 0; i < 17; ++i)
        xhtml += "<p>filler</p>";
    xhtml += kTable;
    PdfProbe probe(layOut(xhtml, "table-break").pdfPath);
    ASSERT_EQ(probe.pageCount(), 2);
    const auto name = probe.find("Name");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->page, 1);
    EXPECT_TRUE(baselineNear(*name, 120, 12));
}

} // namespace
