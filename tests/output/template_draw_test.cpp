/*
 * Draws templates and the closing line of a style onto PDF pages and measures the result. Items
 * are built from a common base, added to a template and drawn by Apply; the saved file is then
 * read back as words with their boxes, as rendered pixels and as the plain text of its content.
 * Positions are in points from the top left, on a page about 595 wide and 842 high. Several checks
 * draw after the template to see that its opacity does not leak out.
 */
#include "DocOutput.h"
#include "DocStyle.h"
#include "DocTemplate.h"
#include "PdfProbe.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// Makes an item of the given kind from a copy of the template's first one, or from a default item
// when the template is empty. Opacity, font size and pen width are then set to known values, so
// the expected numbers do not hang on the defaults.
DocTemplateItem item(const DocTemplate& a_template, DocItemType a_type)
{
    DocTemplateItem made = a_template.Items().empty() ? DocTemplateItem() : a_template.Items().front();
    made.type = a_type;
    made.alpha = 1;
    made.fontSize = 12;
    made.penWidth = 1;
    return made;
}

void add(DocTemplate& a_template, const DocTemplateItem& a_item)
{
    // AddItem takes a type and nothing more, so a new item is added first and then overwritten as
    // a whole. The index relies on the new item being the last.
    a_template.AddItem(a_item.type);
    a_template.UpdateItem(int(a_template.Items().size()) - 1, a_item);
}

// The same bits go into both alignments. The position is an offset from the edge or centre they
// choose, so it is negative when it should lead inwards from the right or bottom.
DocTemplateItem label(const DocTemplate& a_template, const char* a_text, int a_align, Point a_pos)
{
    DocTemplateItem made = item(a_template, DocItemType::Label);
    made.text = a_text;
    made.align = a_align;
    made.itemAlign = a_align;
    made.pos = a_pos;
    return made;
}

// Collects exact matches in the order given. Callers use the number found as well as the boxes,
// since one text may be drawn several times.
std::vector<PdfWord> wordsNamed(const std::vector<PdfWord>& a_words, const QString& a_text)
{
    std::vector<PdfWord> found;
    for (const PdfWord& word : a_words) {
        if (word.text == a_text)
            found.push_back(word);
    }
    return found;
}

class TemplateDrawing : public ::testing::Test {
protected:
    // Bare file names in items, such as square.png, are looked up next to the current template.
    // The member is static, so the value outlives the test.
    void SetUp() override { DocTemplate::m_currentFile = TEST_DATA_DIR "/output/page.template"; }
};
} // namespace

TEST_F(TemplateDrawing, EveryItemKindOnThePage)
{
    DocTemplate pageTemplate;
    // Has to come first: item copies the front element, so every later item takes its remaining
    // fields from this one.
    pageTemplate.AddItem(DocItemType::Defaults);
    DocTemplateItem background = item(pageTemplate, DocItemType::Background);
    background.file = "square.png";
    background.alpha = 0.2f;
    add(pageTemplate, background);
    add(pageTemplate, label(pageTemplate, "TopLeft", Align::Left | Align::Top, {10, 10}));
    add(pageTemplate, label(pageTemplate, "BottomRight", Align::Right | Align::Bottom, {-20, -20}));
    add(pageTemplate, label(pageTemplate, "Centred", Align::HCenter | Align::Top, {0, 40}));
    // With top and bottom both set the bottom wins: the offset of -30 puts the baseline near 811,
    // not above the page.
    add(pageTemplate, label(pageTemplate, "BothBits", Align::Top | Align::Bottom, {0, -30}));
    DocTemplateItem polygon = item(pageTemplate, DocItemType::Polygon);
    polygon.points = {{100, 300}, {200, 300}, {150, 400}};
    polygon.fillColor = 0xFF0000;
    polygon.penColor = 0xFF0000;
    polygon.alpha = 0.5f;
    add(pageTemplate, polygon);
    DocTemplateItem picture = item(pageTemplate, DocItemType::Image);
    picture.file = "square.png";
    picture.pos = {400, 300};
    picture.size = {80, 40};
    add(pageTemplate, picture);
    DocTemplateItem drawing = item(pageTemplate, DocItemType::Image);
    // An image item whose file is an SVG is handed to the SVG reader, which the trace below
    // confirms with the full path.
    drawing.file = "gradient.svg";
    add(pageTemplate, drawing);
    DocTemplateItem box = item(pageTemplate, DocItemType::Box);
    box.penWidth = 7;
    add(pageTemplate, box);

    DocOutputDevice device;
    auto page = device.newPage();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    pageTemplate.Apply(page.get());
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    page->setFillColor(0);
    page->drawRect(500, 500, 20, 20); // opacity is 1 again after the items
    page.reset();
    const QString path = tempPdfPath("template");
    ASSERT_EQ(device.finalize(path.toUtf8().constData()), HPDF_OK);

    EXPECT_NE(out.find("Looks like an SVG -" TEST_DATA_DIR "/output/gradient.svg-\n"), std::string::npos);
    const auto words = pdfWords(path);
    // A left of -1 asks for the word's centre and -2 for its right edge; other values are the left
    // edge itself. The baselines follow from offset and font size, 10 + 12 = 22 at the top, and
    // from the page height at the bottom.
    struct Expected {
        const char* text;
        double left, baseline;
    } expected[] = {{"TopLeft", 10, 22}, {"Centred", -1, 52}, {"BottomRight", -2, 821}, {"BothBits", 0, 811}};
    for (const Expected& e : expected) {
        const auto found = wordsNamed(words, e.text);
        ASSERT_EQ(found.size(), 1u) << e.text;
        const PdfWord& word = found.front();
        const double measured = e.left == -1 ? (word.xMin + word.xMax) / 2 : e.left == -2 ? word.xMax : word.xMin;
        // Half the page width of 595 is 297.5, and the right edge less the offset of 20 is 575.
        const double wanted = e.left == -1 ? 297.5 : e.left == -2 ? 575 : e.left;
        EXPECT_NEAR(measured, wanted, 1.5) << e.text;
        // The box reaches a little below the baseline to hold descenders; up to 5 points is
        // accepted at font size 12.
        EXPECT_GT(word.yMax, e.baseline) << e.text;
        EXPECT_LT(word.yMax, e.baseline + 5) << e.text;
    }
    const QImage image = renderPage(path);
    // Blue at 0.2 over white gives 255 x 0.8 = 204 for red and green. Red at 0.5 over that gives
    // (204 + 255) / 2, about 230, then 102 and 128, so the polygon's probe also shows that it lies
    // above the background.
    EXPECT_TRUE(nearColor(image.pixel(10, 500), qRgb(204, 204, 255), 10)) << "background at 0.2";
    EXPECT_TRUE(nearColor(image.pixel(150, 330), qRgb(230, 102, 128), 14)) << "half-transparent polygon";
    EXPECT_TRUE(nearColor(image.pixel(440, 320), qRgb(0, 0, 255))) << "picture";
    EXPECT_TRUE(nearColor(image.pixel(30, 50), qRgb(255, 0, 0), 16)) << "drawing";
    EXPECT_TRUE(nearColor(image.pixel(510, 510), qRgb(0, 0, 0))) << "opacity 1 after the items";
}

