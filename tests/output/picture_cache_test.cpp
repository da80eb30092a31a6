// What a picture file gave is remembered across documents only while the
// file stays as it is: a file changed or replaced in between is read
// again, and a remembered refusal is reported in every document naming it.
#include "DocOutput.h"
#include "DocPicture.h"
#include "PdfProbe.h"
#include "TestPictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255);

struct Version {
    QRgb colour;
    bool damaged;
};

enum class Change {
    None,
    Rewritten,
    RewrittenWithinASecond,
    RewrittenWithItsTimeSetBack,
    RewrittenJustNow,
    Replaced,
    AnotherBeside
};

struct CacheCase {
    const char* name;
    Version before;
    Change change;
    Version after;
};

const CacheCase kCases[] = {
    {"Unchanged", {kRed, false}, Change::None, {kRed, false}},
    {"Rewritten", {kRed, false}, Change::Rewritten, {kBlue, false}},
    {"RewrittenWithinASecond", {kRed, false}, Change::RewrittenWithinASecond, {kBlue, false}},
    {"ReplacedByOneOfTheSameTime", {kRed, false}, Change::Replaced, {kBlue, false}},
    // As a copy that keeps times does, or a new file given a freed inode.
    {"RewrittenWithItsTimeSetBack", {kRed, false}, Change::RewrittenWithItsTimeSetBack, {kBlue, false}},
    // Written and read, then rewritten at once: on a file system that
    // counts whole seconds both writes can have the same times.
    {"RewrittenJustNow", {kRed, false}, Change::RewrittenJustNow, {kBlue, false}},
    // A second file of the same size, written with the same times beside
    // the first: the later document names it.
    {"AnotherOfTheSameSizeAndTime", {kRed, false}, Change::AnotherBeside, {kBlue, false}},
    {"DamagedAfterGood", {kRed, false}, Change::Rewritten, {kRed, true}},
    {"GoodAfterDamaged", {kRed, true}, Change::Rewritten, {kBlue, false}},
    {"DamagedUnchanged", {kRed, true}, Change::None, {kRed, true}},
};

// A picture of one colour, which sits in its palette: every version has
// the same size. A damaged one has a wrong CRC on its data.
std::vector<unsigned char> versionBytes(const Version& a_version)
{
    std::vector<unsigned char> png = quadrantPng({PNG_COLOR_TYPE_PALETTE, 8}, {kRed, kRed, kRed, kRed});
    const size_t palette = pngChunk(png, "PLTE");
    png[palette + 8] = (unsigned char)qRed(a_version.colour);
    png[palette + 9] = (unsigned char)qGreen(a_version.colour);
    png[palette + 10] = (unsigned char)qBlue(a_version.colour);
    mendPngChunk(png, palette);
    if (a_version.damaged) {
        const size_t data = pngChunk(png, "IDAT");
        png[data + 8 + pngChunkLength(png, data)] ^= 0x10;
    }
    return png;
}

// Long past, so that the file counts as settled and is remembered.
const struct timespec kFirstTime = {1600000000, 500};

bool writeVersion(const QString& a_path, const Version& a_version, struct timespec a_time)
{
    const struct timespec times[2] = {a_time, a_time};
    return writeBytes(a_path, versionBytes(a_version)) &&
           utimensat(AT_FDCWD, QFile::encodeName(a_path).constData(), times, 0) == 0;
}

struct Conversion {
    std::string printed;
    QRgb centre = 0;
};

// A document of its own that draws the picture over a green rectangle.
Conversion convert(const QString& a_path, const QString& a_name)
{
    const QByteArray path = QFile::encodeName(a_path);
    DocOutputDevice device;
    testing::internal::CaptureStdout();
    {
        auto page = device.newPage();
        float width = 0, height = 0;
        drawOverRectangle(*page, path.constData(), width, height);
    }
    Conversion conversion;
    conversion.printed = testing::internal::GetCapturedStdout();
    const QString pdf = tempPdfPath(a_name);
    EXPECT_EQ(device.finalize(QFile::encodeName(pdf).constData()), HPDF_OK);
    conversion.centre = renderPage(pdf).pixel(180, 180);
    return conversion;
}

