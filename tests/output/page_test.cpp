/*
 * Checks what DocOutputPage draws by saving small documents and reading them back: qdfText shows
 * operators and objects, renderPage colours, and pdfWords the place of each word. Drawing calls
 * count y from the top of a page 841 points high, while the file counts from the bottom, so
 * rectangles expected in the raw file are flipped. Tests that must not raise a library error count
 * them with an ErrorCounter built before the device. Two tables of operations feed in numbers that
 * no page or object can hold and require the rest of the page to survive.
 */
#include "DocOutput.h"
#include "PdfProbe.h"
#include "hpdfx_text.h"

#include <QRegularExpression>
#include <poppler-form.h>
#include <poppler-qt5.h>
#include <gtest/gtest.h>
#include <functional>
#include <limits>

namespace {
// One page drawn by the callback, saved, and its path.
QString drawPage(const char* a_name, const std::function<void(DocOutputPage&)>& a_draw,
                 DocErrorHandler a_handler = nullptr)
{
    DocOutputDevice device(a_handler);
    auto page = device.newPage();
    a_draw(*page);
    // The page is released before the save, and the device goes away on return, so a test sees
    // only what reached the file.
    page.reset();
    const QString path = tempPdfPath(a_name);
    EXPECT_EQ(device.finalize(path.toUtf8().constData()), HPDF_OK);
    return path;
}

// A PDF array of the given numbers, however the writer spaces them.
QRegularExpression pdfArray(const QString& a_key, const QString& a_numbers)
{
    // Each blank in a_numbers becomes "\s+", so "0 1 0 1" also matches an array that is broken
    // over several lines.
    return QRegularExpression("/" + a_key + " \\[\\s*" + a_numbers.split(' ').join("\\s+") + "\\s*\\]");
}

// The result points into a_words, so the vector has to be kept in a variable for as long as the
// word is used.
const PdfWord* findWord(const std::vector<PdfWord>& a_words, const QString& a_text)
{
    for (const PdfWord& word : a_words) {
        if (word.text == a_text)
            return &word;
    }
    return nullptr;
}
} // namespace

TEST(OutputPage, TextLandsOnItsBaselineFromTheTopLeft)
{
    float width = 0;
    const QString path = drawPage("text", [&](DocOutputPage& page) {
        EXPECT_EQ(page.textWidth(nullptr), 0.0f);
        page.setFontSize(20);
        width = page.textWidth("Baseline");
        page.drawText(50, 100, "Baseline");
        page.drawText(50, 200, nullptr);
    });
    const auto words = pdfWords(path);
    const PdfWord* word = findWord(words, "Baseline");
    ASSERT_NE(word, nullptr);
    EXPECT_NEAR(word->xMin, 50, 1);
    // The width measured before drawing must agree with the box found in the file to within a
    // point, so callers can place text by textWidth.
    EXPECT_NEAR(word->xMax - word->xMin, width, 1);
    EXPECT_LT(word->yMin, 100 - 10); // the letters rise above the baseline...
    EXPECT_GT(word->yMax, 100);      // ...and the box reaches below it
    EXPECT_LT(word->yMax, 110);
}

TEST(OutputPage, OneFontOperatorPerChangeOfFontOrSize)
{
    const QString path = drawPage("fontops", [](DocOutputPage& page) {
        page.drawText(50, 100, "first");
        page.drawText(50, 120, "second");
        page.setFontSize(14);
        page.drawText(50, 140, "third");
        page.setFontSize(14);
        page.drawText(50, 160, "fourth");
    });
    const QString content = qdfText(path);
    // One operator sets the first font and size, and one sets size 14. The second setFontSize(14)
    // changes nothing and must write none.
    EXPECT_EQ(content.count(QRegularExpression(" Tf\\n")), 2) << content.toStdString();
}

