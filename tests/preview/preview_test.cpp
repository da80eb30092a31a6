/*
 * Drives the main window's live PDF preview and its PDF export, then reads the written files back
 * to judge them. Most tests take a document from newDocument(), change it through type() or the
 * window's widgets, and look at the PDF that the document's tmpFileName() names. The preview has
 * its updates switched off while a reload settles, so busy() and waitIdle() read that flag, and a
 * test that needs a quiet start waits before its next edit. Export tests queue the save dialog's
 * answer in m_prompts.fileNames before calling exportPDF(), then read what was proposed or
 * reported.
 */
#include "DocMetadata.h"
#include "FileSizeLimit.h"
#include "Folders.h"
#include "MainWindowFixture.h"
#include "PdfProbe.h"
#include "WebView.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QtTest>
#include <poppler-qt5.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {
// The settling time of a reload, with room for a slow machine.
const int kSettled = 3000;

class PreviewTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The current folder belongs to the whole process, so it is kept here for TearDown() to
        // put back.
        m_oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path())); // debugging.html lands here
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp(): the window's tear-down still runs in the test's folder, and only
        // then does the process leave it.
        MainWindowTest::TearDown();
        QDir::setCurrent(m_oldCurrent);
    }
    // Returns with the text set but its preview possibly still settling, so callers wait with
    // waitIdle() before they count on a quiet state.
    MdiChild* newDocument(const QString& a_text)
    {
        m_window->newFile();
        settle();
        MdiChild* child = active();
        child->setPlainText(a_text);
        return child;
    }
    void type(MdiChild* a_child, const QString& a_text)
    {
        // insertPlainText() inserts at the cursor, so without this move the text could land in
        // front of what setPlainText() put there.
        a_child->moveCursor(QTextCursor::End);
        a_child->insertPlainText(a_text);
    }
    bool busy() const { return !m_ui->webPreview->updatesEnabled(); }
    // qWaitFor() keeps the event loop running, which lets the settling timer fire; the result is
    // false if the preview is still busy after kSettled milliseconds.
    bool waitIdle() { return QTest::qWaitFor([this] { return !busy(); }, kSettled); }
    QString pdfText(const QString& a_path) const { return PdfProbe(a_path).pageText(0); }

    QString m_oldCurrent;
};

// An encrypted PDF needs its open password before poppler shows anything.
bool isEncrypted(const QString& a_path)
{
    // The caller owns what load() returns, and a file that cannot be loaded gives null, which
    // counts as not encrypted. isLocked() covers a file whose password is still missing,
    // isEncrypted() also one that opened without being asked for it.
    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(a_path));
    return document && (document->isLocked() || document->isEncrypted());
}
} // namespace

TEST_F(PreviewTest, FirstPreviewOfADocumentRendersAtOnce)
{
    MdiChild* child = newDocument("Hello preview");
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(m_ui->webPreview->url(), QUrl::fromLocalFile(child->tmpFileName()));
    EXPECT_TRUE(pdfText(child->tmpFileName()).contains("Hello preview"));
    EXPECT_TRUE(m_ui->preview->toPlainText().contains("Hello preview"));
    EXPECT_TRUE(QFileInfo::exists(path("debugging.html")));
}

// The first edit of a quiet preview renders immediately; one that comes while it settles is held
// back and rendered when the period ends. Here the PDF goes from "Start" to "Start one", and later
// to "Start one two".
TEST_F(PreviewTest, EditsDuringSettlingRenderOnceMoreAfterIt)
{
    MdiChild* child = newDocument("Start");
    ASSERT_TRUE(waitIdle());
    type(child, " one");
    EXPECT_TRUE(busy()); // the edit reloads at once
    EXPECT_TRUE(pdfText(child->tmpFileName()).contains("Start one"));
    type(child, " two"); // arrives while settling: waits
    EXPECT_FALSE(pdfText(child->tmpFileName()).contains("two"));
    EXPECT_TRUE(m_ui->preview->toPlainText().contains("Start one two")); // the HTML tab follows every edit
    // This wait ends as soon as the new text is in the file, not when the preview is idle, so the
    // next check still falls inside the second settling period.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pdfText(child->tmpFileName()).contains("Start one two"); }, kSettled));
    EXPECT_TRUE(busy()); // the waiting change started a second settling period
    ASSERT_TRUE(waitIdle());
}

TEST_F(PreviewTest, WithoutAutoRefreshOnlyARefreshRenders)
{
    MdiChild* child = newDocument("Start");
    ASSERT_TRUE(waitIdle());
    m_ui->previewAutoRefresh->setChecked(false); // the toggle itself reloads once
    type(child, " during"); // while that reload settles
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(pdfText(child->tmpFileName()).contains("during")); // the settle timer reloaded nothing
    type(child, " later");
    // Gives the event loop time to start a reload, so that the idle state below means that none
    // was asked for.
    QTest::qWait(50);
    EXPECT_FALSE(busy());
    EXPECT_FALSE(pdfText(child->tmpFileName()).contains("later"));
    m_ui->actionRefresh_Preview->trigger();
    // Read without waiting, because the refresh renders before trigger() returns. Both edits that
    // were passed over appear together.
    EXPECT_TRUE(pdfText(child->tmpFileName()).contains("Start during later"));
}

