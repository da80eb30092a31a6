/*
 * Turns Markdown into real PDF files and reads them back with the poppler tools, PdfProbe and
 * plain byte searches, so the checks rest on what a reader of the file would see. Most tests go
 * through the fixture's convert, which writes into a temporary folder and leaves its driver in
 * m_driver for the error message. The cases cover document information, passwords, templates, page
 * counts, failed saves and input beyond the PDF library's limits. Several tests write over an
 * existing file on purpose, to see whether it survives a refused or broken export.
 */
#include "DocConvert.h"
#include "DocConvertLayout.h"
#include "DocMetadata.h"
#include "DocOutput.h"
#include "FileSizeLimit.h"
#include "PdfProbe.h"
#include "PdfTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace {

// Protected exports open with this user password, while the password in the metadata block becomes
// the owner password. A block that names this same word is refused.
const char kOpenPassword[] = "vado";

// GoogleTest builds a new fixture for each test, so the folder starts empty and file names may
// repeat between tests without clashing.
class ConvertPdfTest : public ::testing::Test {
protected:
    QString path(const char* a_name) const { return m_folder.filePath(a_name); }

    // Converts a_markdown to a_name as the export (or, with a_preview, the preview) does.
    int convert(const std::string& a_markdown, const char* a_name, bool a_preview = false,
                const char* a_template = "")
    {
        // A new driver for each call keeps metadata from one conversion out of the next, as a
        // driver holds on to values that a later source does not name. Whatever still points into
        // the old driver is invalid from here on.
        m_driver.reset(new DocConvert(nullptr));
        m_driver->SetSourceData(a_markdown.data(), a_markdown.size());
        m_driver->Convert();
        // The temporary byte array behind constData lives until the call returns, so the path
        // pointer is valid throughout OutputPDF.
        return m_driver->OutputPDF(a_template, path(a_name).toUtf8().constData(), a_preview);
    }

    QTemporaryDir m_folder;
    std::unique_ptr<DocConvert> m_driver;
};

std::string blockWithPassword(const std::string& a_password)
{
    // The password goes in as scramblePassword stores it, and the empty line ends the metadata
    // block so that the next line is body text.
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
    // The subtitle has no field of its own in the document information and is carried as the
    // subject.
    EXPECT_EQ(info["Subject"], "A Sample");
    EXPECT_EQ(info["Encrypted"], "no");
    EXPECT_EQ(PdfProbe::qpdfCheck(path("a.pdf")), "");
    const QString text = pdfText(path("a.pdf"));
    EXPECT_TRUE(text.contains("Body words here.")) << text.toStdString();
    // The metadata block must not be printed, so its key is looked for on the page as well.
    EXPECT_FALSE(text.contains("Author")) << text.toStdString();
}

TEST_F(ConvertPdfTest, PasswordProtectsTheExportButNeverThePreview)
{
    ASSERT_EQ(convert(blockWithPassword("s3cret"), "export.pdf"), 0);
    // pdfInfo gives an empty map when the file cannot be opened, which is how the missing password
    // shows.
    EXPECT_TRUE(pdfInfo(path("export.pdf")).empty());
    auto info = pdfInfo(path("export.pdf"), kOpenPassword);
    // pdfinfo prints the permissions after the word "yes", so only the first three characters are
    // compared.
    EXPECT_EQ(info["Encrypted"].left(3), "yes");
    EXPECT_EQ(info["Title"], "Locked");
    EXPECT_TRUE(pdfText(path("export.pdf"), kOpenPassword).contains("Secret body text."));
    // The -opw option passes an owner password; exit code 0 shows that the block's password was
    // read back to its plain form.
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
    // Neither the stored form, nor the plain password, nor the key may be printed. Case is ignored
    // so that a copy in other letters is caught too.
    for (const QString& hidden : {QString::fromStdString(stored), QString("s3cret"), QString("Password")})
        EXPECT_FALSE(text.contains(hidden, Qt::CaseInsensitive)) << text.toStdString();
}