TEST(OutputPage, ShapesLandWhereTheTopLeftCoordinatesSay)
{
    const QString path = drawPage("shapes", [](DocOutputPage& page) {
        EXPECT_EQ(page.width(), 595.0f);
        EXPECT_EQ(page.height(), 841.0f);
        page.setPenStyle(1); // accepted and ignored
        page.setFillColor(0xFF0000);
        page.setPenColor(0xFF0000);
        page.drawRect(0, 0, 100, 20);
        page.setFillColor(0x00FF00);
        page.setPenColor(0x00FF00);
        page.drawCircle(300, 300, 30);
        const float triangle[] = {100, 400, 200, 400, 150, 500};
        page.setFillColor(0x0000FF);
        page.setPenColor(0x0000FF);
        page.drawPolygon(triangle, 3);
        page.drawPolygon(nullptr, 3);
        page.setPenColor(0xFF00FF);
        page.setPenWidth(6);
        page.drawLine(400, 600, 500, 600);
    });
    const QImage image = renderPage(path);
    ASSERT_EQ(image.size(), QSize(595, 841));
    // Probes lie inside and just outside the shapes. The circle of radius 30 around (300, 300) is
    // green at y 325 and white at y 340. The triangle spans x 125 to 175 at y 450, but only 145 to
    // 155 at y 490, so (110, 490) is white. The line, 6 wide at y 600, covers y 597 to 603 and has
    // ended by 610.
    struct Probe {
        int x, y;
        QRgb color;
    } probes[] = {
        {50, 10, qRgb(255, 0, 0)},    {50, 25, qRgb(255, 255, 255)}, {300, 300, qRgb(0, 255, 0)},
        {300, 325, qRgb(0, 255, 0)},  {300, 340, qRgb(255, 255, 255)}, {150, 450, qRgb(0, 0, 255)},
        {110, 490, qRgb(255, 255, 255)}, {450, 600, qRgb(255, 0, 255)}, {450, 610, qRgb(255, 255, 255)},
    };
    for (const Probe& probe : probes)
        EXPECT_TRUE(nearColor(image.pixel(probe.x, probe.y), probe.color))
            << probe.x << "," << probe.y << " is " << std::hex << image.pixel(probe.x, probe.y);
}

TEST(OutputPage, PicturesAreScaledIntoTheirRectangle)
{
    float width = 0, height = 0;
    const QString png = TEST_DATA_DIR "/output/square.png";
    const QString path = drawPage("picture", [&](DocOutputPage& page) {
        EXPECT_TRUE(page.imageSize(png.toUtf8().constData(), width, height));
        page.drawImage(png.toUtf8().constData(), 100, 50, 80, 40);
        page.drawImage("/no/such.png", 0, 0, 10, 10);
        // Starting from 1 shows that a failed call sets both sizes to 0 instead of leaving them
        // alone.
        float w = 1, h = 1;
        EXPECT_FALSE(page.imageSize("/no/such.png", w, h));
        EXPECT_EQ(w, 0.0f);
        EXPECT_EQ(h, 0.0f);
    });
    EXPECT_EQ(width, 4.0f);
    EXPECT_EQ(height, 2.0f);
    const QImage image = renderPage(path);
    // The rectangle covers x 100 to 180 and y 50 to 90, so the first probe is its centre and the
    // second lies five points below it.
    EXPECT_TRUE(nearColor(image.pixel(140, 70), qRgb(0, 0, 255)));
    EXPECT_TRUE(nearColor(image.pixel(140, 95), qRgb(255, 255, 255)));
}

