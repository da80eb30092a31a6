// Where words land: one table of small documents on the default template
// (text area from (60, 120) to (535.276, 781.89), one column).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "DocTemplate.h"
#include "LayoutHarness.h"

namespace {

// Lays out small XHTML fragments, reads the words back from the saved PDF and compares their
// positions in points, measured from the top left of the page. Each row of the table becomes one
// test that looks for a single word on the first page. The separate tests below it cover lists,
// where what matters is how several labels or levels relate to each other. The expected numbers
// depend on the default template, so a change to its bounds, indents or line height shifts many of
// them together.
struct PlacedWord {
    const char* name;
    const char* xhtml;
    const char* word;
    float x;        // NAN: not checked
    float baseline;
    float size;
};

// The numbers build on each other: the first line stands at 120 + 18 = 138 and each further text
// line adds 18, as "second" at 156 shows. Lists indent by 30 a level with the text 8 further in,
// so "Item" is at 60 + 30 + 8 = 98 and "Inner" at 60 + 60 + 8 = 128.
const PlacedWord kPlacedWords[] = {
    {"FirstLine", "<p>First</p>", "First", 60, 138, 12},
    {"HeadingOne", "<h1>Title</h1><p>Body</p>", "Title", 60, 165, 30},
    {"ParagraphAfterHeading", "<h1>Title</h1><p>Body</p>", "Body", 60, 183, 12},
    {"HeadingTwo", "<h2>Two</h2>", "Two", 60, 156, 24},
    {"HeadingSixLikeFive", "<h6>Six</h6><p>After</p>", "Six", 60, 135, 10},
    {"AfterHeadingSix", "<h6>Six</h6><p>After</p>", "After", 60, 153, 12},
    {"BulletItem", "<ul><li>Item</li></ul>", "Item", 98, 147, 12},
    {"NestedItem", "<ul><li>Outer<ul><li>Inner</li></ul></li></ul>", "Inner", 128, 174, 12},
    {"NumberLabel", "<ol><li>One</li></ol>", "1.", 90, 147, 12},
    {"LooseItem", "<ul><li><p>Loose</p></li></ul>", "Loose", 98, 147, 12},
    {"Quotation", "<blockquote><p>Quoted</p></blockquote>", "Quoted", 75, 138, 12},
    {"CodeBlockFirstLine", "<pre><code>alpha\nbeta\n</code></pre>", "alpha", 78, 151.5f, 12},
    {"CodeBlockSecondLine", "<pre><code>alpha\nbeta\n</code></pre>", "beta", 78, 169.5f, 12},
    {"CodeSpan", "<p><code>grep</code> it</p>", "grep", 60, 138, 12},
    {"LineBreak", "<p>a<br />second</p>", "second", 60, 156, 12},
    {"BelowRule", "<hr /><p>Below</p>", "Below", 60, 165, 12},
    {"FootnoteText", "<p>Text<sup>1</sup> more</p><div class=\"footnotes\"><hr /><ol><li><p>Note</p></li></ol></div>",
     "Note", NAN, 210, 12},
    {"FootnoteReference", "<p>Text<sup><a href=\"#fn1\">1</a></sup> more</p>", "more", NAN, 138, 12},
    {"UnknownElementsKeepText", "<div><span>Inside</span></div><p><del>Struck</del></p>", "Struck", 60, 138, 12},
    {"MissingPictureAlt", "<p><img src=\"missing.png\" alt=\"Missing\" /></p>", "Missing", 60, 138, 12},
    {"TextBelowPicture", "<p><img src=\"pic.png\" alt=\"Pic\" /></p><p>After</p>", "After", 60, 224, 12},
};

// GoogleTest finds this by argument type and prints the row's name in messages instead of its raw
// bytes.
void PrintTo(const PlacedWord& a_case, std::ostream* a_out) { *a_out << a_case.name; }

class Placement : public ::testing::TestWithParam<PlacedWord> {};

TEST_P(Placement, WordLandsWhereTheLayoutPutsIt)
{
    const PlacedWord& c = GetParam();
    setenv("TARNIVELLE_RESOURCES", TEST_DATA_DIR "/layout", 1);
    const LayoutRun run = layOut(c.xhtml, QString("placement-") + c.name);
    ASSERT_EQ(run.saveStatus, 0);
    EXPECT_EQ(run.qpdfProblems, "");
    PdfProbe probe(run.pdfPath);
    const auto word = probe.find(c.word);
    ASSERT_TRUE(word) << c.word << " not found in: " << probe.pageText(0).toStdString();
    EXPECT_EQ(word->page, 0);
    // EXPECT_NEAR against NAN fails whatever the position, so rows without a known x have to skip
    // it.
    if (!std::isnan(c.x)) {
        EXPECT_NEAR(word->box.left(), c.x, 0.5);
    }
    EXPECT_TRUE(baselineNear(*word, c.baseline, c.size))
        << "box " << word->box.top() << " to " << word->box.bottom() << ", baseline " << c.baseline;
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Layout, Placement, ::testing::ValuesIn(kPlacedWords),
                         [](const ::testing::TestParamInfo<PlacedWord>& a_info) { return a_info.param.name; });

TEST(Placement, NumberedItemTextFollowsItsLabel)
{
    PdfProbe probe(layOut("<ol><li>One</li><li>Two</li></ol>", "numbered").pdfPath);
    const auto one = probe.find("1."), first = probe.find("One"), two = probe.find("2.");
    ASSERT_TRUE(one && first && two);
    // The label stands 8 points left of the item indent, the text after it and a blank.
    EXPECT_GT(first->box.left(), one->box.right() + 8);
    // The 5 points are the upper limit for the blank after the label; a wider gap would mean the
    // text had been indented a second time.
    EXPECT_LT(first->box.left(), one->box.right() + 8 + 5);
    EXPECT_NEAR(two->box.left(), 90, 0.5);
    EXPECT_TRUE(baselineNear(*two, 165, 12));
}

// The inner list uses 1. for x and 2. for y, so b, although it belongs to the bulleted list, is
// labelled 3.
TEST(Placement, NestedNumberingContinuesInTheOuterList)
{
    PdfProbe probe(layOut("<ul><li>a<ol><li>x</li><li>y</li></ol></li><li>b</li></ul>", "nested-numbers").pdfPath);
    // The enclosing list carries on with the kind and count the nested one left.
    EXPECT_TRUE(probe.find("3."));
}

// Without a reset between the lists, c would be labelled 3. and there would be only one "1." on
// the page.
TEST(Placement, ASeparateOrderedListStartsAgainAtOne)
{
    PdfProbe probe(layOut("<ol><li>a</li><li>b</li></ol><p>x</p><ol><li>c</li></ol>", "two-lists").pdfPath);
    EXPECT_EQ(probe.findAll("1.").size(), 2u);
    EXPECT_EQ(probe.findAll("2.").size(), 1u);
}

TEST(Placement, ListsDeeperThanTheIndentTableKeepTheDeepestIndent)
{
    std::string xhtml;
    for (int i = 0; i < 40; ++i)
        xhtml += "<ul><li>L" + std::to_string(i);
    for (int i = 0; i < 40; ++i)
        xhtml += "</li></ul>";
    // A text area reaching far left of the page brings the deepest levels onto it.
    const LayoutRun run = layOut(xhtml, "deep-lists", [](DocTemplate& a_template) {
        // With the usual left edge at 60, L29 would start at 60 + 8 + 900 = 968, far beyond the
        // right edge at 535.276.
        a_template.SetPageBounds(Point{-900, 120}, Point{535.276f, 781.89f});
    });
    ASSERT_EQ(run.saveStatus, 0);
    EXPECT_EQ(run.qpdfProblems, "");
    PdfProbe probe(run.pdfPath);
    // Item Ln sits at depth n + 1; the table ends at depth 31 (indent 930).
    const auto level29 = probe.find("L29");
    ASSERT_TRUE(level29);
    // This comes to x = 8, the last level that still moves right by 30; the deeper ones share x =
    // 38.
    EXPECT_NEAR(level29->box.left(), -900 + 8 + 900, 0.5);
    for (const char* deeper : {"L30", "L35", "L39"}) {
        const auto word = probe.find(deeper);
        ASSERT_TRUE(word) << deeper;
        EXPECT_NEAR(word->box.left(), -900 + 8 + 930, 0.5) << deeper;
    }
}

} // namespace
