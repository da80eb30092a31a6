// Pictures of every PNG kind are drawn with their transparency; damaged
// ones, and names that are no regular file, are reported and left out while
// the rest of the document is saved.
#include "DocOutput.h"
#include "PdfProbe.h"
#include "TestPictures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Damage { None, CutShort, ChangedByte, BadCrc, BrokenStream, HugeClaim, Empty, NotAPng, Folder, Fifo, TooLarge };

struct PictureCase {
    const char* name;
    PngKind kind;
    Quadrants quadrants;
    Damage damage = Damage::None;
    const char* reason = nullptr; // what the refusal must say besides the message
};

const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kYellow = qRgb(255, 255, 0);
const QRgb kWhite = qRgb(255, 255, 255), kBlack = qRgb(0, 0, 0), kGrey = qRgb(128, 128, 128);

const PngKind kRgb{PNG_COLOR_TYPE_RGB, 8};
const Quadrants kOpaque{kRed, kBlue, kYellow, kWhite};
const Quadrants kHalfTransparent{qRgba(255, 0, 0, 128), qRgba(0, 0, 255, 128), qRgba(255, 255, 0, 128),
                                 qRgba(255, 255, 255, 128)};

const PictureCase kPictures[] = {
    {"InterlacedRgb", {PNG_COLOR_TYPE_RGB, 8, true}, kOpaque},
    {"SixteenBitRgbAlpha", {PNG_COLOR_TYPE_RGB_ALPHA, 16}, {kRed, qRgba(0, 0, 255, 0), kYellow, qRgba(0, 0, 255, 128)}},
    {"SixteenBitRgbInterlaced", {PNG_COLOR_TYPE_RGB, 16, true}, kOpaque},
    {"GreyAlpha", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}, {kBlack, qRgba(255, 255, 255, 0), kGrey, qRgba(0, 0, 0, 128)}},
    {"OneBitGreyInterlaced", {PNG_COLOR_TYPE_GRAY, 1, true}, {kBlack, kWhite, kWhite, kBlack}},
    {"SixteenBitGreyWithKey", {PNG_COLOR_TYPE_GRAY, 16, false, true}, {kBlack, qRgba(255, 255, 255, 0), kGrey, kBlack}},
    {"PaletteWithTransparency", {PNG_COLOR_TYPE_PALETTE, 4}, {kRed, qRgba(0, 0, 255, 0), kYellow, qRgba(0, 0, 255, 128)}},
    {"TwoBitPaletteInterlaced", {PNG_COLOR_TYPE_PALETTE, 2, true}, kOpaque},
    {"RgbWithKey", {PNG_COLOR_TYPE_RGB, 8, false, true}, {kRed, qRgba(0, 0, 255, 0), kYellow, kWhite}},
    {"Rgba", {PNG_COLOR_TYPE_RGB_ALPHA, 8}, {qRgba(255, 0, 0, 0), kBlue, qRgba(255, 255, 0, 128), kWhite}},
    {"OpaqueRgba", {PNG_COLOR_TYPE_RGB_ALPHA, 8}, kOpaque},
    {"HalfTransparentRgba", {PNG_COLOR_TYPE_RGB_ALPHA, 8}, kHalfTransparent},
    {"HalfTransparentPalette", {PNG_COLOR_TYPE_PALETTE, 8}, kHalfTransparent},
    // The kinds whose own data goes into the PDF.
    {"Rgb", kRgb, kOpaque},
    {"Grey", {PNG_COLOR_TYPE_GRAY, 8}, {kBlack, kWhite, kGrey, kBlack}},
    {"FourBitGrey", {PNG_COLOR_TYPE_GRAY, 4}, {kBlack, kWhite, kGrey, kBlack}},
    {"OneBitGrey", {PNG_COLOR_TYPE_GRAY, 1}, {kBlack, kWhite, kWhite, kBlack}},
    {"Palette", {PNG_COLOR_TYPE_PALETTE, 8}, kOpaque},
    {"TwoBitPalette", {PNG_COLOR_TYPE_PALETTE, 2}, kOpaque},
    {"OneBitPalette", {PNG_COLOR_TYPE_PALETTE, 1}, {kRed, kBlue, kBlue, kRed}},
    {"CutShort", kRgb, kOpaque, Damage::CutShort},
    {"ChangedByte", kRgb, kOpaque, Damage::ChangedByte},
    {"BadCrc", kRgb, kOpaque, Damage::BadCrc},
    {"BrokenStream", kRgb, kOpaque, Damage::BrokenStream},
    {"HugeClaim", kRgb, kOpaque, Damage::HugeClaim},
    {"Empty", kRgb, kOpaque, Damage::Empty},
    {"NotAPng", kRgb, kOpaque, Damage::NotAPng},
    {"Folder", kRgb, kOpaque, Damage::Folder},
    {"Fifo", kRgb, kOpaque, Damage::Fifo},
    {"TooLarge", kRgb, kOpaque, Damage::TooLarge, "the file is larger than a picture may be"},
};

