// Check boxes and links: their annotations and where they lie.
#include <gtest/gtest.h>

#include "LayoutHarness.h"

namespace {

// Covers a tight item, a ticked one and a loose item whose text sits in its own paragraph with a
// capital X. The two paragraphs after the list hold brackets that must stay text.
TEST(CheckBoxes, TaskMarkersAtTheStartOfAnItemBecomeWidgets)
{
    const LayoutRun run = layOut("<ul><li>[ ] todo</li><li>[x] done</li><li><p>[X] loose</p></li></ul>"
                                 "<p>[1] note</p><p>mid [x] text</p>",
                                 "check-boxes");
    // Stops here if saving failed, since the probe below reads the saved file.
    ASSERT_EQ(run.saveStatus, 0);
    EXPECT_EQ(run.qpdfProblems, "");
    PdfProbe probe(run.pdfPath);
    const std::vector<PdfProbe::Widget> widgets = probe.widgets();
    // The loops index three expected values by widget, so any other count has to end the test
    // first.
    ASSERT_EQ(widgets.size(), 3u);
    // 13.5 points square at body size, its top 13.5 above the item's baseline.
    const float baselines[] = {147, 165, 183};
    // Lines are 18 points apart, so the tops are expected at 133.5, 151.5 and 169.5.
    for (size_t i = 0; i < widgets.size(); ++i) {
        EXPECT_NEAR(widgets[i].area.left(), 98, 0.5) << i;
        EXPECT_NEAR(widgets[i].area.top(), baselines[i] - 13.5, 0.5) << i;
        EXPECT_NEAR(widgets[i].area.width(), 13.5, 0.5) << i;
        EXPECT_NEAR(widgets[i].area.height(), 13.5, 0.5) << i;
    }
    const bool ticked[] = {false, true, true};
    for (size_t i = 0; i < widgets.size(); ++i) {
        // The state is optional and must be present before it is read on the next line.
        ASSERT_TRUE(widgets[i].checked) << i;
        EXPECT_EQ(*widgets[i].checked, ticked[i]) << i;
    }
    const auto todo = probe.find("todo");
    ASSERT_TRUE(todo);
    // The text starts at 118.25: the box's 13.5 points and a gap of half that width, 6.75, after
    // its left edge at 98.
    EXPECT_NEAR(todo->box.left(), 98 + 20.25, 0.5);
    // Outside a list item's first text a bracketed byte is text.
    EXPECT_TRUE(probe.find("[1]"));
    EXPECT_TRUE(probe.find("[x]"));
}

TEST(Links, AreaSpansTheLinkTextOnItsLine)
{
    const LayoutRun run = layOut("<p>see <a href=\"https://example.com/a\">here</a> now</p>", "link");
    ASSERT_EQ(run.saveStatus, 0);
    EXPECT_EQ(run.qpdfProblems, "");
    PdfProbe probe(run.pdfPath);
    const std::vector<PdfProbe::Link> links = probe.links();
    ASSERT_EQ(links.size(), 1u);
    const auto here = probe.find("here"), now = probe.find("now");
    ASSERT_TRUE(here && now);
    EXPECT_EQ(links[0].url, "https://example.com/a");
    EXPECT_NEAR(links[0].area.left(), here->box.left(), 0.5);
    // It ends after the blank that follows the link's last word.
    EXPECT_NEAR(links[0].area.right(), now->box.left(), 0.5);
    // The baseline is at 138, so the area runs from 124.5 to 142.5, one line height of 18 points.
    EXPECT_NEAR(links[0].area.top(), 138 - 13.5, 0.5);
    EXPECT_NEAR(links[0].area.bottom(), 138 + 4.5, 0.5);
}

struct LinkSpan {
    const char* name;
    // Each filler is a one-line paragraph of 36 points. With 17 of them the link's paragraph
    // starts at baseline 138 + 17 * 36 = 750, has one more line at 768, and continues on the next
    // page.
    int linesBefore; // lines of text before the link's paragraph
    int pages;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const LinkSpan& a_case, std::ostream* a_out) { *a_out << a_case.name; }

class LinkAcrossEnds : public ::testing::TestWithParam<LinkSpan> {};

// A link whose words run over a line end, or a page end, keeps its address
// on every line and covers each of its words.
TEST_P(LinkAcrossEnds, EveryLineGetsAnAreaWithTheAddress)
{
    std::string xhtml;
    for (int i = 0; i < GetParam().linesBefore; ++i)
        xhtml += "<p>filler" + std::to_string(i) + "</p>";
    std::string words;
    // Each word brings its own leading blank, so the link text itself begins with one.
    for (int i = 0; i < 40; ++i)
        words += " w" + std::to_string(i);
    xhtml += "<p>start <a href=\"https://example.com/long\">" + words + "</a> end</p>";
    const LayoutRun run = layOut(xhtml, QString("link-") + GetParam().name);
    ASSERT_EQ(run.saveStatus, 0);
    EXPECT_EQ(run.qpdfProblems, "");
    PdfProbe probe(run.pdfPath);
    EXPECT_EQ(probe.pageCount(), GetParam().pages);
    const std::vector<PdfProbe::Link> links = probe.links();
    // At least one area for each line the link touches; the exact number depends on where the
    // words wrap.
    ASSERT_GE(links.size(), 2u);
    for (const PdfProbe::Link& link : links) {
        EXPECT_EQ(link.url, "https://example.com/long");
        EXPECT_NEAR(link.area.height(), 18, 0.5);
    }
    for (int i = 0; i < 40; ++i) {
        const auto word = probe.find("w" + QString::number(i));
        ASSERT_TRUE(word) << i;
        // The page has to match too, because areas on different pages can share the same
        // coordinates. The centre of the word is tested, so small differences at the box edges do
        // not matter.
        bool covered = false;
        for (const PdfProbe::Link& link : links)
            covered |= link.page == word->page && link.area.contains(word->box.center());
        EXPECT_TRUE(covered) << "w" << i;
    }
    // The word before the link guards against areas that are too wide, which the loop above would
    // accept.
    const auto start = probe.find("start");
    ASSERT_TRUE(start);
    for (const PdfProbe::Link& link : links)
        EXPECT_FALSE(link.page == start->page && link.area.contains(start->box.center()));
}

INSTANTIATE_TEST_SUITE_P(Layout, LinkAcrossEnds,
                         ::testing::Values(LinkSpan{"LineEnd", 0, 1}, LinkSpan{"PageEnd", 17, 2}),
                         [](const ::testing::TestParamInfo<LinkSpan>& a_info) { return a_info.param.name; });

// The link text must still be drawn as ordinary words even though no annotation is made for it.
TEST(Links, WithoutAddressMakeNoAnnotationAndTheDocumentSaves)
{
    const LayoutRun run = layOut("<p><a>nowhere</a> and <a href=\"\">empty</a></p>", "link-without-address");
    EXPECT_EQ(run.saveStatus, 0);
    EXPECT_EQ(run.qpdfProblems, "");
    PdfProbe probe(run.pdfPath);
    EXPECT_TRUE(probe.links().empty());
    EXPECT_TRUE(probe.find("nowhere"));
}

} // namespace