TEST_F(TemplateDrawing, WithoutItemsOnlyOpacityIsReset)
{
    DocTemplate empty;
    DocOutputDevice device;
    auto page = device.newPage();
    // If Apply left this in place, the black square would come out as a grey of about 179.
    page->setAlpha(0.3f);
    empty.Apply(page.get());
    // A null page has to be accepted and do nothing.
    empty.Apply(nullptr);
    page->setFillColor(0);
    page->drawRect(0, 0, 50, 50);
    page.reset();
    const QString path = tempPdfPath("empty-template");
    ASSERT_EQ(device.finalize(path.toUtf8().constData()), HPDF_OK);
    EXPECT_TRUE(nearColor(renderPage(path).pixel(25, 25), qRgb(0, 0, 0)));
}

TEST(ClosingLine, OnEveryFinishedPageInThreeLayers)
{
    DocStyle style;
    DocOutputDevice device;
    for (int i = 0; i < 3; i++) {
        // The page handle ends with each turn of the loop, so the three pages are released before
        // the save.
        auto page = device.newPage();
        style.adornNewPage(page.get());
        page->drawText(50, 100, "Body");
        style.adornOldPage(page.get());
    }
    const QString path = tempPdfPath("closing");
    ASSERT_EQ(device.finalize(path.toUtf8().constData()), HPDF_OK);
    for (int pageNumber = 1; pageNumber <= 3; pageNumber++) {
        const auto words = pdfWords(path, pageNumber);
        // The first and last words of the line mark its two ends. The layers can give each word
        // several times, so the last one found is used.
        const auto first = wordsNamed(words, "PDF"), last = wordsNamed(words, "Tarnivelle");
        ASSERT_FALSE(first.empty() || last.empty()) << "page " << pageNumber;
        EXPECT_NEAR((first.back().xMin + last.back().xMax) / 2, 297.5, 1.5) << "centred on the page";
        EXPECT_GT(last.back().yMax, 829);
        EXPECT_LT(last.back().yMax, 835);
    }
    // Shadow, light edge and text: three texts per page besides the body,
    // the first two at half opacity.
    const QString content = qdfText(path);
    // Four text operators a page are the three layers and the body. White and black are each set
    // once a page, and two opacity changes fit one switch to half opacity and one back.
    EXPECT_EQ(content.count(QRegularExpression("\\sTj\\n")), 3 * 4);
    EXPECT_EQ(content.count(QRegularExpression("\\n1 1 1 rg\\n")), 3);
    EXPECT_EQ(content.count(QRegularExpression("\\n0 0 0 rg\\n")), 3);
    EXPECT_EQ(content.count(QRegularExpression("/\\w+ gs\\n")), 3 * 2);
    const QImage image = renderPage(path, 2);
    bool teal = false;
    // Where a fully coloured pixel falls depends on glyph shapes and smoothing, so the strip
    // around the line is searched until one close to the text colour turns up.
    for (int x = 200; x < 400 && !teal; x++) {
        for (int y = 818; y < 832 && !teal; y++)
            teal = nearColor(image.pixel(x, y), qRgb(0x33, 0x84, 0x96), 24);
    }
    EXPECT_TRUE(teal) << "the text layer in its colour";
}
