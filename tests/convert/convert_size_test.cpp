// Exported files embed their faces as subsets: small, and read as before.
#include "DocConvert.h"
#include "DocMetadata.h"
#include "PdfFonts.h"
#include "PdfProbe.h"
#include "PdfTools.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture for each test, so each one writes into its own folder, which is
// removed with its files when the fixture goes.
class ConvertSizeTest : public ::testing::Test {
protected:
    // Runs the whole export inside the test process and returns the path of the PDF. A failed
    // export is recorded but does not stop the test, so the caller may get the path of a file that
    // was not written. a_name is taken relative to m_folder.
    QString converted(const std::string& a_markdown, const char* a_name, const char* a_template = "")
    {
        DocConvert driver(nullptr);
        // a_markdown outlives the driver, so the bytes stay valid whether or not they are copied.
        driver.SetSourceData(a_markdown.data(), a_markdown.size());
        driver.Convert();
        const QString path = m_folder.filePath(a_name);
        EXPECT_EQ(driver.OutputPDF(a_template, path.toUtf8().constData(), false), 0) << driver.GetErrorMessage();
        return path;
    }

    QTemporaryDir m_folder;
};

TEST_F(ConvertSizeTest, AOneWordDocumentIsSmall)
{
    const QString path = converted("Hello\n", "one-word.pdf");
    EXPECT_LE(QFileInfo(path).size(), 12 * 1024);
    EXPECT_EQ(PdfProbe::qpdfCheck(path), "");
    EXPECT_TRUE(pdfText(path).contains("Hello"));
    EXPECT_EQ(fontsNotEmbeddedAsSubsets(path), std::vector<QString>());
}

TEST_F(ConvertSizeTest, TheSampleDocumentEmbedsSubsetsAndReadsWhole)
{
    const std::string markdown = readWholeFile(TEST_DATA_DIR "/convert/sample.md").toStdString();
    const QString path =
        converted(markdown, "sample.pdf", TEST_RESOURCES_DIR "/Templates/Letterhead.template");
    EXPECT_EQ(PdfProbe::qpdfCheck(path), "");
    EXPECT_EQ(fontsNotEmbeddedAsSubsets(path), std::vector<QString>());
    const QString text = pdfText(path);
    for (const char* words : {"Written by Ann Writer for the notes.", "Table of Contents", "second point", "ants"})
        EXPECT_TRUE(text.contains(words)) << words << " in " << text.toStdString();
    // The bound is strict: a face with 200 glyphs already fails.
    for (const QByteArray& font : embeddedTrueTypeFonts(path))
        EXPECT_LT(trueTypeGlyphCount(font), 200) << "a face cut to the glyphs drawn";
}

TEST_F(ConvertSizeTest, AProtectedDocumentEmbedsSubsetsToo)
{
    const std::string markdown = "Title: Locked\npassword: " + scramblePassword("s3cret") + "\n\nHidden words.\n";
    const QString path = converted(markdown, "locked.pdf");
    EXPECT_EQ(fontsNotEmbeddedAsSubsets(path, "vado"), std::vector<QString>());
    // The list above is also empty when no font could be read, so this shows that there were fonts
    // to judge.
    EXPECT_FALSE(pdfFonts(path, "vado").empty());
    EXPECT_TRUE(pdfText(path, "vado").contains("Hidden words."));
    EXPECT_LE(QFileInfo(path).size(), 12 * 1024);
}

} // namespace
