/*
 * Checks how DocOutputDevice builds, protects and saves a document and how it behaves after an
 * error, judged by the finished file as well as by return codes. The usual path is to draw on a
 * page from newPage, release the page, save with saved() and read the file back through a
 * command-line tool. Tests that count errors create the ErrorCounter before the device, since its
 * constructor clears the shared totals. After a failure, reset() is expected to give a device that
 * works again.
 */
#include "DocOutput.h"
#include "PdfProbe.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <vector>

namespace {
QString saved(DocOutputDevice& a_device, const QString& a_name)
{
    const QString path = tempPdfPath(a_name);
    // The helper returns a value, so it cannot use ASSERT_EQ. A failed save is recorded and the
    // path is returned all the same.
    EXPECT_EQ(a_device.finalize(path.toUtf8().constData()), HPDF_OK);
    return path;
}

QString pngPath() { return QString(TEST_DATA_DIR "/output/square.png"); }
} // namespace

TEST(OutputDevice, InformationEntriesAndPageSize)
{
    DocOutputDevice device;
    device.setAuthor("Zoë Øster");
    device.setTitle("Über Ñandú", "");
    device.newPage();
    const QString info = runTool("pdfinfo", {saved(device, "info")});

    EXPECT_EQ(pdfInfoValue(info, "Producer"), "Tarnivelle PDF Generator");
    EXPECT_EQ(pdfInfoValue(info, "Creator"), "Tarnivelle");
    EXPECT_EQ(pdfInfoValue(info, "Author"), QString::fromUtf8("Zoë Øster"));
    EXPECT_EQ(pdfInfoValue(info, "Title"), QString::fromUtf8("Über Ñandú"));
    EXPECT_FALSE(info.contains("Subject:")) << "an empty subject leaves the entry out";
    EXPECT_EQ(pdfInfoValue(info, "Page size"), "595 x 841 pts (A4)");

    const QString isoDate = runTool("pdfinfo", {"-isodates", saved(device, "iso")});
    const QDateTime created = QDateTime::fromString(pdfInfoValue(isoDate, "CreationDate"), Qt::ISODate);
    ASSERT_TRUE(created.isValid()) << isoDate.toStdString();
    EXPECT_EQ(created.offsetFromUtc(), 0);
    // The date is written while the test runs, so two minutes in either direction leave room for a
    // slow machine.
    EXPECT_LE(std::abs(created.secsTo(QDateTime::currentDateTimeUtc())), 120);
}

TEST(OutputDevice, DocumentFontsAreEmbeddedSubsets)
{
    DocOutputDevice device;
    auto page = device.newPage();
    for (FontType type : {FontType::Regular, FontType::Italic, FontType::Bold, FontType::BoldItalic,
                          FontType::Monospace}) {
        page->setFontType(type);
        page->drawText(50, 100 + 20 * int(type), "Font sample");
    }
    page.reset();
    const QString fonts = runTool("pdffonts", {saved(device, "fonts")});
    // pdffonts prints two heading lines before the fonts; mid(2) drops them.
    const QStringList lines = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
    int embeddedSubsets = 0;
    for (const QString& line : lines) {
        // The three columns of "yes" say that the font is embedded, is a subset and has a Unicode
        // map. Four fonts must pass, for the regular, italic, bold and bold italic types; the
        // monospace type is looked for as Courier instead.
        if (line.contains("CID TrueType"))
            embeddedSubsets += line.contains(QRegularExpression("yes\\s+yes\\s+yes")) ? 1 : 0;
    }
    EXPECT_EQ(embeddedSubsets, 4) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("Courier")) << fonts.toStdString();
}

TEST(OutputDevice, ProtectedDocumentOpensOnlyWithThePasswords)
{
    DocOutputDevice device;
    // This sets the owner password only. The password that opens the file for reading is a fixed
    // one of the device's own, given to pdfinfo with -upw, while -opw takes the owner's.
    device.setPassword("owner-secret");
    auto page = device.newPage();
    page->drawText(50, 100, "Confidential");
    page.reset();
    const QString path = saved(device, "protected");

    int status = 0;
    runTool("pdfinfo", {path}, &status);
    EXPECT_NE(status, 0) << "opens without a password";
    runTool("pdfinfo", {"-upw", "wrong", path}, &status);
    EXPECT_NE(status, 0);
    const QString info = runTool("pdfinfo", {"-upw", "vado", path}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pdfInfoValue(info, "Encrypted"), "yes (print:yes copy:yes change:yes addNotes:yes algorithm:RC4)");
    runTool("pdfinfo", {"-opw", "owner-secret", path}, &status);
    EXPECT_EQ(status, 0);
    const QString check = runTool("qpdf", {"--password=vado", "--check", path}, &status);
    EXPECT_EQ(status, 0) << check.toStdString();
    EXPECT_TRUE(check.contains("R = 3")) << check.toStdString();
    EXPECT_TRUE(runTool("pdftotext", {"-upw", "vado", path, "-"}).contains("Confidential"));

    // If the first save left its encrypted content in memory, a second one would encrypt it again
    // and the text would no longer read.
    const QString again = saved(device, "protected-again");
    EXPECT_TRUE(runTool("pdftotext", {"-upw", "vado", again, "-"}).contains("Confidential")) << "saved twice";
}

TEST(OutputDevice, OwnerPasswordEqualToTheOpenPasswordIsRefused)
{
    ErrorCounter errors;
    DocOutputDevice device(ErrorCounter::handler);
    device.setPassword("vado");
    EXPECT_EQ(errors.count, 1);
    EXPECT_TRUE(device.failed());
    // The error raised by setPassword stays with the device, so the later save fails too.
    EXPECT_NE(device.finalize(tempPdfPath("refused").toUtf8().constData()), HPDF_OK);
}