TEST(OutputPage, LinksAndCheckBoxesBecomeAnnotations)
{
    ErrorCounter errors;
    const QString path = drawPage(
        "annotations",
        [](DocOutputPage& page) {
            // startLink gives one corner of the link's rectangle and endLink the opposite one.
            page.startLink("https://example.org/a", 100, 100);
            page.endLink(200, 120);
            page.startLink("", 100, 200); // skipped, the export goes on
            page.endLink(200, 220);
            page.drawCheckBox(true, 50, 300, 10, 10);
            page.drawCheckBox(false, 50, 320, 10, 10);
        },
        ErrorCounter::handler);
    EXPECT_EQ(errors.count, 0);
    EXPECT_EQ(qpdfCheck(path), "");
    const QString objects = qdfText(path);
    EXPECT_EQ(objects.count("/Subtype /Link"), 1);
    EXPECT_TRUE(objects.contains("(https://example.org/a)"));
    // On a page 841 high, y 100 and 120 from the top become 741 and 721 from the bottom.
    EXPECT_TRUE(objects.contains(pdfArray("Rect", "100 721 200 741"))) << "link rectangle";
    EXPECT_EQ(objects.count("/Subtype /Widget"), 2);
    EXPECT_EQ(objects.count("/FT /Btn"), 2);
    // This counts plain text, so a field named /Urgent2 is included.
    EXPECT_EQ(objects.count("/T /Urgent"), 2);
    EXPECT_EQ(objects.count("/V /Yes"), 1);
    EXPECT_EQ(objects.count("/V /No"), 1);
    // This is the second box: its top at 320 gives 521, and its bottom at 330 gives 511.
    EXPECT_TRUE(objects.contains(pdfArray("Rect", "50 511 60 521"))) << "box rectangle";
    // One link and two boxes make three; the link with the empty address adds none.
    EXPECT_EQ(objects.count(QRegularExpression("/P \\d+ 0 R")), 3) << "every annotation names its page";
}

TEST(OutputPage, CheckBoxesShowAndAreFieldsOfTheirOwn)
{
    const QString path = drawPage("check-box-looks", [](DocOutputPage& page) {
        page.drawCheckBox(true, 50, 300, 20, 20);
        page.drawCheckBox(false, 50, 340, 20, 20);
    });
    EXPECT_EQ(qpdfCheck(path), "");
    const QString objects = qdfText(path);
    EXPECT_EQ(objects.count("/AS /Yes"), 1);
    EXPECT_EQ(objects.count("/AS /Off"), 1);
    EXPECT_EQ(objects.count(QRegularExpression("/Off \\d+ 0 R")), 2) << "an off appearance on each box";
    // Both boxes are framed; only the ticked one shows a tick inside.
    const QImage image = renderPage(path);
    // The inner square leaves out a border four pixels wide of the 20 pixel box. Subtracting its
    // dark pixels from those of the whole box counts the frame, and the square alone counts the
    // tick. The second box is drawn 40 lower, hence translated(0, 40).
    const QRect inside(54, 304, 12, 12);
    EXPECT_GT(darkPixels(image, QRect(50, 300, 20, 20)) - darkPixels(image, inside), 40);
    EXPECT_GT(darkPixels(image, QRect(50, 340, 20, 20)) - darkPixels(image, inside.translated(0, 40)), 40);
    EXPECT_GT(darkPixels(image, inside), 10);
    EXPECT_EQ(darkPixels(image, inside.translated(0, 40)), 0);
    // Each box is a field of the form with its state.
    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(path));
    ASSERT_TRUE(document);
    std::unique_ptr<Poppler::Page> first(document->page(0));
    QList<Poppler::FormField*> fields = first->formFields();
    ASSERT_EQ(fields.size(), 2);
    std::vector<bool> states;
    for (Poppler::FormField* field : fields) {
        ASSERT_EQ(field->type(), Poppler::FormField::FormButton);
        states.push_back(static_cast<Poppler::FormFieldButton*>(field)->state());
    }
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_TRUE(objects.contains("/T /Urgent2")) << "the second box is a field of its own";
    // formFields hands the field objects over to the caller. They are deleted here, while their
    // page and document still exist.
    qDeleteAll(fields);
}