void expectShown(const Conversion& a_conversion, const Version& a_version, const QString& a_path, const char* a_when)
{
    const std::string refused = "image file couldn't be loaded: " + QFile::encodeName(a_path).toStdString();
    if (a_version.damaged) {
        EXPECT_NE(a_conversion.printed.find(refused), std::string::npos) << a_when << ": " << a_conversion.printed;
        EXPECT_NE(a_conversion.printed.find("CRC error"), std::string::npos) << a_when << ": " << a_conversion.printed;
        EXPECT_TRUE(nearColor(a_conversion.centre, kBeneathPicture))
            << a_when << std::hex << ": " << a_conversion.centre;
    } else {
        EXPECT_EQ(a_conversion.printed.find("couldn't be loaded"), std::string::npos)
            << a_when << ": " << a_conversion.printed;
        EXPECT_TRUE(nearColor(a_conversion.centre, a_version.colour))
            << a_when << std::hex << ": " << a_conversion.centre << ", expected " << a_version.colour;
    }
}

// Files written by a test are seconds old at most; they are taken to be
// old enough to be remembered unless a case says otherwise.
class PictureCacheTest : public ::testing::TestWithParam<CacheCase> {
protected:
    void SetUp() override { setPictureClockAhead(kLongAgo); }
    void TearDown() override { setPictureClockAhead(0); }
    static const long kLongAgo = 60;
    QTemporaryDir m_folder;
};