TEST_F(ConvertPdfTest, FootnoteLabelsMarksAndCellWordsReachThePageWhole)
{
    // The first four texts break a footnote label across lines or put a link in it, so it stays
    // ordinary text and both halves must be printed. The literal after \x91 is split because C is
    // a hexadecimal digit and would join the escape. In the table, [^1] and [^r] print as 1 and 2
    // with a blank before them, so "4.18[^1]" reads "4.18 1" and not "4.181".
    const struct {
        std::string markdown;
        QStringList lines;
    } cases[] = {
        {"Before [^note\nlabel] after\n", {"Before [^note", "label] after"}},
        {"[^\n\x91" "C]\n\nNext paragraph.\n", {"[^", "C]", "Next paragraph."}},
        {"Some words here [^x <http://a]b>\ny] tail\n", {"Some words here [^x http://a]b", "y] tail"}},
        {"A [^a\\\nb] c\n", {"A [^a", "b] c"}},
        {"| kernel >= 4.18[^1] |\n|---|\n| features[^r] |\n\n[^1]: One.\n[^r]: Two.\n",
         {"kernel >= 4.18 1", "features 2"}},
        // Styled words in a cell keep the blank between them, and only that.
        {"| A | B |\n|---|---|\n| `Reliable` **without** | *one* **two** `three` |\n"
         "| [link](https://example.org) *em* | **5**% and `a`/`b` *c*  **d** |\n",
         {"Reliable without", "one two three", "link em", "5% and a/b c d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        ASSERT_EQ(convert(c.markdown, "label.pdf"), 0);
        EXPECT_EQ(m_driver->GetErrorMessage(), "");
        const QString text = pdfText(path("label.pdf"));
        for (const QString& line : c.lines)
            EXPECT_TRUE(text.contains(line)) << text.toStdString();
        // A paragraph tag among the words would mean that markup was printed instead of laid out.
        EXPECT_FALSE(text.contains("<p>")) << text.toStdString();
    }
}

TEST_F(ConvertPdfTest, RefusedPasswordIsAFailureAndWritesNoFile)
{
    // The block's password equals the open password here, and such a pair is refused before any
    // file is made.
    EXPECT_NE(convert(blockWithPassword(kOpenPassword), "refused.pdf"), 0);
    EXPECT_NE(m_driver->GetErrorMessage().find("password"), std::string::npos) << m_driver->GetErrorMessage();
    EXPECT_FALSE(QFile::exists(path("refused.pdf")));
}

// Only the properties panel's stored form protects the PDF; a password typed
// plainly into the block would read back as other bytes or none.
TEST_F(ConvertPdfTest, APasswordNotInItsStoredFormStopsTheExportButNotThePreview)
{
    // The values differ in what is wrong with them: ordinary words, an odd number of characters, a
    // blank in the middle, a letter past F, and a value that runs on to an indented second line.
    const char* const values[] = {"sesame", "ABC", "12 345", "0A1G", "0A1B\n 2C3D"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        const std::string markdown = std::string("Title: Locked\nPassword: ") + value + "\n\nSecret body text.\n";
        // An earlier export is put in place first, because a refused one must leave the file at
        // that path as it was.
        QFile earlier(path("plain.pdf"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        earlier.write("earlier");
        earlier.close();
        EXPECT_NE(convert(markdown, "plain.pdf"), 0);
        // The message has to be checked before the preview below, since that call to convert
        // replaces the driver it comes from.
        const std::string& message = m_driver->GetErrorMessage();
        EXPECT_NE(message.find("password in the metadata block"), std::string::npos) << message;
        EXPECT_NE(message.find("\"PDF Password\" field of the Document Properties panel"), std::string::npos)
            << message;
        EXPECT_EQ(readWholeFile(path("plain.pdf")), QByteArray("earlier"));

        ASSERT_EQ(convert(markdown, "preview.pdf", true), 0);
        EXPECT_EQ(pdfInfo(path("preview.pdf"))["Encrypted"], "no");
    }
    // Either case of the stored form's digits reads back.
    const std::string stored = QString::fromStdString(scramblePassword("s3cret")).toLower().toStdString();
    ASSERT_EQ(convert("Password: " + stored + "\n\nSecret body text.\n", "lower.pdf"), 0);
    // Opening with the plain owner password proves that the lower-case form was decoded to the
    // same bytes, not just accepted.
    EXPECT_EQ(runTool("pdfinfo", {"-opw", "s3cret", path("lower.pdf")}).exitCode, 0);
}

TEST_F(ConvertPdfTest, PageCountRunsTheLayoutTwice)
{
    // The number of pages is known only once the text has been laid out, yet it is printed on the
    // first page. The 120 paragraphs force at least two pages, so a default of 1 could not pass.
    std::string markdown = "Title: Counted\nAuthor: Ann\n\nThis text has [PAGECOUNT] pages.\n\n";
    for (int i = 0; i < 120; ++i)
        markdown += "Paragraph " + std::to_string(i) + " with enough words to fill some of the line.\n\n";
    ASSERT_EQ(convert(markdown, "count.pdf"), 0);
    auto info = pdfInfo(path("count.pdf"));
    const int pages = info["Pages"].toInt();
    EXPECT_GE(pages, 2);
    // The document information has to be there after the repeated layout as well.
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
    // Each heading must be found twice, once in the table of contents and once in its own place.
    EXPECT_GE(text.count("Alpha"), 2);
    EXPECT_GE(text.count("Beta"), 2);
    // Raw HTML is not interpreted: the span tags are expected on the page as written.
    EXPECT_TRUE(text.contains("By Marked with a <span>tag</span>.")) << text.toStdString();
}

TEST_F(ConvertPdfTest, TemplateGivesPageItemsAndTheTextArea)
{
    ASSERT_EQ(convert("Templated body.\n", "letter.pdf", false, TEST_RESOURCES_DIR "/Templates/Letterhead.template"), 0);
    // The source holds only "Templated body.", so these words can come only from the template.
    EXPECT_TRUE(pdfText(path("letter.pdf")).contains("Markdown to designed PDF"));
    const PdfProbe probe(path("letter.pdf"));
    const auto word = probe.find("Templated");
    ASSERT_TRUE(word.has_value());
    // The body text would be found with the default layout too, so its position is checked: it has
    // to start at 140 or further, inside the template's text area.
    EXPECT_GE(word->box.top(), 140.0);
}

// strtod reads "nan", "inf" and overflows as numbers no page can hold; a
// template holding them in any value must still give every word its page.
TEST_F(ConvertPdfTest, NonFiniteTemplateNumbersKeepThePageReadable)
{
    // The template names the image without a folder, so the image is copied beside it.
    ASSERT_TRUE(QFile::copy(TEST_DATA_DIR "/output/square.png", path("square.png")));
    // Besides the plain words, "1e999" and "0x1p9999" overflow to infinity, in decimal and
    // hexadecimal form. In "5nan" strtod reads 5 and stops at the letters, so trailing text is
    // covered as well.
    for (const std::string v : {"nan", "-inf", "1e999", "0x1p9999", "5nan"}) {
        SCOPED_TRACE(v);
        // The value lands in positions, transparency, a font size, polygon corners, a pen width,
        // an image and the page's text area. For "nan" the polygon reads
        // "nan,300,200,nan,150,400", so one corner has a bad x, one a bad y and the third is
        // sound.
        const std::string text = "[Label]\ntext=Shifted\npos=" + v + ",60\nalpha=" + v +
                                 "\n[Label]\ntext=Sized\npos=20,80\nfontSize=" + v +
                                 "\n[Polygon]\npoints=" + v + ",300,200," + v + ",150,400\npenWidth=" + v +
                                 "\n[Image]\nfile=square.png\npos=" + v + "," + v + "\nsize=" + v +
                                 ",40\n[Page]\npos=" + v + "," + v + "\nsize=500,700\n";
        QFile pageTemplate(path("numbers.template"));
        ASSERT_TRUE(pageTemplate.open(QIODevice::WriteOnly | QIODevice::Truncate));
        pageTemplate.write(text.data(), qint64(text.size()));
        // Closing writes out the buffered text, which convert then reads from disk.
        pageTemplate.close();
        ::testing::internal::CaptureStdout();
        const int result = convert("Every word stays on the page.\n", "numbers.pdf", false,
                                   path("numbers.template").toUtf8().constData());
        ::testing::internal::GetCapturedStdout();
        // This check may leave the test, so the output capture is ended before it; otherwise the
        // next CaptureStdout would find one still running.
        ASSERT_EQ(result, 0) << m_driver->GetErrorMessage();
        EXPECT_EQ(PdfProbe::qpdfCheck(path("numbers.pdf")), "");
        const QString words = pdfText(path("numbers.pdf"));
        EXPECT_TRUE(words.contains("Every word stays on the page.")) << words.toStdString();
        EXPECT_TRUE(words.contains("Shifted")) << words.toStdString();
    }
}

// libharu keeps no number beyond 32767 in a PDF object and then refuses the
// whole save. A template that moves a link, a check box or a gradient that
// far leaves that one object out; the same document placed on the page keeps it.
TEST_F(ConvertPdfTest, ObjectsBeyondTheLibraryRangeAreLeftOutAndTheRestSaved)
{
    struct Case {
        const char* name;
        const char* markdown;
        const char* drawing; // drawn by the template; "@" is the placement
        const char* marker;  // what the object leaves in the file
    };
    const Case cases[] = {
        {"link", "Before [the link](https://example.org/far) after.\n", nullptr, "/URI"},
        {"check box", "- [ ] far task\n- [x] done task\n", nullptr, "/Widget"},
        {"gradient", "Body words.\n",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><linearGradient id=\"g\" x1=\"10\" y1=\"0\" "
         "x2=\"@\" y2=\"0\"><stop offset=\"0\" style=\"stop-color:#ff0000\"/><stop offset=\"1\" "
         "style=\"stop-color:#0000ff\"/></linearGradient></defs><rect x=\"10\" y=\"10\" width=\"100\" "
         "height=\"20\" style=\"fill:url(#g);stroke:none\"/></svg>\n",
         "/ShadingType"},
    };
    // The library's limit is passed in both directions by 40000 and -40000. The placement at 60 is
    // the control: it shows that the marker does appear in the file when the object is kept.
    const struct {
        std::string at;
        bool kept;
    } placements[] = {{"60", true}, {"40000", false}, {"-40000", false}};
    // ASSERT_TRUE returns only from this lambda, so a failed write is reported but the test goes
    // on. The file is closed on leaving the lambda, before convert reads it.
    auto write = [&](const char* a_name, const std::string& a_text) {
        QFile file(path(a_name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(a_text.data(), qint64(a_text.size()));
    };
    for (const Case& c : cases) {
        for (const auto& placement : placements) {
            SCOPED_TRACE(std::string(c.name) + " at " + placement.at);
            std::string pageTemplate = "[Label]\ntext=Kept\npos=20,20\n";
            if (c.drawing) {
                std::string drawing = c.drawing;
                // Only the gradient's end point is replaced, for example by x2="40000"; the
                // rectangle it fills stays on the page.
                drawing.replace(drawing.find('@'), 1, placement.at);
                write("far.svg", drawing);
                pageTemplate += "[Image]\nfile=far.svg\n";
            } else {
                // A link or a check box belongs to the body, so it is moved by shifting the whole
                // text area. The label is placed separately and stays on the page.
                pageTemplate += "[Page]\npos=" + placement.at + ",120\nsize=400,600\n";
            }
            write("far.template", pageTemplate);
            ::testing::internal::CaptureStdout();
            const int result = convert(c.markdown, "far.pdf", false, path("far.template").toUtf8().constData());
            const std::string out = ::testing::internal::GetCapturedStdout();
            EXPECT_EQ(result, 0) << m_driver->GetErrorMessage();
            // After a failed save there is no new file to examine, and far.pdf may still be the
            // one from the placement before. The remaining placements are still run.
            if (result != 0)
                continue;
            EXPECT_EQ(PdfProbe::qpdfCheck(path("far.pdf")), "");
            const QString words = pdfText(path("far.pdf"));
            EXPECT_TRUE(words.contains("Kept")) << words.toStdString();
            // Body words are looked for only in the gradient case, because in the others they have
            // moved off the page together with the text area.
            EXPECT_TRUE(!c.drawing || words.contains("Body words.")) << words.toStdString();
            EXPECT_EQ(readWholeFile(path("far.pdf")).contains(c.marker), placement.kept);
            // The notice on standard output must appear exactly when the object was dropped: at 60
            // it is absent and kept is true, at 40000 it is present and kept is false.
            EXPECT_EQ(out.find("is left out") == std::string::npos, placement.kept) << out;
        }
    }
}

TEST_F(ConvertPdfTest, MissingTemplateLaysOutWithTheDefaults)
{
    // An empty name and a file that does not exist are treated alike: the export succeeds with the
    // default layout.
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
    // The length goes in as the size of the buffer and comes back as the number of bytes copied.
    // The 100 spare bytes make a length that was left unchanged show up in the comparison.
    uint32_t length = uint32_t(buffer.size());
    EXPECT_EQ(m_driver->GetPDFData(buffer.data(), length), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), int(length)), saved);
}

TEST_F(ConvertPdfTest, PdfThatCannotBeSavedIsReported)
{
    // The fixture's convert puts every file in the temporary folder, so a path outside it needs a
    // driver of its own.
    DocConvert driver(nullptr);
    driver.SetSourceData("x", 1);
    driver.Convert();
    EXPECT_NE(driver.OutputPDF("", "/no/such/folder/out.pdf", false), 0);
    // The save's step and the system's reason, not the library's number.
    EXPECT_EQ(driver.GetErrorMessage(), std::string("The PDF could not be saved to /no/such/folder/out.pdf "
                                                    "(making a file in the folder: ") +
                                            std::strerror(ENOENT) + ").");
}

TEST_F(ConvertPdfTest, AFailedSaveKeepsTheEarlierExportWhole)
{
    ASSERT_EQ(convert("Earlier words.\n", "kept.pdf"), 0);
    const QByteArray earlier = readWholeFile(path("kept.pdf"));
    std::string later;
    for (int i = 0; i < 60; ++i)
        later += "Paragraph " + std::to_string(i) + " of the later text.\n\n";
    // The later text is exported once without a limit, to learn its size and so place the limit
    // inside the file.
    ASSERT_EQ(convert(later, "measured.pdf"), 0);
    const qint64 size = QFileInfo(path("measured.pdf")).size();
    // The measured file is removed so that the folder listing at the end can expect kept.pdf
    // alone.
    ASSERT_TRUE(QFile::remove(path("measured.pdf")));

    // The status is declared outside the block because the limit lasts only as long as the object
    // in it; the checks below run without it.
    int status = 0;
    {
        FileSizeLimit full(rlim_t(size / 2)); // the write stops half-way, as on a full disk
        status = convert(later, "kept.pdf");
    }
    EXPECT_NE(status, 0);
    EXPECT_NE(m_driver->GetErrorMessage().find("could not be saved"), std::string::npos)
        << m_driver->GetErrorMessage();
    // A write past the file size limit fails with EFBIG, and the message has to name that reason
    // and the step at which it happened.
    EXPECT_NE(m_driver->GetErrorMessage().find(std::string("(writing: ") + std::strerror(EFBIG) + ")."),
              std::string::npos)
        << m_driver->GetErrorMessage();
    EXPECT_TRUE(readWholeFile(path("kept.pdf")) == earlier) << "the earlier PDF was damaged";
    // Hidden files are listed too, so a partly written temporary file left in the folder would
    // fail the test.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.pdf"});
}

TEST_F(ConvertPdfTest, UnreadableXhtmlIsReportedAndWhatWasReadIsLaidOut)
{
    DocOutputDevice device(nullptr);
    std::string error;
    // The XHTML goes straight to the layout, because the fixture's convert accepts only Markdown.
    // The second paragraph is left unclosed: the function returns false, yet the device already
    // holds the first paragraph and can be saved.
    EXPECT_FALSE(ConvertHTMLToPDF("", "<p>Kept words</p>\n<p>broken <em>", device, error));
    EXPECT_NE(error.find("could not be read whole"), std::string::npos) << error;
    ASSERT_EQ(device.finalize(path("partial.pdf").toUtf8().constData()), 0u);
    EXPECT_TRUE(pdfText(path("partial.pdf")).contains("Kept words"));
}

TEST_F(ConvertPdfTest, AnyInputGivesAPdfThatQpdfAccepts)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated. The
    // distribution draws int and the loop narrows it, as the standard does not allow char as its
    // type.
    std::mt19937 random(99);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string binary(20000, '\0');
    for (char& c : binary)
        c = char(byte(random));
    // The second input piles up constructs that strain the parser: an open div, 3000 nested quote
    // marks, an unclosed marker, a small table, 500 asterisks and a footnote reference.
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
    // A long word is broken over many lines and perhaps hyphenated, so line breaks and hyphens are
    // taken out before its letters are searched.
    text.remove('\n').remove('-');
    // The exact count shows that no piece was lost or printed twice; x and y occur nowhere else in
    // the body text.
    EXPECT_EQ(text.count('x'), 70000);
    EXPECT_EQ(text.count('y'), 70000);
    EXPECT_TRUE(text.contains("Before")) << "the words around it";
    EXPECT_TRUE(text.contains("after"));
    auto info = pdfInfo(path("long.pdf"));
    EXPECT_EQ(info["Title"], QString(65535, 'T')) << "shortened to what the library takes";
    // The limit of 65535 bytes falls in the middle of a two-byte character. The cut therefore goes
    // back to 65534 bytes, which are 32767 characters.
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
    // A PDF writes the address as a string in parentheses, so "example.com)" matches only the
    // short link; the long address goes on with a slash at that point.
    EXPECT_TRUE(readWholeFile(path("link.pdf")).contains("example.com)")) << "the other link is kept";
}

} // namespace
