#include "DocConvert.h"
#include "DocConvertLayout.h"
#include "DocMetadata.h"
#include "DocOutput.h"
#include "PdfProbe.h"
#include "PdfTools.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

namespace {

const char kOpenPassword[] = "vado";

class ConvertPdfTest : public ::testing::Test {
protected:
    QString path(const char* a_name) const { return m_folder.filePath(a_name); }

    // Converts a_markdown to a_name as the export (or, with a_preview, the preview) does.
    int convert(const std::string& a_markdown, const char* a_name, bool a_preview = false,
                const char* a_template = "")
    {
        m_driver.reset(new DocConvert(nullptr));
        m_driver->SetSourceData(a_markdown.data(), a_markdown.size());
        m_driver->Convert();
        return m_driver->OutputPDF(a_template, path(a_name).toUtf8().constData(), a_preview);
    }

    QTemporaryDir m_folder;
    std::unique_ptr<DocConvert> m_driver;
};

std::string blockWithPassword(const std::string& a_password)
{
    return "Title: Locked\npassword: " + scramblePassword(a_password) + "\n\nSecret body text.\n";
}

TEST_F(ConvertPdfTest, ExportCarriesTheDocumentInformation)
{
    ASSERT_EQ(convert("Title: Field Notes\nSubtitle: A Sample\nAuthor: Ann Writer\n\nBody words here.\n", "a.pdf"), 0);
    EXPECT_EQ(m_driver->GetErrorMessage(), "");
    auto info = pdfInfo(path("a.pdf"));
    EXPECT_EQ(info["Producer"], "Tarnivelle PDF Generator");
    EXPECT_EQ(info["Creator"], "Tarnivelle");
    EXPECT_EQ(info["Title"], "Field Notes");
    EXPECT_EQ(info["Author"], "Ann Writer");
    EXPECT_EQ(info["Subject"], "A Sample");
    EXPECT_EQ(info["Encrypted"], "no");
    EXPECT_EQ(PdfProbe::qpdfCheck(path("a.pdf")), "");
    const QString text = pdfText(path("a.pdf"));
    EXPECT_TRUE(text.contains("Body words here.")) << text.toStdString();
    EXPECT_FALSE(text.contains("Author")) << text.toStdString();
}

TEST_F(ConvertPdfTest, PasswordProtectsTheExportButNeverThePreview)
{
    ASSERT_EQ(convert(blockWithPassword("s3cret"), "export.pdf"), 0);
    EXPECT_TRUE(pdfInfo(path("export.pdf")).empty());
    auto info = pdfInfo(path("export.pdf"), kOpenPassword);
    EXPECT_EQ(info["Encrypted"].left(3), "yes");
    EXPECT_EQ(info["Title"], "Locked");
    EXPECT_TRUE(pdfText(path("export.pdf"), kOpenPassword).contains("Secret body text."));
    EXPECT_EQ(runTool("pdfinfo", {"-opw", "s3cret", path("export.pdf")}).exitCode, 0);

    ASSERT_EQ(convert(blockWithPassword("s3cret"), "preview.pdf", true), 0);
    EXPECT_EQ(pdfInfo(path("preview.pdf"))["Encrypted"], "no");
}

// A key written without a blank after its colon keeps the block, so the
// password line after it is read, not printed.
TEST_F(ConvertPdfTest, KeyWithoutABlankKeepsThePasswordOffThePage)
{
    const std::string stored = scramblePassword("s3cret");
    ASSERT_EQ(convert("author:Ann\nPassword: " + stored + "\n\nSecret body text.\n", "locked.pdf"), 0);
    EXPECT_TRUE(pdfInfo(path("locked.pdf")).empty());
    auto info = pdfInfo(path("locked.pdf"), kOpenPassword);
    EXPECT_EQ(info["Encrypted"].left(3), "yes");
    EXPECT_EQ(info["Author"], "Ann");
    const QString text = pdfText(path("locked.pdf"), kOpenPassword);
    EXPECT_TRUE(text.contains("Secret body text.")) << text.toStdString();
    for (const QString& hidden : {QString::fromStdString(stored), QString("s3cret"), QString("Password")})
        EXPECT_FALSE(text.contains(hidden, Qt::CaseInsensitive)) << text.toStdString();
}

TEST_F(ConvertPdfTest, FootnoteLabelOverALineEndReachesThePageWhole)
{
    const struct {
        std::string markdown;
        QStringList lines;
    } cases[] = {
        {"Before [^note\nlabel] after\n", {"Before [^note", "label] after"}},
        {"[^\n\x91" "C]\n\nNext paragraph.\n", {"[^", "C]", "Next paragraph."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        ASSERT_EQ(convert(c.markdown, "label.pdf"), 0);
        EXPECT_EQ(m_driver->GetErrorMessage(), "");
        const QString text = pdfText(path("label.pdf"));
        for (const QString& line : c.lines)
            EXPECT_TRUE(text.contains(line)) << text.toStdString();
        EXPECT_FALSE(text.contains("<p>")) << text.toStdString();
    }
}

TEST_F(ConvertPdfTest, RefusedPasswordIsAFailureAndWritesNoFile)
{
    EXPECT_NE(convert(blockWithPassword(kOpenPassword), "refused.pdf"), 0);
    EXPECT_NE(m_driver->GetErrorMessage().find("password"), std::string::npos) << m_driver->GetErrorMessage();
    EXPECT_FALSE(QFile::exists(path("refused.pdf")));
}

TEST_F(ConvertPdfTest, PageCountRunsTheLayoutTwice)
{
    std::string markdown = "Title: Counted\nAuthor: Ann\n\nThis text has [PAGECOUNT] pages.\n\n";
    for (int i = 0; i < 120; ++i)
        markdown += "Paragraph " + std::to_string(i) + " with enough words to fill some of the line.\n\n";
    ASSERT_EQ(convert(markdown, "count.pdf"), 0);
    auto info = pdfInfo(path("count.pdf"));
    const int pages = info["Pages"].toInt();
    EXPECT_GE(pages, 2);
    EXPECT_EQ(info["Title"], "Counted");
    EXPECT_EQ(info["Author"], "Ann");
    EXPECT_TRUE(pdfText(path("count.pdf")).contains(QString("This text has %1 pages.").arg(pages)));
}

TEST_F(ConvertPdfTest, MarkersContentsAndRawHtmlReachThePdf)
{
    ASSERT_EQ(convert("Title: Marked\n\n[%TOC]\n\n# Alpha\n\nBy [%title] with a <span>tag</span>.\n\n## Beta\n",
                      "marked.pdf"),
              0);
    const QString text = pdfText(path("marked.pdf"));
    EXPECT_TRUE(text.contains("Table of Contents")) << text.toStdString();
    EXPECT_GE(text.count("Alpha"), 2);
    EXPECT_GE(text.count("Beta"), 2);
    EXPECT_TRUE(text.contains("By Marked with a <span>tag</span>.")) << text.toStdString();
}

TEST_F(ConvertPdfTest, TemplateGivesPageItemsAndTheTextArea)
{
    ASSERT_EQ(convert("Templated body.\n", "letter.pdf", false, TEST_RESOURCES_DIR "/Templates/Letterhead.template"), 0);
    EXPECT_TRUE(pdfText(path("letter.pdf")).contains("Markdown to designed PDF"));
    const PdfProbe probe(path("letter.pdf"));
    const auto word = probe.find("Templated");
    ASSERT_TRUE(word.has_value());
    EXPECT_GE(word->box.top(), 140.0);
}

TEST_F(ConvertPdfTest, MissingTemplateLaysOutWithTheDefaults)
{
    const char* const templates[] = {"", "/no/such/folder/none.template"};
    for (const char* pageTemplate : templates) {
        ASSERT_EQ(convert("Plain text.\n", "plain.pdf", false, pageTemplate), 0) << pageTemplate;
        EXPECT_EQ(pdfInfo(path("plain.pdf"))["Pages"], "1");
        EXPECT_TRUE(pdfText(path("plain.pdf")).contains("Plain text."));
    }
}

TEST_F(ConvertPdfTest, SavedPdfCanBeCopiedIntoMemory)
{
    ASSERT_EQ(convert("Copied text.\n", "copy.pdf"), 0);
    const QByteArray saved = readWholeFile(path("copy.pdf"));
    std::vector<unsigned char> buffer(size_t(saved.size()) + 100);
    uint32_t length = uint32_t(buffer.size());
    EXPECT_EQ(m_driver->GetPDFData(buffer.data(), length), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), int(length)), saved);
}

TEST_F(ConvertPdfTest, PdfThatCannotBeSavedIsReported)
{
    DocConvert driver(nullptr);
    driver.SetSourceData("x", 1);
    driver.Convert();
    EXPECT_NE(driver.OutputPDF("", "/no/such/folder/out.pdf", false), 0);
    EXPECT_NE(driver.GetErrorMessage(), "");
}

TEST_F(ConvertPdfTest, UnreadableXhtmlIsReportedAndWhatWasReadIsLaidOut)
{
    DocOutputDevice device(nullptr);
    std::string error;
    EXPECT_FALSE(ConvertHTMLToPDF("", "<p>Kept words</p>\n<p>broken <em>", device, error));
    EXPECT_NE(error.find("could not be read whole"), std::string::npos) << error;
    ASSERT_EQ(device.finalize(path("partial.pdf").toUtf8().constData()), 0u);
    EXPECT_TRUE(pdfText(path("partial.pdf")).contains("Kept words"));
}

TEST_F(ConvertPdfTest, AnyInputGivesAPdfThatQpdfAccepts)
{
    std::mt19937 random(99);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string binary(20000, '\0');
    for (char& c : binary)
        c = char(byte(random));
    const std::string inputs[] = {binary, "<div>\n" + std::string(3000, '>') + " [%toc\n| a |\n|-|\n" +
                                              std::string(500, '*') + "[^x]\n\n[^x]: note\n"};
    for (const std::string& input : inputs) {
        ASSERT_EQ(convert(input, "any.pdf"), 0) << m_driver->GetErrorMessage();
        EXPECT_EQ(PdfProbe::qpdfCheck(path("any.pdf")), "");
    }
}

// The library refuses strings of 64 KiB: a longer word, cell or value must
// not cost the rest of the document.
TEST_F(ConvertPdfTest, TokensLongerThanTheLibraryTakesStillGiveThePdf)
{
    const std::string word(70000, 'x'), cell(70000, 'y'), title(70000, 'T');
    std::string author; // 70002 bytes of two-byte characters
    for (int i = 0; i < 35001; ++i)
        author += "\xC3\xA9";
    const std::string markdown = "Title: " + title + "\nAuthor: " + author + "\n\nBefore " + word +
                                 " after\n\n| a | b |\n|---|---|\n| " + cell + " | z |\n";
    ASSERT_EQ(convert(markdown, "long.pdf"), 0) << m_driver->GetErrorMessage();
    EXPECT_EQ(PdfProbe::qpdfCheck(path("long.pdf")), "");
    QString text = pdfText(path("long.pdf"));
    text.remove('\n').remove('-');
    EXPECT_EQ(text.count('x'), 70000);
    EXPECT_EQ(text.count('y'), 70000);
    EXPECT_TRUE(text.contains("Before")) << "the words around it";
    EXPECT_TRUE(text.contains("after"));
    auto info = pdfInfo(path("long.pdf"));
    EXPECT_EQ(info["Title"], QString(65535, 'T')) << "shortened to what the library takes";
    EXPECT_EQ(info["Author"], QString(32767, QChar(0xE9))) << "cut before a character, not inside it";
}

TEST_F(ConvertPdfTest, LinkAddressLongerThanTheLibraryTakesLeavesOnlyTheLinkOut)
{
    const std::string address = "https://example.com/" + std::string(70000, 'p');
    ASSERT_EQ(convert("Before [the link](" + address + ") after [short](https://example.com)\n", "link.pdf"), 0)
        << m_driver->GetErrorMessage();
    EXPECT_EQ(PdfProbe::qpdfCheck(path("link.pdf")), "");
    const QString text = pdfText(path("link.pdf"));
    EXPECT_TRUE(text.contains("Before the link after short")) << text.toStdString();
    QFile file(path("link.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("example.com)")) << "the other link is kept";
}

} // namespace