void put32(std::vector<unsigned char>& a_png, size_t a_at, unsigned long a_value)
{
    for (int i = 0; i < 4; ++i)
        a_png[a_at + size_t(i)] = (unsigned char)(a_value >> (24 - 8 * i));
}

// The case's picture, or what stands in its place, at a_path.
bool makePicture(const PictureCase& a_case, const QString& a_path)
{
    switch (a_case.damage) {
    case Damage::Folder: return QDir().mkpath(a_path);
    case Damage::Fifo: return mkfifo(QFile::encodeName(a_path).constData(), 0600) == 0;
    case Damage::Empty: return writeBytes(a_path, {});
    case Damage::NotAPng: {
        const std::string text = "this is plain text, not a picture\n";
        return writeBytes(a_path, std::vector<unsigned char>(text.begin(), text.end()));
    }
    default: break;
    }
    std::vector<unsigned char> png = quadrantPng(a_case.kind, a_case.quadrants);
    const size_t idat = pngChunk(png, "IDAT"), data = idat + 8;
    if (png.empty() || idat == std::string::npos)
        return false;
    switch (a_case.damage) {
    case Damage::CutShort: png.resize(data + pngChunkLength(png, idat) / 2); break;
    case Damage::ChangedByte: png[data + pngChunkLength(png, idat) / 2] ^= 0x10; break;
    case Damage::BadCrc: png[data + pngChunkLength(png, idat)] ^= 0x10; break;
    case Damage::BrokenStream:
        png[data + 1] ^= 0x01; // the zlib header's check fails; the chunk's CRC is right
        mendPngChunk(png, idat);
        break;
    case Damage::HugeClaim:
        put32(png, 16, 100000);
        put32(png, 20, 100000);
        mendPngChunk(png, 8);
        break;
    default: break;
    }
    if (!writeBytes(a_path, png))
        return false;
    // A valid picture with a hole after it: refused by its size before a
    // byte of it is read, so the 513 MiB never take memory or time.
    return a_case.damage != Damage::TooLarge || truncate(QFile::encodeName(a_path).constData(), off_t(513) << 20) == 0;
}

bool drawn(const PictureCase& a_case) { return a_case.damage == Damage::None; }
bool grey(const PictureCase& a_case) { return !(a_case.kind.colorType & PNG_COLOR_MASK_COLOR); }
bool masked(const PictureCase& a_case)
{
    for (QRgb color : a_case.quadrants)
        if (qAlpha(color) != 255)
            return true;
    return false;
}

// Samples PDF reads as PNG stores them pass into it as the file has them.
bool plain(const PictureCase& a_case)
{
    return a_case.kind.bitDepth <= 8 && !a_case.kind.interlaced && !a_case.kind.keyed &&
           !(a_case.kind.colorType & PNG_COLOR_MASK_ALPHA) && !masked(a_case);
}

// The colour a quadrant shows over the rectangle beneath it.
QRgb shown(const PictureCase& a_case, QRgb a_color)
{
    const int alpha = qAlpha(a_color);
    auto mix = [&](int a_picture, int a_beneath) { return (a_picture * alpha + a_beneath * (255 - alpha)) / 255; };
    if (grey(a_case))
        a_color = qRgba(qRed(a_color), qRed(a_color), qRed(a_color), alpha);
    return qRgb(mix(qRed(a_color), qRed(kBeneathPicture)), mix(qGreen(a_color), qGreen(kBeneathPicture)),
                mix(qBlue(a_color), qBlue(kBeneathPicture)));
}

