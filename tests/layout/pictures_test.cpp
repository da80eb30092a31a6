// A document that names a damaged picture beside a valid interlaced one is
// laid out and saved whole.
#include "LayoutHarness.h"
#include "TestPictures.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <png.h>
#include <poppler-qt5.h>
#include <memory>

namespace {

// Lays out one document with two pictures, one intact and one with a bit flipped in its compressed
// data, and examines the PDF in two ways: the words PdfProbe finds and the colours counted on a
// page rendered by Poppler. The intact picture must show as pixels, the damaged one as its alt
// text. The count masks out alpha, so only red, green and blue have to match.
int pixelsOf(const QImage& a_image, QRgb a_color)
{
    int count = 0;
    for (int y = 0; y < a_image.height(); ++y)
        for (int x = 0; x < a_image.width(); ++x)
            count += (a_image.pixel(x, y) & 0xFFFFFF) == (a_color & 0xFFFFFF) ? 1 : 0;
    return count;
}

TEST(Pictures, DamagedOneGivesItsAltTextAndTheDocumentIsSaved)
{
    QTemporaryDir resources;
    ASSERT_TRUE(QDir(resources.path()).mkpath("Documents"));
    // 160 pixels square, four to a point: 40 points, each quadrant 20 points square.
    const Quadrants colours{qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)};
    std::vector<unsigned char> png = quadrantPng({PNG_COLOR_TYPE_RGB, 8, true}, colours, 80);
    ASSERT_TRUE(writeBytes(resources.filePath("Documents/interlaced.png"), png));
    const size_t idat = pngChunk(png, "IDAT");
    ASSERT_NE(idat, std::string::npos);
    // A PNG chunk opens with four bytes of length and four of type, so idat + 8 is the first data
    // byte. The flipped bit makes the stored CRC wrong.
    png[idat + 8 + pngChunkLength(png, idat) / 2] ^= 0x10;
    ASSERT_TRUE(writeBytes(resources.filePath("Documents/damaged.png"), png));
    const QByteArray bundle = qgetenv("TARNIVELLE_RESOURCES");
    qputenv("TARNIVELLE_RESOURCES", QFile::encodeName(resources.path()));

    const LayoutRun run = layOut("<p>Before</p><p><img src=\"interlaced.png\" alt=\"Interlaced\" /></p>"
                                 "<p><img src=\"damaged.png\" alt=\"Damaged\" /></p><p>After</p>",
                                 "damaged-picture");
    // Restored before the first check on the run, because a failing ASSERT leaves the test at
    // once.
    qputenv("TARNIVELLE_RESOURCES", bundle);
    ASSERT_EQ(run.saveStatus, 0);
    PdfProbe probe(run.pdfPath);
    for (const char* word : {"Before", "Damaged", "After"})
        EXPECT_TRUE(probe.find(word)) << word;
    EXPECT_FALSE(probe.find("Interlaced")) << "the valid picture is drawn, not replaced by its text";

    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(run.pdfPath));
    ASSERT_TRUE(document);
    std::unique_ptr<Poppler::Page> page(document->page(0));
    const QImage image = page->renderToImage(72, 72);
    // At 72 dpi a pixel is a point: two quadrants of 20 by 20 give 800 pixels of each colour, and
    // 500 leaves room for blended edges.
    EXPECT_GT(pixelsOf(image, qRgb(255, 0, 0)), 500);
    EXPECT_GT(pixelsOf(image, qRgb(0, 0, 255)), 500);
}

} // namespace