// Characters beyond the basic plane draw as the replacement character and
// must measure as it, or the words after them overlap.
TEST(OutputPage, CharactersBeyondTheBasicPlaneMeasureAsTheyAreDrawn)
{
    const char emoji[] = "\xF0\x9F\x98\x80\xF0\x9F\x8E\x89"; // U+1F600 U+1F389
    float measured = 0;
    const QString path = drawPage("beyond-bmp", [&](DocOutputPage& page) {
        measured = page.textWidth(emoji);
        page.drawText(50, 100, emoji);
        // The next word starts one blank after the measured width. If the characters drew wider
        // than they measured, it would run into them.
        page.drawText(50 + measured + page.textWidth(" "), 100, "after");
    });
    const std::vector<PdfWord> words = pdfWords(path);
    ASSERT_EQ(words.size(), 2u) << "the blank between them stays";
    EXPECT_NEAR(words[0].xMax, 50 + measured, 0.5);
    EXPECT_GT(words[1].xMin, words[0].xMax);
}

TEST(OutputPage, TransparencyIsClampedAndStatesAreShared)
{
    ErrorCounter errors;
    const QString path = drawPage(
        "alpha",
        [](DocOutputPage& page) {
            // 6000 calls pass twice through 3000 different values, from 0 to 2999/2999 = 1.
            for (int i = 0; i < 6000; i++)
                page.setAlpha(float(i % 3000) / 2999.0f);
            page.setAlpha(1.7f);
            page.setAlphaPenFill(-0.5f, 0.25f);
            page.setFillColor(0xFF0000);
            page.setAlpha(0.5f);
            page.drawRect(0, 0, 100, 100);
        },
        ErrorCounter::handler);
    EXPECT_EQ(errors.count, 0);
    EXPECT_EQ(qpdfCheck(path), "");
    const QString objects = qdfText(path);
    // So many different values may leave at most 1003 state objects, so values that lie close
    // together have to share one.
    EXPECT_LE(objects.count("/Type /ExtGState"), 1003);
    EXPECT_TRUE(objects.contains(QRegularExpression("/CA 1\\s"))) << "1.7 becomes 1";
    // Red at half opacity over white leaves red at 255 and brings green and blue to about half of
    // 255, which is 128.
    EXPECT_TRUE(nearColor(renderPage(path).pixel(50, 50), qRgb(255, 128, 128), 10));
}

TEST(OutputPage, MonospaceTextKeepsCharactersItsEncodingLacks)
{
    // The arrow, U+2192, stands between two words with accented letters. Comparing the whole
    // extracted line shows that it is neither dropped nor replaced and that its neighbours keep
    // their order.
    const char* text = "na\xC3\xAFve \xE2\x86\x92 caf\xC3\xA9";
    const QString path = drawPage("monospace", [&](DocOutputPage& page) {
        page.setFontType(FontType::Monospace);
        EXPECT_GT(page.textWidth(text), page.textWidth("na"));
        page.drawText(50, 100, text);
    });
    const QString extracted = runTool("pdftotext", {path, "-"}).trimmed();
    EXPECT_EQ(extracted, QString::fromUtf8(text));
}

