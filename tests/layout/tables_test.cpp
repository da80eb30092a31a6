// Tables: cell positions, alignment, widening, stray cells, page breaks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#include "DocTemplate.h"
#include "LayoutHarness.h"

namespace {

const char kTable[] = "<table><thead><tr><th>Name</th><th style=\"text-align: right\">Value</th></tr></thead>"
                      "<tbody><tr><td>alpha</td><td style=\"text-align: right\">1</td></tr>"
                      "<tr><td style=\"text-align: center\">b</td><td>22</td></tr></tbody></table><p>After</p>";

// The rows stand at 138, 158 and 178. The paragraph after the table comes a line below the end of
// the third row, at 138 + 60 + 18 = 216.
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
    // Taking off the margin of "22" gives the right edge of the first column, and taking off 60
    // its width. This works because "22" has no alignment of its own and starts at the left of its
    // cell.
    const double firstColumn = twentyTwo->box.left() - 7.5 - 60;
    EXPECT_NEAR(b->box.center().x(), 60 + firstColumn / 2, 0.5);
    // The pen stays below the last row: the paragraph's line end follows.
    EXPECT_TRUE(baselineNear(*after, 138 + 3 * 20 + 18, 12));
}

// The markers are taken out of the text and the first column takes up the spare width, which
// pushes the right-aligned "end" to 535.276 - 7.5 = 527.776.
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

// A cell and bare text that come before any row has been opened must still reach the page, next to
// the regular row after them.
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

// Seventeen paragraphs of 36 points take 612, so the header would stand at 138 + 612 = 750 and the
// third row at 790, past the foot at 781.89. The header moves along instead of staying behind.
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
    // At the top of a page the first baseline is 120 itself, without the line that otherwise
    // precedes a table.
    EXPECT_TRUE(baselineNear(*name, 120, 12));
}

// Inside a cell the alt text stands in for the picture and continues the line, on the same
// baseline as the "see" before it.
TEST(Tables, APictureInACellGivesItsAltText)
{
    setenv("TARNIVELLE_RESOURCES", TEST_DATA_DIR "/layout", 1);
    PdfProbe probe(layOut("<table><tr><td>see <img src=\"pic.png\" alt=\"diagram\" /></td><td>x</td></tr></table>",
                          "table-picture")
                       .pdfPath);
    const auto diagram = probe.find("diagram"), see = probe.find("see");
    ASSERT_TRUE(diagram && see);
    EXPECT_TRUE(baselineNear(*diagram, 138, 12));
    EXPECT_TRUE(baselineNear(*see, 138, 12));
}

std::string footnoteMark(int a_number)
{
    const std::string n = std::to_string(a_number);
    return "<sup id=\"fnref" + n + "\"><a href=\"#fn" + n + "\" rel=\"footnote\">" + n + "</a></sup>";
}

// A footnote mark in a cell stands apart from the words around it, as in a
// paragraph; a blank already there is not doubled.
TEST(Tables, AFootnoteMarkIsAWordOfItsOwn)
{
    const LayoutRun run = layOut("<table><tr><th>Needs" + footnoteMark(3) + "</th><th>x</th></tr>"
                                 "<tr><td>kernel &gt;= 4.18" + footnoteMark(1) + "</td><td>" + footnoteMark(2) +
                                     "</td></tr><tr><td>features" + footnoteMark(2) + "more</td><td>a " +
                                     footnoteMark(1) + " b</td></tr></table><p>In text" + footnoteMark(1) + "</p>",
                                 "table-footnote-marks");
    ASSERT_EQ(run.saveStatus, 0);
    PdfProbe probe(run.pdfPath);
    std::string words;
    for (const PdfProbe::Word& word : probe.words())
        words += word.text.toStdString() + " ";
    // A result of 0 means the page text begins with this sequence. "features" and "more" touch the
    // mark in the source, so both blanks around that 2 come from the layout.
    EXPECT_EQ(words.find("Needs 3 x kernel >= 4.18 1 2 features 2 more a 1 b In text 1 "), 0u) << words;
    const auto a = probe.find("a"), b = probe.find("b");
    const std::vector<PdfProbe::Word> one = probe.findAll("1");
    // The three marks numbered 1 are the one after 4.18, the one between a and b, and the one in
    // the paragraph, so one[1] is the mark with blanks already in the source.
    ASSERT_TRUE(a && b && one.size() == 3);
    // One blank's width on each side, the same as between two words.
    EXPECT_NEAR(one[1].box.left() - a->box.right(), b->box.left() - one[1].box.right(), 0.5);
}

std::string rowsTable(int a_rows)
{
    std::string xhtml = "<table><tr><th>Row</th><th>Value</th></tr>";
    for (int i = 0; i < a_rows; ++i)
        xhtml += "<tr><td>row" + std::to_string(i) + "</td><td>value" + std::to_string(i) + "</td></tr>";
    return xhtml + "</table><p>After</p>";
}

