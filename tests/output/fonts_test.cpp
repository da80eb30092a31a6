/*
 * Checks which font files the output device chooses and that text is really drawn with them, using
 * the fonts installed on the machine. documentFontFiles gives four faces and a chain of further
 * fonts that supply the characters a face lacks. The drawing tests save a small document and then
 * look for font names, extract its text or compare rendered pictures. FontSettings points
 * QSettings at a store of its own, and its tests make their settings before they create a device.
 */
#include "DocFontFiles.h"
#include "DocOutput.h"
#include "PdfProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>
#include <set>

namespace {
// Font settings of one test, in a settings file of this process alone, so
// that tests running beside it keep the usual fonts.
class FontSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_organization = QCoreApplication::organizationName();
        // A QSettings built without arguments picks its store by the organization name, so
        // changing the name is enough to move both the settings made here and those the fonts are
        // read from.
        QCoreApplication::setOrganizationName(QString("tarnivelle-font-test-%1").arg(QCoreApplication::applicationPid()));
    }
    void TearDown() override
    {
        QSettings settings;
        settings.clear();
        // The cleared settings are written out before the file is removed, so no pending change
        // brings it back. The old organization name returns last, after the test's own file has
        // been found and deleted.
        settings.sync();
        const QFileInfo file(settings.fileName());
        QFile::remove(file.filePath());
        QDir().rmdir(file.path());
        QCoreApplication::setOrganizationName(m_organization);
    }
    // The temporary object writes its change out when it is destroyed at the end of the statement,
    // so a device created next can read it.
    void set(const QString& a_role, const QString& a_value) { QSettings().setValue("PdfFonts/" + a_role, a_value); }

    QString m_organization;
};

QString fontsOfText(const char* a_name, FontType a_type, const char* a_text)
{
    DocOutputDevice device;
    auto page = device.newPage();
    page->setFontType(a_type);
    page->drawText(50, 100, a_text);
    page.reset();
    const QString path = tempPdfPath(a_name);
    EXPECT_EQ(device.finalize(path.toUtf8().constData()), HPDF_OK);
    return runTool("pdffonts", {path});
}
} // namespace

TEST(FontFiles, ChainFontsAreDistinctFilesApartFromTheFaces)
{
    const DocFontFiles& files = documentFontFiles();
    ASSERT_EQ(files.faces.size(), 4u);
    std::set<std::string> faces, chain;
    for (const DocFontFile& face : files.faces) {
        EXPECT_FALSE(face.path.empty()) << face.role;
        faces.insert(face.path);
    }
    for (const DocFontFile& font : files.chain) {
        // A role without an installed font keeps its place in the chain with an empty path. Such
        // entries are skipped, or two of them would count as a duplicate.
        if (font.path.empty())
            continue;
        EXPECT_TRUE(chain.insert(font.path).second) << font.path << " twice in the chain";
        EXPECT_EQ(faces.count(font.path), 0u) << font.path << " is a face";
    }
    // With 19 places in the chain, at most four may be without a font.
    EXPECT_GE(chain.size(), 15u);
    ASSERT_EQ(files.chain.size(), 19u);
    EXPECT_NE(files.chain.back().path, "") << "kana and Han are consulted first after a face";
}