TEST(OutputPage, GradientsFillTheClipAlongTheirAxis)
{
    const HPDF_GradientStop stops[] = {{0xFF0000, 1, 0}, {0x00FFFFFF, 1, 0.4f}, {0x0000FF, 1, 1}};
    const QString path = drawPage("gradient", [&](DocOutputPage& page) {
        // Path, clip and shading operators are not allowed inside a text object, so the page's
        // text is ended first and begun again afterwards.
        page.endText();
        HPDFX_Page_GSave(page.page());
        // Direct library calls count y from the bottom: 600 to 700 here is 141 to 241 in the
        // rendered image, so the probes at y 190 lie inside the clip.
        HPDF_Page_Rectangle(page.page(), 100, 600, 200, 100);
        HPDF_Page_Clip(page.page());
        HPDF_Page_EndPath(page.page());
        page.setGradient(stops, 3, 100, 700, 300, 700);
        page.setGradient(stops, 1, 100, 700, 300, 700); // too few stops: nothing
        HPDFX_Page_GRestore(page.page());
        page.beginText();
    });
    EXPECT_EQ(qpdfCheck(path), "");
    const QString objects = qdfText(path);
    // Two gradients were requested, but the one with a single stop must paint nothing.
    EXPECT_EQ(objects.count(QRegularExpression("/Sh\\d+ sh")), 1);
    EXPECT_TRUE(objects.contains("/ShadingType 2"));
    // Stops at 0, 0.4 and 1 make two colour ramps joined at 0.4. That gives one number in Bounds
    // and one pair "0 1" for each ramp in Encode.
    EXPECT_TRUE(objects.contains(pdfArray("Bounds", "0.4")));
    EXPECT_TRUE(objects.contains(pdfArray("Encode", "0 1 0 1")));
    EXPECT_TRUE(objects.contains(pdfArray("Extend", "true true")));
    const QImage image = renderPage(path);
    EXPECT_TRUE(nearColor(image.pixel(101, 190), qRgb(255, 0, 0), 12));
    // The axis runs from x 100 to 300, so the white stop at 0.4 lies at 100 + 0.4 * 200 = 180.
    EXPECT_TRUE(nearColor(image.pixel(180, 190), qRgb(255, 255, 255), 12));
    EXPECT_TRUE(nearColor(image.pixel(299, 190), qRgb(0, 0, 255), 12));
    EXPECT_TRUE(nearColor(image.pixel(320, 190), qRgb(255, 255, 255))) << "outside the clip";
}

TEST(OutputPage, TriangleMeshesPaintTheirVertexColours)
{
    // Four points form a fan of two triangles that share the first point: 0, 1, 2 and 0, 2, 3.
    // Each point has three colour bytes, so four points need twelve.
    const float fan[] = {100, 700, 300, 700, 300, 500, 100, 500};
    const unsigned char colors[] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    const QString path = drawPage("mesh", [&](DocOutputPage& page) {
        page.endText();
        page.drawTriangles(fan, 4, colors, 3);
        page.beginText();
    });
    EXPECT_EQ(qpdfCheck(path), "");
    const QImage image = renderPage(path);
    EXPECT_TRUE(nearColor(image.pixel(200, 241), qRgb(255, 0, 0)));
    // Row 290 is y 551 in the file. The edge shared by the triangles is at y 650 for x 150, so
    // this probe falls in the lower triangle, and one that went missing would leave it white.
    EXPECT_TRUE(nearColor(image.pixel(150, 290), qRgb(255, 0, 0))) << "the fan's second triangle";
    EXPECT_TRUE(nearColor(image.pixel(350, 241), qRgb(255, 255, 255)));
}

TEST(OutputPage, ValuesTheLibraryWouldRefuseDoNotFailTheDocument)
{
    ErrorCounter errors;
    const QString path = drawPage(
        "refusable",
        [](DocOutputPage& page) {
            // Text of size 0 measures 0 and is left out of the file, and the next size must take
            // effect as usual.
            page.setFontSize(0);
            EXPECT_EQ(page.textWidth("nothing"), 0.0f);
            page.drawText(10, 100, "Invisible");
            page.setFontSize(400);
            page.drawText(10, 500, "Big");
            page.setPenWidth(-2);
            page.setAlpha(-1);
            page.drawLine(0, 0, 10, 10);
        },
        ErrorCounter::handler);
    EXPECT_EQ(errors.count, 0);
    EXPECT_EQ(qpdfCheck(path), "");
    const QString text = runTool("pdftotext", {path, "-"});
    EXPECT_TRUE(text.contains("Big"));
    EXPECT_FALSE(text.contains("Invisible"));
}

