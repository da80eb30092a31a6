// Pictures of every PNG kind are drawn with their transparency; damaged
// ones, and names that are no regular file, are reported and left out while
// the rest of the document is saved.
#include "DocOutput.h"
#include "PdfProbe.h"
#include "TestPictures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <png.h>
#include <map>
#include <set>
#include <zlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// SplitData and BadAdlerAfterTheRows leave the picture drawable.
enum class Damage {
    None,
    SplitData,
    BadAdlerAfterTheRows,
    BadAdler,
    CutShort,
    ChangedByte,
    BadCrc,
    BrokenStream,
    HugeClaim,
    Empty,
    NotAPng,
    Folder,
    Fifo,
    TooLarge
};

struct PictureCase {
    const char* name;
    PngKind kind;
    Quadrants quadrants;
    Damage damage = Damage::None;
    const char* reason = nullptr; // what the refusal must say besides the message
    int quadrantPixels = kQuadrantPixels;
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
    // The mask's opaque rows come before the first that is not.
    {"OpaqueTopRgba", {PNG_COLOR_TYPE_RGB_ALPHA, 8}, {kRed, kBlue, qRgba(255, 255, 0, 0), qRgba(255, 255, 255, 128)}},
    // Rows that every PNG filter fits in places, colours and mask.
    {"TexturedRgba", {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true},
     {kRed, qRgba(0, 0, 255, 100), kYellow, qRgba(255, 255, 255, 200)}},
    {"TexturedSixteenBitGreyAlpha", {PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false, true},
     {kGrey, qRgba(200, 0, 0, 90), kWhite, kBlack}},
    {"TexturedInterlacedRgb", {PNG_COLOR_TYPE_RGB, 8, true, false, true}, kOpaque},
    // Enough rows for zlib to be told of grain and of flat parts in turn.
    {"LargeTexturedRgba", {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true},
     {kRed, kBlue, qRgba(0, 0, 255, 90), kWhite}, Damage::None, nullptr, 100},
    // The kinds whose own data goes into the PDF.
    {"Rgb", kRgb, kOpaque},
    {"Grey", {PNG_COLOR_TYPE_GRAY, 8}, {kBlack, kWhite, kGrey, kBlack}},
    {"FourBitGrey", {PNG_COLOR_TYPE_GRAY, 4}, {kBlack, kWhite, kGrey, kBlack}},
    {"OneBitGrey", {PNG_COLOR_TYPE_GRAY, 1}, {kBlack, kWhite, kWhite, kBlack}},
    {"Palette", {PNG_COLOR_TYPE_PALETTE, 8}, kOpaque},
    {"TwoBitPalette", {PNG_COLOR_TYPE_PALETTE, 2}, kOpaque},
    {"OneBitPalette", {PNG_COLOR_TYPE_PALETTE, 1}, {kRed, kBlue, kBlue, kRed}},
    {"TexturedRgb", {PNG_COLOR_TYPE_RGB, 8, false, false, true}, kOpaque},
    // Data over several IDAT chunks goes in whole.
    {"SplitData", kRgb, kOpaque, Damage::SplitData},
    {"CutShort", kRgb, kOpaque, Damage::CutShort},
    {"ChangedByte", kRgb, kOpaque, Damage::ChangedByte},
    {"BadCrc", kRgb, kOpaque, Damage::BadCrc},
    // The zlib stream's check is wrong, in a chunk of its own after the
    // rows: libpng gives every row and only warns, so the picture is drawn
    // from its decoded rows, never from the file's data.
    {"BadAdlerAfterTheRows", kRgb, kOpaque, Damage::BadAdlerAfterTheRows},
    // The zlib stream's check after the rows is wrong: every row comes out,
    // but libpng refuses the file, and its data must not go into the PDF.
    {"BadAdler", kRgb, kOpaque, Damage::BadAdler, "incorrect data check"},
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
    std::vector<unsigned char> png = quadrantPng(a_case.kind, a_case.quadrants, a_case.quadrantPixels);
    const size_t idat = pngChunk(png, "IDAT"), data = idat + 8;
    if (png.empty() || idat == std::string::npos)
        return false;
    switch (a_case.damage) {
    case Damage::BadAdler: {
        png[data + pngChunkLength(png, idat) - 1] ^= 0x01; // the stream's last byte, its Adler-32's
        mendPngChunk(png, idat);
        break;
    }
    case Damage::BadAdlerAfterTheRows:
        png[data + pngChunkLength(png, idat) - 1] ^= 0x01;
        mendPngChunk(png, idat);
        splitPngDataTail(png, 4);
        break;
    case Damage::SplitData: splitPngData(png, 3); break;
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

bool drawn(const PictureCase& a_case)
{
    return a_case.damage == Damage::None || a_case.damage == Damage::SplitData ||
           a_case.damage == Damage::BadAdlerAfterTheRows;
}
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
    return a_case.damage != Damage::BadAdlerAfterTheRows && a_case.kind.bitDepth <= 8 && !a_case.kind.interlaced && !a_case.kind.keyed &&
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

// The dictionaries of the file's image objects, from the qdf form.
QStringList imageObjects(const QString& a_pdf)
{
    QStringList images;
    for (const QString& object : a_pdf.split("endobj")) {
        if (object.contains("/Subtype /Image"))
            images << object.left(object.indexOf("stream"));
    }
    return images;
}

// An image object as the file holds it: its dictionary and its stream.
struct WrittenImage {
    QString dictionary;
    QByteArray stream;
};

std::vector<WrittenImage> writtenImages(const QByteArray& a_pdf)
{
    std::vector<WrittenImage> images;
    const QRegularExpression length("/Length (\\d+) 0 R");
    for (int at = a_pdf.indexOf("/Subtype /Image"); at >= 0; at = a_pdf.indexOf("/Subtype /Image", at + 1)) {
        const int begin = a_pdf.lastIndexOf(" obj", at);
        const int data = a_pdf.indexOf("stream\r\n", at);
        WrittenImage image;
        image.dictionary = QString::fromLatin1(a_pdf.mid(begin, data - begin));
        const QByteArray lengthObject = "\n" + length.match(image.dictionary).captured(1).toLatin1() + " 0 obj\n";
        const int value = a_pdf.indexOf(lengthObject) + lengthObject.size();
        image.stream = a_pdf.mid(data + 8, a_pdf.mid(value, 20).split('\n').value(0).toInt());
        images.push_back(image);
    }
    return images;
}

// The PNG filter types of a predicted stream's rows.
std::set<int> filterTypes(const QByteArray& a_stream, int a_rowBytes, int a_rows)
{
    std::vector<unsigned char> rows(size_t(a_rowBytes + 1) * size_t(a_rows));
    uLongf size = uLongf(rows.size());
    std::set<int> types;
    const auto* packed = reinterpret_cast<const Bytef*>(a_stream.constData());
    if (uncompress(rows.data(), &size, packed, uLong(a_stream.size())) != Z_OK)
        return types;
    for (size_t at = 0; at < size; at += size_t(a_rowBytes) + 1)
        types.insert(rows[at]);
    return types;
}

// The picture's samples and its soft mask as poppler takes them from the
// PDF, pixel for pixel against the file as Qt's own reader decodes it.
void expectExactPixels(const QString& a_pdf, const QString& a_png, bool a_grey)
{
    const QString prefix = a_pdf + "-image";
    runTool("pdfimages", {"-png", a_pdf, prefix});
    QStringList types;
    bool bits = false; // pdfimages gives 1-bit indices as black and white
    for (const QString& line : runTool("pdfimages", {"-list", a_pdf}).split('\n').mid(2)) {
        const QStringList columns = line.simplified().split(' ');
        if (columns.size() > 7) {
            types << columns[2];
            bits = bits || (columns[5] == "index" && columns[7] == "1");
        }
    }
    const QImage expected = QImage(a_png).convertToFormat(QImage::Format_ARGB32);
    const bool masked = expected.hasAlphaChannel() && [&] {
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if (qAlpha(expected.pixel(x, y)) != 255)
                    return true;
        return false;
    }();
    ASSERT_EQ(types, masked ? QStringList({"image", "smask"}) : QStringList({"image"}));
    const QImage colour = QImage(prefix + "-000.png").convertToFormat(QImage::Format_ARGB32);
    const QImage mask = masked ? QImage(prefix + "-001.png").convertToFormat(QImage::Format_ARGB32) : QImage();
    ASSERT_EQ(colour.size(), expected.size());
    if (masked) {
        ASSERT_EQ(mask.size(), expected.size());
    }
    int wrong = 0;
    std::map<QRgb, QRgb> shades, colours; // for 1-bit indices: one shade a colour, one colour a shade
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y), got = colour.pixel(x, y);
            const int alpha = masked ? qRed(mask.pixel(x, y)) : 255;
            bool same = qRed(got) == qRed(want) && qAlpha(want) == alpha &&
                        (a_grey || (qGreen(got) == qGreen(want) && qBlue(got) == qBlue(want)));
            if (bits)
                same = shades.emplace(want, got).first->second == got &&
                       colours.emplace(got, want).first->second == want;
            if (!same && wrong++ == 0)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << (got & 0xFFFFFF) << " alpha "
                              << alpha << ", expected " << want;
        }
    }
    EXPECT_EQ(wrong, 0);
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
    const std::vector<WrittenImage> written = writtenImages(saved.readAll());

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
    const int side = 2 * picture.quadrantPixels;
    EXPECT_EQ(width, side);
    EXPECT_EQ(height, side);
    EXPECT_EQ(printed.find("couldn't be loaded"), std::string::npos) << printed;
    // No 16-bit samples, grey kept grey, and a soft mask only for transparency.
    ASSERT_EQ(images.size(), masked(picture) ? 2 : 1) << images.join("\n").toStdString();
    for (const QString& image : images)
        EXPECT_FALSE(image.contains("/BitsPerComponent 16")) << image.toStdString();
    const QString colour = masked(picture) ? images.filter("/SMask").value(0) : images.value(0);
    EXPECT_EQ(colour.contains("/DeviceRGB"), !grey(picture)) << colour.toStdString();
    // Each stream deflated once, its rows through PNG filters: the file's
    // own data whole, or the decoded rows filtered again. A palette stays
    // one only in the file's own data.
    ASSERT_EQ(written.size(), size_t(images.size()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray fileBytes = file.readAll();
    const std::vector<unsigned char> fileData = pngImageData({fileBytes.begin(), fileBytes.end()});
    for (const WrittenImage& image : written) {
        const bool isMask = !image.dictionary.contains("/SMask") && masked(picture);
        const bool indexed = plain(picture) && picture.kind.colorType == PNG_COLOR_TYPE_PALETTE;
        const int colours = isMask || grey(picture) || indexed ? 1 : 3;
        const QString parameters = QString("/DecodeParms <<\n/Predictor 15\n/Colors %1\n"
                                           "/BitsPerComponent %2\n/Columns %3\n>>")
                                       .arg(colours)
                                       .arg(plain(picture) && !isMask ? picture.kind.bitDepth : 8)
                                       .arg(side);
        EXPECT_EQ(image.dictionary.count("/FlateDecode"), 1) << image.dictionary.toStdString();
        EXPECT_TRUE(image.dictionary.contains(parameters)) << image.dictionary.toStdString();
        if (isMask)
            continue;
        EXPECT_EQ(image.dictionary.contains("/Indexed"), indexed) << image.dictionary.toStdString();
        const bool passed =
            image.stream == QByteArray(reinterpret_cast<const char*>(fileData.data()), int(fileData.size()));
        EXPECT_EQ(passed, plain(picture)) << image.dictionary.toStdString();
        if (picture.kind.textured && !plain(picture)) {
            const std::set<int> types = filterTypes(image.stream, side * colours, side);
            for (int type : {1, 2, 4})
                EXPECT_EQ(types.count(type), 1u) << "filter " << type << " in " << image.dictionary.toStdString();
        }
    }
    expectExactPixels(pdf, path, grey(picture));

    if (picture.kind.textured)
        return; // its pixels are not the quadrants' colours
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