// The dictionaries of the file's image objects, from the qdf form or as
// the file has them.
QStringList imageObjects(const QString& a_pdf)
{
    QStringList images;
    for (const QString& object : a_pdf.split("endobj")) {
        if (object.contains("/Subtype /Image"))
            images << object.left(object.indexOf("stream"));
    }
    return images;
}

class PictureTest : public ::testing::TestWithParam<PictureCase> {
protected:
    QTemporaryDir m_folder;
};

// The picture covers 160 points square at (100, 100) over a green
// rectangle: ten points to a pixel, each quadrant 80 points square.
TEST_P(PictureTest, DrawnOrReportedAndTheDocumentIsSaved)
{
    const PictureCase& picture = GetParam();
    const QString path = m_folder.filePath(QString(picture.name) + ".png");
    ASSERT_TRUE(makePicture(picture, path));
    const QByteArray pathBytes = QFile::encodeName(path);

    DocOutputDevice device;
    float width = 0, height = 0;
    bool sized = false;
    testing::internal::CaptureStdout();
    {
        auto page = device.newPage();
        sized = drawOverRectangle(*page, pathBytes.constData(), width, height);
        page->setFillColor(0);
        page->drawText(100, 400, "After");
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string refused = "image file couldn't be loaded: " + pathBytes.toStdString() + "\n";
    EXPECT_FALSE(device.failed());
    const QString pdf = tempPdfPath(picture.name);
    ASSERT_EQ(device.finalize(QFile::encodeName(pdf).constData()), HPDF_OK);
    EXPECT_EQ(qpdfCheck(pdf), "");
    EXPECT_TRUE(runTool("pdftotext", {pdf, "-"}).contains("After"));
    const QStringList images = imageObjects(qdfText(pdf));
    QFile saved(pdf);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    const QStringList written = imageObjects(QString::fromLatin1(bytes.constData(), bytes.size()));

    if (!drawn(picture)) {
        EXPECT_FALSE(sized);
        EXPECT_NE(printed.find(refused), std::string::npos) << printed;
        EXPECT_TRUE(images.isEmpty()) << images.join("\n").toStdString();
        if (picture.reason) {
            EXPECT_NE(printed.find(picture.reason), std::string::npos) << printed;
        }
        return;
    }
    EXPECT_TRUE(sized);
    EXPECT_EQ(width, 2 * kQuadrantPixels);
    EXPECT_EQ(height, 2 * kQuadrantPixels);
    EXPECT_EQ(printed.find("couldn't be loaded"), std::string::npos) << printed;
    // No 16-bit samples, grey kept grey, and a soft mask only for transparency.
    ASSERT_EQ(images.size(), masked(picture) ? 2 : 1) << images.join("\n").toStdString();
    for (const QString& image : images)
        EXPECT_FALSE(image.contains("/BitsPerComponent 16")) << image.toStdString();
    const QString colour = masked(picture) ? images.filter("/SMask").value(0) : images.value(0);
    EXPECT_EQ(colour.contains("/DeviceRGB"), !grey(picture)) << colour.toStdString();
    // Each stream deflated once; the file's own rows keep their PNG filters
    // and a palette stays one, and the mask is plain samples.
    ASSERT_EQ(written.size(), images.size());
    const QString ownColour = masked(picture) ? written.filter("/SMask").value(0) : written.value(0);
    EXPECT_EQ(ownColour.contains("/Predictor 15"), plain(picture)) << ownColour.toStdString();
    EXPECT_EQ(ownColour.contains("/Indexed"), plain(picture) && picture.kind.colorType == PNG_COLOR_TYPE_PALETTE)
        << ownColour.toStdString();
    for (const QString& image : written) {
        EXPECT_EQ(image.count("/FlateDecode"), 1) << image.toStdString();
        EXPECT_EQ(image.contains("/DecodeParms"), plain(picture) && image == ownColour) << image.toStdString();
    }

    const QImage rendered = renderPage(pdf);
    const QPoint centres[] = {{140, 140}, {220, 140}, {140, 220}, {220, 220}};
    for (int q = 0; q < 4; ++q) {
        const QRgb expected = shown(picture, picture.quadrants[q]);
        const QRgb pixel = rendered.pixel(centres[q]);
        EXPECT_TRUE(nearColor(pixel, expected, 12))
            << "quadrant " << q << " is " << std::hex << pixel << ", expected " << expected;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PictureTest, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<PictureCase>& a_info) { return std::string(a_info.param.name); });

} // namespace
