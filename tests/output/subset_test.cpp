// Embedded faces hold only the glyphs drawn; widths, glyph maps and text
// maps only the codes drawn; readers show and extract the same text.
#include "DocOutput.h"
#include "PdfFonts.h"
#include "PdfProbe.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>

namespace {

// One text to draw. The name does double duty as the test's suffix, which GoogleTest limits to
// letters, digits and underscores and wants unique, and as the name handed to tempPdfPath.
struct SubsetCase {
    const char* name;
    const char* text;
};

// GoogleTest picks this up to print a failing parameter by name; without it the message would show
// the raw bytes of two pointers.
void PrintTo(const SubsetCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

// Draws one UTF-8 text on a page of its own and saves it, returning the path for the probes. A
// failed save is recorded with EXPECT, so the path still comes back and the caller's checks run
// on.
QString drawn(const char* a_name, const char* a_text, float a_size = 14)
{
    DocOutputDevice device;
    auto page = device.newPage();
    page->setFontType(FontType::Regular);
    page->setFontSize(a_size);
    page->drawText(50, 150, a_text);
    page.reset();
    const QString path = tempPdfPath(a_name);
    EXPECT_EQ(device.finalize(path.toUtf8().constData()), HPDF_OK);
    return path;
}

// The codes the W arrays of the file give widths for ("c [w ...]" runs).
std::set<int> codesWithWidths(const QString& a_qdf)
{
    // Two patterns work in turn: the first takes the whole array, the second cuts it into runs.
    // From "/W [ 72 [ 722 ] 101 [ 556 222 ] ]" come the codes 72, 101 and 102. An array that uses
    // the other form, "first last width", does not match the first pattern and adds nothing.
    std::set<int> codes;
    static const QRegularExpression widths("/W \\[((?:\\s*\\d+\\s*\\[[-\\d\\s.]*\\])*)\\s*\\]");
    static const QRegularExpression run("(\\d+)\\s*\\[([-\\d\\s.]*)\\]");
    auto arrays = widths.globalMatch(a_qdf);
    while (arrays.hasNext()) {
        auto runs = run.globalMatch(arrays.next().captured(1));
        while (runs.hasNext()) {
            const QRegularExpressionMatch m = runs.next();
            // The number of widths in a run gives its number of codes. Empty parts are skipped
            // because blanks or line ends next to the brackets would otherwise count as widths.
            const int count = m.captured(2).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).size();
            for (int i = 0; i < count; i++)
                codes.insert(m.captured(1).toInt() + i);
        }
    }
    return codes;
}

// The length of a stream object of a qpdf --qdf text (0 when not found).
int streamLength(const QString& a_qdf, const QString& a_object)
{
    // The length is an indirect reference, so it takes two lookups: "12 0 obj" names 13 as its
    // length object, and "13 0 obj" holds the number. The leading line end keeps object 2 from
    // matching inside "12 0 obj".
    const QRegularExpression lengthRef("\n" + a_object + " 0 obj\n<<\n  /Length (\\d+) 0 R\n");
    const QString lengthObject = lengthRef.match(a_qdf).captured(1);
    const QRegularExpression length("\n" + lengthObject + " 0 obj\n(\\d+)\n");
    // A failed match captures an empty text, which toInt turns into 0, so both lookups end in the
    // same result when nothing is found.
    return lengthObject.isEmpty() ? 0 : length.match(a_qdf).captured(1).toInt();
}

class FaceSubsets : public ::testing::TestWithParam<SubsetCase> {};

TEST_P(FaceSubsets, EmbedOnlyTheGlyphsDrawnAndReadBackTheSame)
{
    const SubsetCase& c = GetParam();
    const QString path = drawn(c.name, c.text);
    // Starts at a failing value, so a code that was not filled in cannot pass for success.
    int exitCode = -1;
    runTool("qpdf", {"--check", path}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(fontsNotEmbeddedAsSubsets(path), std::vector<QString>());
    // pdftotext ends its output with a line end and a form feed, hence the trimming.
    EXPECT_EQ(runTool("pdftotext", {path, "-"}).trimmed(), QString::fromUtf8(c.text));
    const std::vector<QByteArray> fonts = embeddedTrueTypeFonts(path);
    // Without this the loop below would pass on a file with no embedded font at all.
    ASSERT_FALSE(fonts.empty());
    for (const QByteArray& font : fonts) {
        // Whole faces hold hundreds or thousands of glyphs.
        const int glyphs = trueTypeGlyphCount(font);
        // More than one glyph means something besides the missing glyph is there. The upper bound
        // counts UTF-16 units and adds 8 for glyphs that have no code of their own in the text,
        // such as the missing glyph or the parts of a composed one: "Hello" may take up to 13.
        EXPECT_GT(glyphs, 1);
        EXPECT_LE(glyphs, int(QString::fromUtf8(c.text).size()) + 8);
    }
}

// The texts take in several scripts, a joined Devanagari cluster and U+0378, a code point with no
// character assigned. That last literal is split before the B because a hexadecimal escape runs on
// as long as hexadecimal digits follow.
INSTANTIATE_TEST_SUITE_P(Scripts, FaceSubsets,
                         ::testing::Values(SubsetCase{"Latin", "Hello"},
                                           SubsetCase{"Cjk", "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\xAE\xE6\x9C\xAC"},
                                           SubsetCase{"Devanagari",
                                                      "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D"
                                                      "\xE0\xA4\xA4\xE0\xA5\x87"},
                                           SubsetCase{"Symbols", "x\xE2\x86\x92y \xE2\x88\x91\xE2\x89\xA4"
                                                                 "\xE2\x82\xAC\xC2\xA9"},
                                           SubsetCase{"NoFontHasIt", "A\xCD\xB8" "B"}),
                         [](const ::testing::TestParamInfo<SubsetCase>& a_info) { return a_info.param.name; });

TEST(FaceSubsetMaps, WidthsAndGlyphMapCoverOnlyTheCodesDrawn)
{
    const QString path = drawn("widths", "Hello");
    const QString qdf = qdfText(path);
    // Begins as every code with a width and loses the four letters of "Hello"; what remains was
    // not drawn. The comparison with letters works because the codes here equal the character
    // values.
    std::set<int> others = codesWithWidths(qdf);
    EXPECT_FALSE(others.empty());
    for (char drawn : {'H', 'e', 'l', 'o'})
        others.erase(drawn);
    EXPECT_EQ(others, std::set<int>()) << "codes never drawn have widths";
    // The glyph map runs up to the last code drawn, two bytes a code.
    static const QRegularExpression mapRef("/CIDToGIDMap (\\d+) 0 R");
    // The map is a stream of its own, so the font names it by object number and streamLength
    // follows that number.
    const QString map = mapRef.match(qdf).captured(1);
    ASSERT_FALSE(map.isEmpty());
    // The map is indexed by code from 0, so the gaps between drawn codes take room too. The
    // highest letter, o, is 111: 112 entries of two bytes make 224.
    EXPECT_EQ(streamLength(qdf, map), 2 * ('o' + 1));
}

TEST(FaceSubsetMaps, AComposedGlyphKeepsItsParts)
{
    // In the CJK font this character is built of two other glyphs.
    const char* const han = "\xE6\xBC\xA2";
    // The large size gives the strokes enough dark pixels to count.
    const QString path = drawn("composite", han, 72);
    const std::vector<PdfWord> words = pdfWords(path);
    ASSERT_EQ(words.size(), 1u);
    // Word boxes serve directly as pixel positions, which holds for a rendering of one pixel a
    // point. QRect includes its bottom right corner, so 1 is taken off to stay inside the word.
    const QRect box(QPoint(int(words[0].xMin), int(words[0].yMin)),
                    QPoint(int(words[0].xMax) - 1, int(words[0].yMax) - 1));
    const int ink = darkPixels(renderPage(path), box);
    const double area = (words[0].xMax - words[0].xMin) * (words[0].yMax - words[0].yMin);
    // A twentieth of the box is a low bar: a box of 72 by 72 needs 260 dark pixels. A composed
    // glyph whose parts were dropped would still extract as text but leave the box blank.
    EXPECT_GT(ink, area / 20) << "the glyph's strokes are drawn";
    for (const QByteArray& font : embeddedTrueTypeFonts(path))
        EXPECT_GE(trueTypeGlyphCount(font), 4) << "the missing glyph, the character and its two parts";
}

TEST(FaceSubsetMaps, ManyScatteredCodesStillExtract)
{
    // More runs of codes than the text map of every code has ranges.
    DocOutputDevice device;
    auto page = device.newPage();
    QString all;
    for (int line = 0; line < 10; line++) {
        QString text;
        for (int i = 0; i < 30; i++)
            text += QChar(0x4E00 + 2 * (30 * line + i) + (line % 2) * 0x800);
        page->drawText(40, 60 + 20 * line, text.toUtf8().constData());
        all += text;
    }
    page.reset();
    const QString path = tempPdfPath("scattered");
    ASSERT_EQ(device.finalize(path.toUtf8().constData()), HPDF_OK);
    // The line ends come from the page layout and are not in the drawn text, so white space is
    // removed before comparing.
    EXPECT_EQ(runTool("pdftotext", {path, "-"}).remove(QRegularExpression("\\s")), all);
    EXPECT_EQ(fontsNotEmbeddedAsSubsets(path), std::vector<QString>());
}

TEST(FaceSubsetMaps, ASecondSaveWritesTheSameSubsets)
{
    DocOutputDevice device;
    auto page = device.newPage();
    page->drawText(50, 150, "Twice \xE6\xBC\xA2");
    page.reset();
    // One mebibyte of room. The length goes in as that room and comes back as the number of bytes
    // written, which the comparison below uses to cut the buffer.
    std::vector<char> buffer(1 << 20);
    HPDF_UINT32 length = HPDF_UINT32(buffer.size());
    ASSERT_EQ(device.finalize(buffer.data(), &length), HPDF_OK);
    const QString path = tempPdfPath("twice");
    // The same device is saved again, now to a file. Subsetting during the first save must leave
    // the glyphs and codes it works from intact, or the two outputs would differ.
    ASSERT_EQ(device.finalize(path.toUtf8().constData()), HPDF_OK);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(buffer.data(), int(length)));
    EXPECT_EQ(fontsNotEmbeddedAsSubsets(path), std::vector<QString>());
    EXPECT_EQ(runTool("pdftotext", {path, "-"}).trimmed(), QString::fromUtf8("Twice \xE6\xBC\xA2"));
}

} // namespace