// The header stands at 138 and row i at 158 + 20 * i, so row30 is at 758 and row31 would be at
// 778, too low to fit. It opens the second page at 120, with no repeated header above it.
TEST(Tables, RowsPastTheBottomGoToTheNextPage)
{
    const LayoutRun run = layOut(rowsTable(50), "table-fifty-rows");
    ASSERT_EQ(run.saveStatus, 0);
    PdfProbe probe(run.pdfPath);
    ASSERT_EQ(probe.pageCount(), 2);
    // Keyed by text for direct lookup; emplace keeps the first word of a given text, and the row
    // and value words occur once each.
    std::map<QString, PdfProbe::Word> words;
    for (const PdfProbe::Word& word : probe.words())
        words.emplace(word.text, word);
    for (int i = 0; i < 50; ++i) {
        const auto row = words.find(QString("row%1").arg(i)), value = words.find(QString("value%1").arg(i));
        ASSERT_TRUE(row != words.end() && value != words.end()) << i;
        EXPECT_NEAR(row->second.box.bottom(), value->second.box.bottom(), 0.5) << "one row, one baseline: " << i;
        // 31 rows below the header fill the first page from its first line.
        EXPECT_EQ(row->second.page, i < 31 ? 0 : 1) << i;
    }
    // The rows that did not fit start at the top of the next page.
    EXPECT_TRUE(baselineNear(words.at("row31"), 120, 12));
    // Box heights can be compared only within one page; both words are on the second.
    EXPECT_GT(words.at("After").box.top(), words.at("row49").box.bottom());
    expectInsideTheTextArea(probe);
}

// a_count words a_stem0, a_stem1, ... with a blank between them.
std::string numberedWords(const std::string& a_stem, int a_count)
{
    std::string words;
    for (int i = 0; i < a_count; ++i)
        words += (i ? " " : "") + a_stem + std::to_string(i);
    return words;
}

// Forty words cannot fit on one line, so the middle cell wraps. Each word has to stay between
// "key" and "last", and the following row has to start below the last wrapped line, not at the
// usual 20 points.
TEST(Tables, CellTextWiderThanItsColumnWrapsInsideIt)
{
    const LayoutRun run = layOut("<table><tr><td>key</td><td>" + numberedWords("word", 40) +
                                     "</td><td>last</td></tr><tr><td>next</td><td>x</td><td>y</td></tr></table>",
                                 "table-wrapped-cell");
    ASSERT_EQ(run.saveStatus, 0);
    PdfProbe probe(run.pdfPath);
    const auto key = probe.find("key"), first = probe.find("word0"), lastWord = probe.find("word39"),
               last = probe.find("last"), next = probe.find("next");
    ASSERT_TRUE(key && first && lastWord && last && next);
    for (int i = 0; i < 40; ++i) {
        const auto word = probe.find(QString("word%1").arg(i));
        ASSERT_TRUE(word) << i;
        EXPECT_GT(word->box.left(), key->box.right()) << "in its own column: " << i;
        EXPECT_LT(word->box.right(), last->box.left()) << "in its own column: " << i;
    }
    EXPECT_GT(lastWord->box.top(), first->box.bottom()) << "the cell has several lines";
    EXPECT_GT(next->box.top(), lastWord->box.bottom()) << "the row grew";
    expectInsideTheTextArea(probe);
}

// The quotation's indent must not push the first row past its own rulings
// and the right edge of the text area.
TEST(Tables, TheFirstRowOfAQuotedTableSitsOverTheOtherRows)
{
    // The twelve long headings fill more than the available width, so an indent added to the first
    // row alone would show both as a shift against x and y and as text beyond the right edge.
    const LayoutRun run = layOut("<blockquote><table><tr><th>a</th><th>" + numberedWords("longheading", 12) +
                                     "</th></tr><tr><td>x</td><td>y</td></tr></table></blockquote>",
                                 "table-quoted");
    ASSERT_EQ(run.saveStatus, 0);
    PdfProbe probe(run.pdfPath);
    const auto a = probe.find("a"), x = probe.find("x"), first = probe.find("longheading0"), y = probe.find("y");
    ASSERT_TRUE(a && x && first && y);
    EXPECT_NEAR(a->box.left(), x->box.left(), 0.5);
    EXPECT_NEAR(first->box.left(), y->box.left(), 0.5);
    expectInsideTheTextArea(probe);
}

// Cells of at most three characters: none is cut, each stays one word.
QString wideCell(int a_row, int a_column)
{
    // The letter tells rows apart and the number columns, as in h0, a17 or b99. The letters repeat
    // after three rows and a column number above 99 adds a fourth character, so larger tables
    // would break the uniqueness the test counts on.
    return QString("%1%2").arg(QChar("hab"[a_row % 3])).arg(a_column);
}