namespace {
// One operation given a number no page can hold; the word after it shows
// whether the rest of the page survived.
struct NonFiniteOperation {
    // Also the word drawn after the operation. It must be a single word, because pdftotext splits
    // at blanks and findWord compares whole words.
    const char* name;
    // An operation that ends the text object has to begin it again before it returns, since the
    // test draws text straight after it.
    std::function<void(DocOutputPage&, float)> draw;
};

const NonFiniteOperation kNonFiniteOperations[] = {
    {"PenWidth", [](DocOutputPage& p, float v) { p.setPenWidth(v); p.drawLine(10, 10, 20, 20); }},
    {"FontSize", [](DocOutputPage& p, float v) { p.setFontSize(v); p.drawText(20, 60, "Sized"); }},
    {"TextAt", [](DocOutputPage& p, float v) { p.drawText(v, 100, "Lost"); p.drawText(50, v, "Lost"); }},
    {"Line", [](DocOutputPage& p, float v) { p.drawLine(v, 10, 20, 20); p.drawLine(10, 10, 20, v); }},
    {"Rect", [](DocOutputPage& p, float v) {
         // Only one argument is bad in each call, so a check of x alone would not hide a missing
         // check of the width or the height.
         p.drawRect(v, 10, 10, 10);
         p.drawRect(10, 10, v, 10);
         p.drawRect(10, 10, 10, v);
     }},
    {"Polygon", [](DocOutputPage& p, float v) {
         const float points[] = {10, 10, v, 20, 30, 40};
         p.drawPolygon(points, 3);
     }},
    {"Circle", [](DocOutputPage& p, float v) { p.drawCircle(v, 50, 10); p.drawCircle(50, 50, v); }},
    {"Image", [](DocOutputPage& p, float v) {
         p.drawImage(TEST_DATA_DIR "/output/square.png", v, 10, 20, 20);
         p.drawImage(TEST_DATA_DIR "/output/square.png", 10, 10, v, 20);
         p.drawImage(TEST_DATA_DIR "/output/square.png", 10, 10, 20, v);
     }},
    {"Link", [](DocOutputPage& p, float v) { p.startLink("https://example.org/", v, 10); p.endLink(40, 20); }},
    {"CheckBox", [](DocOutputPage& p, float v) { p.drawCheckBox(true, 10, 10, v, 10); }},
    {"CheckBoxAddition", [](DocOutputPage& p, float v) {
         p.endText();
         // This calls the library addition directly, past the checks of drawCheckBox, so the
         // addition has to refuse the number itself.
         EXPECT_EQ(HPDFX_Page_CreateCheckBoxAnnot(p.page(), HPDF_TRUE, HPDF_Rect{10, 10, v, 20}), nullptr);
         p.beginText();
     }},
    {"Alpha", [](DocOutputPage& p, float v) { p.setAlpha(v); p.setAlphaPenFill(v, 1); p.setAlpha(1); }},
    {"Gradient", [](DocOutputPage& p, float v) {
         const HPDF_GradientStop stops[] = {{0xFF0000, 1, 0}, {0x0000FF, 1, v}, {0x00FF00, 1, 1}};
         p.endText();
         HPDFX_Page_GSave(p.page());
         // The first call has a bad start of the axis as well as a bad second stop. The next one
         // has a good axis, so the stop alone must be enough for a refusal.
         p.setGradient(stops, 2, v, 700, 300, 700);
         p.setGradient(stops, 3, 100, 700, 300, 700);
         HPDFX_Page_GRestore(p.page());
         p.beginText();
     }},
    {"Triangles", [](DocOutputPage& p, float v) {
         const float fan[] = {100, 700, 300, v, 300, 500};
         const unsigned char colors[] = {255, 0, 0, 255, 0, 0, 255, 0, 0};
         p.endText();
         p.drawTriangles(fan, 3, colors, 3);
         p.beginText();
     }},
};
} // namespace