TEST_F(PreviewTest, SwitchingDocumentsShowsEachOnesPdf)
{
    MdiChild* first = newDocument("First text");
    ASSERT_TRUE(waitIdle());
    MdiChild* second = newDocument("Second text");
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(m_ui->webPreview->url(), QUrl::fromLocalFile(second->tmpFileName()));
    // subWindowList() lists the windows in order of creation by default, so first() is the first
    // document's window.
    m_ui->mdiArea->setActiveSubWindow(m_ui->mdiArea->subWindowList().first());
    EXPECT_EQ(m_ui->webPreview->url(), QUrl::fromLocalFile(first->tmpFileName()));
    EXPECT_NE(first->tmpFileName(), second->tmpFileName());
}

// The template tab's choice reaches the preview even where the document's
// block names no template, so that the block and its text stay as they are.
TEST_F(PreviewTest, ThePdfFollowsTheTemplateChoice)
{
    QDir().mkpath(dataLocation() + "/Templates");
    QFile letter(dataLocation() + "/Templates/Headed.template");
    ASSERT_TRUE(letter.open(QFile::WriteOnly));
    // "Headedpaper" occurs in neither document's text, so finding it in a PDF shows that this
    // template was used.
    letter.write("[Label]\npos=60,60\ntext=Headedpaper\n\n[Page]\npos=60,120\nsize=475,661\ncolumns=1\n");
    // Closing flushes the template to disk before the window lists and reads it.
    letter.close();
    m_window->populateProjectDialogValues();
    const int headed = templatesList().lastIndexOf("Headed.template");
    const int plain = templatesList().indexOf("Default.template");
    ASSERT_GE(headed, 0);
    ASSERT_GE(plain, 0);
    // The selector signals only a real change of index, so it starts on the plain template; each
    // pass of the loop also ends there, ready for the next document.
    m_ui->templateSelector->setCurrentIndex(plain);

    // The second block is written anew in the panel's form at the first choice.
    const QString documents[] = {"Body text\n", "Title: T\n\nBody text\n"};
    for (const QString& document : documents) {
        SCOPED_TRACE(document.toStdString());
        MdiChild* child = newDocument(document);
        ASSERT_TRUE(waitIdle());
        EXPECT_FALSE(pdfText(child->tmpFileName()).contains("Headedpaper"));
        m_ui->templateSelector->setCurrentIndex(headed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pdfText(child->tmpFileName()).contains("Headedpaper"); }, kSettled));
        ASSERT_TRUE(waitIdle());
        m_window->populateProjectDialogValues(); // as a click in the panel's lists does
        EXPECT_FALSE(busy()) << "a refill that kept the template rendered the preview again";
        m_ui->templateSelector->setCurrentIndex(plain);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pdfText(child->tmpFileName()).contains("Headedpaper"); }, kSettled));
        ASSERT_TRUE(waitIdle());
        // Only the document without a block must keep its text exactly, since the other one's
        // block is rewritten.
        if (document == documents[0]) {
            EXPECT_EQ(child->toPlainText(), document);
        }
    }
    QFile::remove(letter.fileName());
}

TEST_F(PreviewTest, AFailedRenderingKeepsTheShownPdfUnderItsName)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("previews"));
    MdiChild::setTemporaryFolder(path("previews"));
    MdiChild* child = newDocument("Shown text");
    // The folder setting is shared by all documents, so it is put back at once, before an
    // assertion can end the test. The document keeps the name it was given in "previews".
    MdiChild::setTemporaryFolder(QStringLiteral("/var/tmp"));
    ASSERT_TRUE(waitIdle());
    const QString name = child->tmpFileName();
    ASSERT_TRUE(name.startsWith(path("previews")));
    const QStringList onlyIt{QFileInfo(name).fileName()};
    QFile shownFile(name);
    ASSERT_TRUE(shownFile.open(QIODevice::ReadOnly));
    const QByteArray shown = shownFile.readAll();
    shownFile.close();
    ASSERT_TRUE(pdfText(name).contains("Shown text"));

    {
        // Half the size of the shown PDF is too little for the longer text's PDF: if 10000 bytes
        // are shown, writing stops at 5000. The limit lasts until the end of this block.
        FileSizeLimit full(rlim_t(shown.size() / 2));
        type(child, " and more");
        m_window->refreshPreviewNow();
    }
    ASSERT_TRUE(shownFile.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a failure does not print the PDF's raw bytes.
    EXPECT_TRUE(shownFile.readAll() == shown) << "the shown PDF was damaged";
    shownFile.close();
    // Hidden files are listed too, so a partly written file left beside the preview would show up
    // here.
    EXPECT_EQ(QDir(path("previews")).entryList(QDir::Files | QDir::Hidden), onlyIt);

    // With room again the same private file shows the new text.
    ASSERT_TRUE(waitIdle());
    m_window->refreshPreviewNow();
    EXPECT_EQ(child->tmpFileName(), name);
    EXPECT_TRUE(pdfText(name).contains("Shown text and more"));
    EXPECT_EQ(QDir(path("previews")).entryList(QDir::Files | QDir::Hidden), onlyIt);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(name).constData(), &info), 0);
    // The mask drops the file type bits; what remains must let only the owner read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PreviewTest, PreviewNeverCarriesThePasswordButExportDoes)
{
    // The document holds the password in its scrambled form, which the export accepts; the next
    // test shows that a plain one is refused.
    const QString stored = QString::fromStdString(scramblePassword("secret"));
    MdiChild* child = newDocument("Password:   " + stored + "\n\nBody text\n");
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(isEncrypted(child->tmpFileName()));

    m_prompts.fileNames.push_back(path("out.pdf"));
    m_window->exportPDF();
    EXPECT_TRUE(isEncrypted(path("out.pdf")));
}