std::string wideTable(int a_columns, int a_rows)
{
    std::string xhtml = "<table>";
    for (int r = 0; r < a_rows; ++r) {
        xhtml += "<tr>";
        for (int c = 0; c < a_columns; ++c)
            xhtml += "<td>" + wideCell(r, c).toStdString() + "</td>";
        xhtml += "</tr>";
    }
    return xhtml + "</table><p>After</p>";
}

struct WideCase {
    const char* name;
    int columns;
    int rows;
};

void PrintTo(const WideCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

class WideTable : public ::testing::TestWithParam<WideCase> {};

// However many columns there are, every cell must come out as one unbroken word and stay inside
// the text area.
TEST_P(WideTable, FitsTheColumnWithEveryCell)
{
    const WideCase& c = GetParam();
    const LayoutRun run = layOut(wideTable(c.columns, c.rows), QString("table-wide-") + c.name);
    ASSERT_EQ(run.saveStatus, 0);
    PdfProbe probe(run.pdfPath);
    // Counts each word on the pages. A cell that is missing counts 0, one drawn twice counts 2,
    // and one cut in pieces is also 0, because its parts are different words.
    std::map<QString, int> seen;
    for (const PdfProbe::Word& word : probe.words())
        ++seen[word.text];
    for (int r = 0; r < c.rows; ++r)
        for (int i = 0; i < c.columns; ++i)
            EXPECT_EQ(seen[wideCell(r, i)], 1) << wideCell(r, i).toStdString();
    EXPECT_EQ(seen["After"], 1);
    expectInsideTheTextArea(probe);
}

INSTANTIATE_TEST_SUITE_P(Layout, WideTable,
                         ::testing::Values(WideCase{"HundredColumns", 100, 3}, WideCase{"ThirtyColumns", 30, 3},
                                           WideCase{"JustTooWide", 16, 2}),
                         [](const ::testing::TestParamInfo<WideCase>& a_info) { return a_info.param.name; });

// A row taller than the space left: moved whole when a fresh column holds
// it, otherwise split where it stands, so no column is left nearly empty;
// only a row whose first line does not fit the space left moves all the same.
enum class RowStart { UnderTheRowAbove, WholeInAFreshColumn, AtAFreshColumn };

// One table with a single tall row, described by what stands above that row and by where the row
// is expected to start. The paragraphs and short rows decide how much space is left, the word
// count how tall the row is.
struct TallRowCase {
    const char* name;
    int columns;
    int paragraphs; // one-line paragraphs before the table, 36 points each
    int shortRows;  // one-line rows between the header and the tall row
    int words;      // in the tall row's long cell
    RowStart start;
};

void PrintTo(const TallRowCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

class TallRow : public ::testing::TestWithParam<TallRowCase> {};

// The foot of the default template's text area, and the middle of the gap
// between its columns when it has two with a gap of 20.
const double kAreaFoot = 781.89;
// Comes to 297.638. The gap of 20 must match the one given to SetColumns below, or words would be
// assigned to the wrong column.
const double kColumnGapMiddle = 60 + (475.276 - 20) / 2 + 10;

// The document is filler paragraphs, a header, short rows, the tall row and a closing paragraph.
// Checks that hold for each case come first: every word drawn once, in reading order and inside
// the text area. The expected start then decides which further checks apply.
TEST_P(TallRow, SplitsWhereItStandsUnlessAFreshColumnHoldsIt)
{
    const TallRowCase& c = GetParam();
    std::string xhtml;
    for (int i = 0; i < c.paragraphs; ++i)
        xhtml += "<p>Line" + std::to_string(i) + "</p>";
    xhtml += "<table><tr><th>Key</th><th>Text</th></tr>";
    for (int i = 0; i < c.shortRows; ++i)
        xhtml += "<tr><td>s</td><td>short" + std::to_string(i) + "</td></tr>";
    xhtml += "<tr><td>big</td><td>" + numberedWords("word", c.words) + "</td></tr></table><p>After</p>";
    const LayoutRun run = layOut(xhtml, QString("table-tall-row-") + c.name,
                                 [&c](DocTemplate& a_template) { a_template.SetColumns(c.columns, 20); });
    ASSERT_EQ(run.saveStatus, 0);
    PdfProbe probe(run.pdfPath);
    // Reading order: page, column, baseline, then left to right.
    const auto column = [&c](const PdfProbe::Word& a_word) {
        // Numbers the columns through the whole document: with two columns, the right one on the
        // second page is 1 * 2 + 1 = 3. With one column the number is simply the page.
        return a_word.page * c.columns + (c.columns > 1 && a_word.box.left() > kColumnGapMiddle ? 1 : 0);
    };
    const auto place = [&column](const PdfProbe::Word& a_word) {
        // The baseline is rounded so that tiny differences within a line do not outweigh the left
        // edge, which orders the words of that line.
        return std::make_tuple(column(a_word), std::lround(a_word.box.bottom()), a_word.box.left());
    };
    const auto key = probe.find("Key"), after = probe.find("After");
    ASSERT_TRUE(key && after);
    // The row drawn just before the tall one.
    const auto above = c.shortRows > 0 ? probe.find(QString("short%1").arg(c.shortRows - 1)) : key;
    // Without short rows this is the header, so the checks below compare the tall row with
    // whatever is drawn directly above it.
    ASSERT_TRUE(above);
    std::vector<PdfProbe::Word> row;
    for (int i = 0; i < c.words; ++i) {
        const std::vector<PdfProbe::Word> found = probe.findAll(QString("word%1").arg(i));
        // A split that lost words would give 0 here, and one that repeated a line in the next
        // column would give 2.
        ASSERT_EQ(found.size(), 1u) << "word" << i << " is drawn once";
        if (!row.empty()) {
            EXPECT_LT(place(row.back()), place(found[0])) << "word" << i << " follows the word before it";
        }
        row.push_back(found[0]);
    }
    // The closing paragraph must come after the last piece of the row, even when that piece ends
    // in a later column.
    EXPECT_LT(place(row.back()), place(*after));
    expectInsideTheTextArea(probe);

    if (c.start == RowStart::WholeInAFreshColumn) {
        EXPECT_LT(column(*above), column(row.front())) << "the row moves on whole";
        EXPECT_EQ(column(row.front()), column(row.back()));
        EXPECT_TRUE(baselineNear(row.front(), 120, 12)) << "at the top of the fresh column";
        // The checks below expect a row that runs through several columns, which a row moved whole
        // does not.
        return;
    }
    if (c.start == RowStart::AtAFreshColumn) {
        EXPECT_LT(column(*above), column(row.front())) << "no line of the row fits under the row above";
        EXPECT_TRUE(baselineNear(row.front(), 120, 12)) << "at the top of the fresh column";
    } else {
        EXPECT_EQ(column(*above), column(row.front())) << "the row above is not left alone";
        // The usual row pitch, so a row that is going to be split starts exactly where an ordinary
        // one would.
        EXPECT_NEAR(row.front().box.bottom() - above->box.bottom(), 20, 1) << "right under the row above";
    }
    // Every column the row runs through but the last is filled to its foot.
    EXPECT_LT(column(row.front()), column(row.back())) << "the row is taller than a column";
    // Looks only at neighbouring words in different columns, so the last column, where the row may
    // end anywhere, is left out.
    for (size_t i = 0; i + 1 < row.size(); ++i)
        if (column(row[i]) != column(row[i + 1])) {
            // The last baseline in a column must be below 781.89 - 36 = 745.89, which means at
            // most about two lines of 18 points are left unused.
            EXPECT_GT(row[i].box.bottom(), kAreaFoot - 2 * 18) << "column " << column(row[i]) << " ends early";
        }
}

// After 16 paragraphs the header is at 138 + 576 = 714 and the tall row can start at 734; after 17
// they would be at 750 and 770, where no line fits. With 25 short rows the tall row would start at
// 694: 500 words exceed a whole column and are split there, while 60 fit a fresh column and move.
// The cases with two columns use about half the words because each column is about half as wide.
INSTANTIATE_TEST_SUITE_P(
    Layout, TallRow,
    ::testing::Values(TallRowCase{"OneColumnNearTheTop", 1, 1, 0, 500, RowStart::UnderTheRowAbove},
                      TallRowCase{"OneColumnNearTheFoot", 1, 16, 0, 500, RowStart::UnderTheRowAbove},
                      TallRowCase{"TwoColumnsNearTheTop", 2, 1, 0, 250, RowStart::UnderTheRowAbove},
                      TallRowCase{"TwoColumnsNearTheFoot", 2, 16, 0, 250, RowStart::UnderTheRowAbove},
                      TallRowCase{"OneColumnAfterShortRows", 1, 1, 25, 500, RowStart::UnderTheRowAbove},
                      TallRowCase{"OneColumnNoLineFitsAtTheFoot", 1, 17, 0, 500, RowStart::AtAFreshColumn},
                      TallRowCase{"TwoColumnsNoLineFitsAtTheFoot", 2, 17, 0, 250, RowStart::AtAFreshColumn},
                      TallRowCase{"OneColumnFitsAFreshColumn", 1, 1, 25, 60, RowStart::WholeInAFreshColumn},
                      TallRowCase{"TwoColumnsFitAFreshColumn", 2, 1, 25, 30, RowStart::WholeInAFreshColumn}),
    [](const ::testing::TestParamInfo<TallRowCase>& a_info) { return a_info.param.name; });

} // namespace