// The library writes a NaN as bytes that end every reader's parse of the
// page, and an infinity as its largest number: neither may reach the file.
TEST(OutputPage, NonFiniteNumbersLeaveThePageReadable)
{
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    ErrorCounter errors;
    DocOutputDevice device(ErrorCounter::handler);
    // Each value gets a page of its own in the same document, so a single number that slips
    // through spoils the one save they share.
    for (float value : values) {
        auto page = device.newPage();
        float y = 300;
        for (const NonFiniteOperation& operation : kNonFiniteOperations) {
            operation.draw(*page, value);
            // Set again for each word, because the FontSize operation has just passed the bad
            // number as the size.
            page->setFontSize(12);
            // The words stand 20 points apart, from 320 for the first to 580 for the fourteenth,
            // clear of the page's lower edge.
            page->drawText(20, y += 20, operation.name);
        }
    }
    const QString path = tempPdfPath("nonfinite");
    ASSERT_EQ(device.finalize(path.toUtf8().constData()), HPDF_OK);
    EXPECT_EQ(errors.count, 0);
    EXPECT_EQ(qpdfCheck(path), "");
    const QString content = qdfText(path);
    // The letters count only at the start or after white space or a bracket, so a name such as
    // /Info is not taken for an infinity.
    const QRegularExpression nonFinite("(^|[\\s\\[])[-+]?(nan|inf)", QRegularExpression::CaseInsensitiveOption);
    EXPECT_FALSE(content.contains(nonFinite)) << content.toStdString();
    EXPECT_FALSE(content.contains("32767")) << "an infinity written as the library's largest number";
    for (int pageNumber = 1; pageNumber <= 3; pageNumber++) {
        const auto words = pdfWords(path, pageNumber);
        for (const NonFiniteOperation& operation : kNonFiniteOperations)
            EXPECT_NE(findWord(words, operation.name), nullptr) << operation.name << " on page " << pageNumber;
        // "Lost" is drawn only at positions that are not finite, so finding it would mean that
        // some other place had been made up for it.
        EXPECT_EQ(findWord(words, "Lost"), nullptr) << "page " << pageNumber;
    }
}

namespace {
// One object whose numbers go into PDF objects, drawn with one of them at v.
struct RangedObject {
    const char* name;
    const char* marker; // in the file once for each such object made
    std::function<void(DocOutputPage&, float)> draw;
};

// Runs a_paint outside the text object and between a saved and a restored graphics state, so that
// what it changes there does not reach the word drawn next.
void shaded(DocOutputPage& a_page, const std::function<void()>& a_paint)
{
    a_page.endText();
    HPDFX_Page_GSave(a_page.page());
    a_paint();
    HPDFX_Page_GRestore(a_page.page());
    a_page.beginText();
}

// The stops lie at 0 and 1, well within range, so in the entries that use them only the axis can
// go beyond it.
const HPDF_GradientStop kTwoStops[] = {{0xFF0000, 1, 0}, {0x0000FF, 1, 1}};

// Each entry puts v where it becomes a number of the object. CheckBox is ten wide and starts at v
// - 10, so its right edge is v itself. CheckBoxSize starts at -v / 2: for 32768 its edges are
// -16384 and 16384, both within range, and only the width is too large.
const RangedObject kRangedObjects[] = {
    {"Link", "(https://example.org/)", [](DocOutputPage& p, float v) { p.startLink("https://example.org/", v, 10); p.endLink(40, 20); }},
    {"CheckBox", "/Subtype /Widget", [](DocOutputPage& p, float v) { p.drawCheckBox(true, v - 10, 10, 10, 10); }},
    {"CheckBoxSize", "/Subtype /Widget", [](DocOutputPage& p, float v) { p.drawCheckBox(false, -v / 2, 10, v, 10); }},
    {"CheckBoxAddition", "/Subtype /Widget", [](DocOutputPage& p, float v) {
         p.endText();
         HPDFX_Page_CreateCheckBoxAnnot(p.page(), HPDF_TRUE, HPDF_Rect{v - 10, 10, v, 20});
         p.beginText();
     }},
    {"Gradient", "/ShadingType 2", [](DocOutputPage& p, float v) {
         shaded(p, [&] { p.setGradient(kTwoStops, 2, 100, 700, v, 700); });
     }},
    {"GradientBounds", "/ShadingType 2", [](DocOutputPage& p, float v) {
         // Here v is the position of the middle stop, which goes into the Bounds array. At 32767
         // it lies far beyond the last stop, and the object is still expected, because only the
         // range of the number decides.
         const HPDF_GradientStop stops[] = {{0xFF0000, 1, 0}, {0x00FF00, 1, v}, {0x0000FF, 1, 1}};
         shaded(p, [&] { p.setGradient(stops, 3, 100, 700, 300, 700); });
     }},
    {"GradientAddition", "/ShadingType 2", [](DocOutputPage& p, float v) {
         HPDF_Shading shading = HPDFX_LinearGradient_New(p.doc(), kTwoStops, 2, 100, 700, v, 700);
         // A null result means that the numbers were refused, and there is nothing to paint.
         if (shading)
             shaded(p, [&] { HPDFX_Page_SetShading(p.page(), shading); });
     }},
    {"Triangles", "/ShadingType 4", [](DocOutputPage& p, float v) {
         const float fan[] = {100, 700, v, 700, 300, 500};
         const unsigned char colors[] = {255, 0, 0, 255, 0, 0, 255, 0, 0};
         shaded(p, [&] { p.drawTriangles(fan, 3, colors, 3); });
     }},
    {"MeshAddition", "/ShadingType 4", [](DocOutputPage& p, float v) {
         // No triangle is added to this mesh; the shading object itself carries the marker that is
         // counted.
         HPDF_Shading mesh = HPDFX_Shading_New(p.doc(), HPDFX_SHADING_FREE_FORM_TRIANGLE_MESH, HPDF_CS_DEVICE_RGB,
                                               100, v, 500, 700);
         if (mesh)
             shaded(p, [&] { HPDFX_Page_SetShading(p.page(), mesh); });
     }},
};
} // namespace