TEST_P(PictureCacheTest, ALaterDocumentShowsTheFileAsItIsNow)
{
    const CacheCase& test = GetParam();
    const QString path = m_folder.filePath(QString(test.name) + ".png");
    ASSERT_EQ(versionBytes(test.before).size(), versionBytes(test.after).size());
    const QString besidePath = path + "-beside.png";
    ASSERT_TRUE(writeVersion(path, test.before, kFirstTime));
    if (test.change == Change::AnotherBeside) {
        ASSERT_TRUE(writeVersion(besidePath, test.after, kFirstTime));
    }
    expectShown(convert(path, QString(test.name) + "-before"), test.before, path, "before");
    const QByteArray pathBytes = QFile::encodeName(path);
    std::string reason;
    const std::shared_ptr<const DocPicture> first = readPicture(pathBytes.constData(), reason);
    QString shownPath = path;

    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &before), 0);
    switch (test.change) {
    case Change::None: break;
    case Change::Rewritten:
        ASSERT_TRUE(writeVersion(path, test.after, {kFirstTime.tv_sec + 1, kFirstTime.tv_nsec}));
        break;
    case Change::RewrittenWithinASecond:
        ASSERT_TRUE(writeVersion(path, test.after, {kFirstTime.tv_sec, kFirstTime.tv_nsec + 1}));
        break;
    case Change::RewrittenWithItsTimeSetBack: {
        // The change time moves on at the clock's next step.
        struct stat now {};
        for (int tries = 0; tries < 100; ++tries) {
            ASSERT_TRUE(writeVersion(path, test.after, kFirstTime));
            ASSERT_EQ(stat(QFile::encodeName(path).constData(), &now), 0);
            if (now.st_ctim.tv_sec != before.st_ctim.tv_sec || now.st_ctim.tv_nsec != before.st_ctim.tv_nsec)
                break;
            usleep(5000);
        }
        ASSERT_EQ(now.st_mtim.tv_sec, before.st_mtim.tv_sec);
        ASSERT_EQ(now.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        break;
    }
    case Change::RewrittenJustNow: {
        // Its change time could still be the next write's, so what it gives
        // is not remembered, however old its modification time says it is.
        setPictureClockAhead(0);
        ASSERT_TRUE(writeVersion(path, test.before, kFirstTime));
        const unsigned long checked = pictureFilesChecked();
        readPicture(pathBytes.constData(), reason);
        readPicture(pathBytes.constData(), reason);
        EXPECT_EQ(pictureFilesChecked() - checked, 2u);
        ASSERT_TRUE(writeVersion(path, test.after, kFirstTime));
        setPictureClockAhead(kLongAgo);
        break;
    }
    case Change::AnotherBeside: shownPath = besidePath; break;
    case Change::Replaced: {
        const QString replacement = path + ".new";
        ASSERT_TRUE(writeVersion(replacement, test.after, kFirstTime));
        ASSERT_EQ(std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()), 0);
        break;
    }
    }
    struct stat after {};
    ASSERT_EQ(stat(QFile::encodeName(shownPath).constData(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    if (test.change == Change::Replaced || test.change == Change::AnotherBeside) {
        EXPECT_NE(after.st_ino, before.st_ino);
    }
    if (test.change == Change::AnotherBeside) {
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
    // What the conversion found is remembered, as long as the file stays
    // as it was: it is not checked again.
    const unsigned long checked = pictureFilesChecked();
    const std::shared_ptr<const DocPicture> now = readPicture(QFile::encodeName(shownPath).constData(), reason);
    EXPECT_EQ(pictureFilesChecked() - checked, test.change == Change::None ? 0u : 1u);
    if (!test.before.damaged && !test.after.damaged) {
        ASSERT_TRUE(first && now);
    }
    expectShown(convert(shownPath, QString(test.name) + "-after"), test.after, shownPath, "after");
}

INSTANTIATE_TEST_SUITE_P(Changes, PictureCacheTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CacheCase>& a_info) { return std::string(a_info.param.name); });

} // namespace

namespace {

// Draws every picture on one page of a document of its own; the number of
// image objects its PDF holds.
int convertAll(const std::vector<QByteArray>& a_paths, const QString& a_name)
{
    DocOutputDevice device;
    testing::internal::CaptureStdout();
    {
        auto page = device.newPage();
        float x = 20;
        for (const QByteArray& path : a_paths) {
            page->drawImage(path.constData(), x, 20, 40, 40);
            x += 50;
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const QString pdf = tempPdfPath(a_name);
    EXPECT_EQ(device.finalize(QFile::encodeName(pdf).constData()), HPDF_OK);
    return runTool("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts).size() - 2;
}

// Pictures that pass the bound together: each later conversion checks again
// only those that did not fit, never every picture as least-recently-used
// eviction would, and the file's own data is never held at all.
TEST(PictureCacheBound, ADocumentPastTheBoundIsStillServedFromWhatWasRemembered)
{
    setPictureClockAhead(60);
    const size_t bound = pictureCacheBound();
    setPictureCacheBound(0);
    QTemporaryDir folder;
    std::vector<QByteArray> paths;
    size_t largest = 0;
    const QRgb colours[] = {kRed, kBlue, qRgb(0, 128, 0), qRgb(90, 90, 90)};
    for (int i = 0; i < 4; ++i) {
        const QRgb colour = colours[i];
        const QRgb seen = qRgba(qRed(colour), qGreen(colour), qBlue(colour), 150);
        const std::vector<unsigned char> decoded =
            quadrantPng({PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true}, {colour, seen, seen, colour}, 32);
        const std::vector<unsigned char> own =
            quadrantPng({PNG_COLOR_TYPE_RGB, 8, false, false, true}, {colour, colour, kRed, kBlue}, 32);
        paths.push_back(QFile::encodeName(folder.filePath(QString("decoded-%1.png").arg(i))));
        ASSERT_TRUE(writeBytes(QFile::decodeName(paths.back()), decoded));
        std::string reason;
        const auto picture = readPicture(paths.back().constData(), reason);
        ASSERT_TRUE(picture) << reason;
        largest = std::max(largest, picture->bytes() + sizeof(DocPicture));
        if (i < 2) {
            paths.push_back(QFile::encodeName(folder.filePath(QString("own-%1.png").arg(i))));
            ASSERT_TRUE(writeBytes(QFile::decodeName(paths.back()), own));
        }
    }
    // Room for two of the four decoded pictures; the verdicts stay.
    setPictureCacheBound(0);
    setPictureCacheBound(largest * 5 / 2);
    const unsigned long first = pictureFilesChecked();
    EXPECT_EQ(convertAll(paths, "past-bound-1"), 6 + 4);
    EXPECT_EQ(pictureFilesChecked() - first, 6u);
    for (int again = 2; again <= 3; ++again) {
        const unsigned long before = pictureFilesChecked();
        EXPECT_EQ(convertAll(paths, QString("past-bound-%1").arg(again)), 6 + 4);
        EXPECT_EQ(pictureFilesChecked() - before, 2u) << "conversion " << again;
    }
    // The documents are gone and hold none of them any longer: with no room
    // left, every decoded picture is let go and checked again.
    setPictureCacheBound(0);
    const unsigned long last = pictureFilesChecked();
    std::string reason;
    for (const QByteArray& path : paths)
        readPicture(path.constData(), reason);
    EXPECT_EQ(pictureFilesChecked() - last, 4u);
    setPictureCacheBound(bound);
    setPictureClockAhead(0);
}

} // namespace