TEST_F(PreviewTest, APlainPasswordStopsTheExportButNotThePreview)
{
    MdiChild* child = newDocument("Password: sesame\n\nBody text\n");
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(pdfText(child->tmpFileName()).contains("Body text"));

    m_prompts.fileNames.push_back(path("out.pdf"));
    m_window->exportPDF();
    ASSERT_EQ(m_prompts.notices.size(), 1);
    EXPECT_TRUE(m_prompts.notices.first().startsWith("Export PDF|"));
    EXPECT_TRUE(m_prompts.notices.first().contains("Document Properties panel"))
        << m_prompts.notices.first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("out.pdf")));
    EXPECT_NE(statusText(), "PDF exported to " + path("out.pdf"));
}

TEST_F(PreviewTest, ExportProposesTheBaseNameAndWritesThePdf)
{
    const QString file = makeFile("report.final.md", "# Report\n\nExported body\n");
    ASSERT_TRUE(m_window->openFile(file));
    m_prompts.fileNames.push_back(path("report.pdf"));
    m_window->exportPDF();
    ASSERT_EQ(m_prompts.proposedNames.size(), 1);
    // The name is cut at its first dot: "report.final.md" proposes "report.pdf", not
    // "report.final.pdf".
    EXPECT_EQ(m_prompts.proposedNames.first(), "report.pdf");
    EXPECT_TRUE(PdfProbe(path("report.pdf")).pageText(0).contains("Exported body"));
    EXPECT_TRUE(m_prompts.notices.isEmpty());

    m_prompts.fileNames.push_back(QString()); // cancelled
    m_window->exportPDF();
    EXPECT_TRUE(m_prompts.notices.isEmpty());
}

TEST_F(PreviewTest, UntitledDocumentProposesItsNameWithPdf)
{
    newDocument("x");
    // An empty answer cancels the dialog, so the test sees the proposed name without writing a
    // file.
    m_prompts.fileNames.push_back(QString());
    m_window->exportPDF();
    ASSERT_EQ(m_prompts.proposedNames.size(), 1);
    EXPECT_TRUE(m_prompts.proposedNames.first().startsWith("document"));
    EXPECT_TRUE(m_prompts.proposedNames.first().endsWith(".pdf"));
}

TEST_F(PreviewTest, FailedExportIsShownToTheUser)
{
    newDocument("Body");
    m_prompts.fileNames.push_back(path("missing-folder/out.pdf"));
    m_window->exportPDF();
    ASSERT_EQ(m_prompts.notices.size(), 1);
    EXPECT_TRUE(m_prompts.notices.first().startsWith("Export PDF|"));
    // The user learns what to change, not a library's number.
    EXPECT_TRUE(m_prompts.notices.first().contains(
        "The PDF could not be saved to " + path("missing-folder/out.pdf") + " (making a file in the folder: " +
        QString::fromLocal8Bit(std::strerror(ENOENT)) + ")."))
        << m_prompts.notices.first().toStdString();
}

// A pipe no program reads would keep the export, and the editor, waiting.
TEST_F(PreviewTest, ExportToAPipeWithNoReaderIsRefusedWithItsReason)
{
    newDocument("Body");
    const QString fifo = path("out.pdf");
    // Opening a pipe for writing normally blocks until a reader comes; a non-blocking open fails
    // with ENXIO instead, the reason expected below.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    m_prompts.fileNames.push_back(fifo);
    m_window->exportPDF();
    ASSERT_EQ(m_prompts.notices.size(), 1);
    EXPECT_TRUE(m_prompts.notices.first().contains(" (opening a pipe with no reader: " +
                                                   QString::fromLocal8Bit(std::strerror(ENXIO)) + ")."))
        << m_prompts.notices.first().toStdString();
}

TEST_F(PreviewTest, ExportWithoutADocumentWarns)
{
    m_window->exportPDF();
    ASSERT_EQ(m_prompts.notices.size(), 1);
    EXPECT_EQ(m_prompts.notices.first(), "Error|Internal error, couldn't have file.\n");
    // No name was proposed, so the check for a document comes before the save dialog.
    EXPECT_TRUE(m_prompts.proposedNames.isEmpty());
}