TEST(OutputDevice, SavesToMemoryUpToTheBufferLength)
{
    DocOutputDevice device;
    device.newPage();
    std::vector<char> whole(1 << 20);
    // The length goes in as the room in the buffer and comes out as the number of bytes written.
    HPDF_UINT32 length = HPDF_UINT32(whole.size());
    ASSERT_EQ(device.finalize(whole.data(), &length), HPDF_OK);
    ASSERT_GT(length, 100u);
    EXPECT_EQ(std::string(whole.data(), 5), "%PDF-");

    std::vector<char> small(64);
    HPDF_UINT32 smallLength = HPDF_UINT32(small.size());
    // The return code is left unchecked. What counts is that a buffer of 64 bytes receives the
    // same first 64 bytes as the whole file and that the length says so.
    device.finalize(small.data(), &smallLength);
    EXPECT_EQ(smallLength, 64u);
    EXPECT_EQ(std::string(small.data(), 64), std::string(whole.data(), 64));

    HPDF_UINT32 untouched = 7;
    // Without a buffer the call succeeds and writes nothing, not even the length.
    EXPECT_EQ(device.finalize(nullptr, &untouched), HPDF_OK);
    EXPECT_EQ(untouched, 7u);
    EXPECT_EQ(device.finalize(static_cast<const char*>(nullptr)), HPDF_OK);
}

TEST(OutputDevice, ImagesLoadOncePerPathAndDocument)
{
    DocOutputDevice device;
    bool loaded = false;
    const QByteArray png = pngPath().toUtf8();
    HPDF_Image first = device.loadImage(png.constData(), loaded);
    ASSERT_TRUE(loaded);
    // The same handle shows that the second call found the picture already loaded instead of
    // adding it to the document again.
    EXPECT_EQ(device.loadImage(png.constData(), loaded), first);

    const QByteArray broken = QByteArray(TEST_DATA_DIR "/output/not-a-png.png");
    EXPECT_EQ(device.loadImage(broken.constData(), loaded), nullptr);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(device.loadImage("/no/such/picture.png", loaded), nullptr);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(device.failed()) << "a picture that does not load leaves the document usable";
    device.newPage();
    saved(device, "images");

    device.reset();
    EXPECT_NE(device.loadImage(png.constData(), loaded), nullptr);
    EXPECT_TRUE(loaded);
}

TEST(OutputDevice, AfterALibraryErrorItStopsAndReportsOnce)
{
    ErrorCounter errors;
    DocOutputDevice device(ErrorCounter::handler);
    auto page = device.newPage();
    HPDF_Page_SetRGBFill(page->page(), 2.0f, 0, 0); // out of range: the library fails the document
    page->drawRect(10, 10, 50, 50);
    page->drawText(10, 100, "after the error");
    // newPage still returns an object after the error, so callers can go on without a null check;
    // the page merely ignores what is drawn.
    for (int i = 0; i < 5; i++)
        EXPECT_FALSE(device.newPage()->usable());
    // Two drawing calls and five page requests have followed the error, and none of them may
    // report it again.
    EXPECT_EQ(errors.count, 1);
    EXPECT_TRUE(device.failed());
    // Index 0 is the page made before the error, so index 1 would be the first one added after it.
    EXPECT_EQ(HPDF_GetPageByIndex(device.doc(), 1), nullptr) << "no pages are added after the error";
    EXPECT_EQ(device.finalize(tempPdfPath("failed").toUtf8().constData()), device.errorCode());

    device.reset();
    EXPECT_FALSE(device.failed());
    EXPECT_TRUE(device.newPage()->usable());
}

TEST(OutputDevice, PagesDrawWithTheFontsOfTheirOwnDevice)
{
    // Held by pointer so that the device can be destroyed while a page it made is still alive.
    auto first = std::make_unique<DocOutputDevice>();
    DocOutputDevice second;
    EXPECT_NE(first->font(FontType::Regular), second.font(FontType::Regular));
    auto page = second.newPage();
    auto orphan = first->newPage();
    first.reset();
    // The page outlives its device here. Calls on it must do nothing, as the document they would
    // draw into is gone.
    orphan->drawText(10, 10, "device is gone");
    orphan->drawRect(0, 0, 5, 5);
    EXPECT_FALSE(orphan->usable());
    orphan.reset();

    page->drawText(50, 100, "Second device");
    page.reset();
    const QString path = saved(second, "own-fonts");
    int status = 0;
    runTool("qpdf", {"--check", path}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(runTool("pdftotext", {path, "-"}).contains("Second device"));
}

TEST(OutputDevice, FileExists)
{
    EXPECT_FALSE(fileExists(nullptr));
    EXPECT_FALSE(fileExists("/no/such/file"));
    EXPECT_TRUE(fileExists(pngPath().toUtf8().constData()));
}

// The fonts' encodings need PDF 1.6; transparency or protection must not
// announce an older version.
TEST(OutputDevice, HeaderAnnouncesTheVersionTheEncodingsNeed)
{
    for (const bool protectedDocument : {false, true}) {
        DocOutputDevice device;
        if (protectedDocument)
            device.setPassword("owner-secret");
        auto page = device.newPage();
        page->drawText(50, 100, "Before");
        // Transparency comes after the first text, so a version set for it would replace the one
        // the font had already asked for.
        page->setAlpha(0.5f);
        page->drawRect(50, 120, 100, 20);
        page->setAlpha(1);
        page->drawText(50, 160, "After");
        page.reset();
        QFile file(saved(device, protectedDocument ? "version-protected" : "version"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(8), QByteArray("%PDF-1.6")) << protectedDocument;
    }
}