TEST_F(FontSettings, AFaceCanBeSetByFileAndAMissingFaceBorrowsAnother)
{
    set("Regular", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    set("Bold", "/no/such/font.ttf");
    // The complaint about the missing file goes to standard output. Capturing starts before the
    // first device is created, since the settings may be resolved for both roles at once.
    testing::internal::CaptureStdout();
    const QString regular = fontsOfText("regular-setting", FontType::Regular, "Settable");
    const QString bold = fontsOfText("bold-missing", FontType::Bold, "Borrowed");
    const std::string messages = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(regular.contains("DejaVuSans")) << regular.toStdString();
    EXPECT_TRUE(bold.contains("DejaVuSans")) << "the missing bold face draws with the regular one";
    EXPECT_NE(messages.find("/no/such/font.ttf"), std::string::npos) << messages;
}

TEST_F(FontSettings, AChainFontCanBeSetByPattern)
{
    set("Thai", "Noto Looped Thai:style=Regular");
    // The bytes E0 B8 81 are U+0E01, a Thai letter, so the line needs the regular face as well as
    // the font set for Thai.
    const QString fonts = fontsOfText("thai-setting", FontType::Regular, "Latin \xE0\xB8\x81 Thai");
    EXPECT_TRUE(fonts.contains("NotoLoopedThai")) << fonts.toStdString();
}

TEST(DocumentFonts, CharactersAFaceLacksComeFromTheChain)
{
    // U+0E01 is Thai and U+3042 is kana, so this one line has to draw on three fonts.
    const QString fonts = fontsOfText("chain", FontType::Regular, "Latin \xE0\xB8\x81 \xE3\x81\x82 text");
    EXPECT_TRUE(fonts.contains("NotoSans-Regular") || fonts.contains("NotoSans")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("NotoSansThai")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("DroidSansFallback")) << fonts.toStdString();
}

namespace {
// A tool's standard error, its output dropped.
std::string toolWarnings(const QString& a_program, const QStringList& a_arguments)
{
    // QProcess keeps the two output channels apart unless told to merge them, so only the error
    // text is returned.
    QProcess process;
    process.start(a_program, a_arguments);
    process.waitForFinished(-1);
    return process.readAllStandardError().toStdString();
}
} // namespace

TEST(DocumentFonts, OnlyFontsThatDrawAreInTheFileAndTheirTextMapsRead)
{
    DocOutputDevice device;
    auto page = device.newPage();
    page->setFontType(FontType::Regular);
    page->drawText(50, 100, "Latin \xE0\xB8\x81 text");
    page.reset();
    const QString path = tempPdfPath("used-fonts");
    ASSERT_EQ(device.finalize(path.toUtf8().constData()), HPDF_OK);
    // Objects no page uses stay in the file too, so the raw file is counted.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One such entry stands in the file for each embedded font of this kind. Two is the right
    // count although the device has four faces and a whole chain to choose from.
    EXPECT_EQ(file.readAll().count("/Subtype /CIDFontType2"), 2) << "the regular face and the Thai font";
    EXPECT_FALSE(qdfText(path).contains("begincidrange")) << "text maps hold no CID ranges";
    // The extracted text is thrown away; an empty error channel means that the tool read the fonts
    // and text maps without a complaint.
    EXPECT_EQ(toolWarnings("pdftotext", {path, "/dev/null"}), "");
    EXPECT_EQ(toolWarnings("pdffonts", {path}), "");
    EXPECT_TRUE(runTool("pdftotext", {path, "-"}).contains("Latin \xE0\xB8\x81 text"));
}

namespace {
// One character drawn large on a page of its own, rendered.
QImage characterImage(const char* a_name, const char* a_utf8)
{
    DocOutputDevice device;
    auto page = device.newPage();
    // At this size the glyph fills a good part of the page, so two different shapes differ in many
    // pixels.
    page->setFontSize(200);
    page->drawText(100, 400, a_utf8);
    page.reset();
    const QString path = tempPdfPath(a_name);
    EXPECT_EQ(device.finalize(path.toUtf8().constData()), HPDF_OK);
    return renderPage(path);
}
} // namespace

// Our own footnote back-link and common symbols have glyphs in an installed
// font; a character no font has still shows the missing glyph.
TEST(DocumentFonts, CommonSymbolsAreNotDrawnAsTheMissingGlyph)
{
    // Two characters without a glyph must first give the same picture, pixel for pixel. Otherwise
    // the inequality tested for the symbols below would prove nothing.
    const QImage missing = characterImage("missing-glyph", "\xCD\xB8"); // U+0378, unassigned
    EXPECT_TRUE(characterImage("missing-again", "\xCD\xB9") == missing) << "U+0379, unassigned too";
    const struct {
        const char* name;
        const char* utf8;
    } symbols[] = {
        {"back-link", "\xE2\x86\xA9"},   // U+21A9
        {"heart", "\xE2\x9D\xA4"},       // U+2764
        {"check-mark", "\xE2\x9C\x93"},  // U+2713
        {"box-corner", "\xE2\x94\x8C"},  // U+250C
        {"square", "\xE2\x96\xA0"},      // U+25A0
        {"sum", "\xE2\x88\x91"},         // U+2211
        {"not-equal", "\xE2\x89\xA0"},   // U+2260
    };
    for (const auto& symbol : symbols)
        EXPECT_TRUE(characterImage(symbol.name, symbol.utf8) != missing) << symbol.name;
}