// The library keeps no real beyond 32767 in a PDF object and then refuses
// the whole save: such an annotation or shading is left out, one within the
// range is made as before.
TEST(OutputPage, ObjectsBeyondTheLibraryRangeAreLeftOut)
{
    // 32767 still belongs to the range, 32768 is the next whole number, and -40000 tries the
    // negative side. A float holds all three exactly.
    const struct {
        float value;
        bool kept;
    } values[] = {{32767, true}, {32768, false}, {-40000, false}};
    for (const auto& value : values) {
        SCOPED_TRACE(value.value);
        ErrorCounter errors;
        DocOutputDevice device(ErrorCounter::handler);
        testing::internal::CaptureStdout();
        {
            // The inner block releases the page before the captured output is fetched and the
            // device saves, so messages from drawing and from the release are both caught.
            auto page = device.newPage();
            float y = 100;
            for (const RangedObject& object : kRangedObjects) {
                object.draw(*page, value.value);
                page->setFontSize(12);
                page->drawText(20, y += 20, object.name);
            }
        }
        const std::string out = testing::internal::GetCapturedStdout();
        const QString path = tempPdfPath("ranged");
        ASSERT_EQ(device.finalize(path.toUtf8().constData()), HPDF_OK);
        EXPECT_EQ(errors.count, 0);
        EXPECT_EQ(qpdfCheck(path), "");
        const QString content = qdfText(path);
        const auto words = pdfWords(path);
        for (const RangedObject& object : kRangedObjects) {
            // Objects that share a marker cannot be told apart in the file, so the expected number
            // is the sum over all of them. At 32767 that is one link, three widgets, three
            // shadings of type 2 and two of type 4; beyond the range each sum is 0.
            int made = 0;
            for (const RangedObject& other : kRangedObjects)
                made += value.kept && QString(other.marker) == object.marker;
            EXPECT_EQ(content.count(object.marker), made) << object.name;
            // The word must be there whether or not its object was made, which shows that leaving
            // one out does not disturb the text after it.
            EXPECT_NE(findWord(words, object.name), nullptr) << object.name;
        }
        // Both sides are truth values: the message must appear when the link is left out and must
        // be absent when it is made.
        EXPECT_EQ(out.find("a link lies beyond 32767 points; it is left out\n") != std::string::npos, !value.kept)
            << out;
    }
}
