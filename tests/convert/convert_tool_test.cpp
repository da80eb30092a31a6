/*
 * Runs the built command-line converter as a separate process and judges it from outside: by exit
 * code, error text, the files it leaves behind and the content of the PDF. Tests work in a
 * temporary folder that goes away with its QTemporaryDir object, so that object has to outlive the
 * tool runs and the checks. Input files are written and closed before the tool starts, since
 * another process has to read them. Helpers from PdfTools.h start the programs and read the
 * results back.
 */
#include "FileSizeLimit.h"
#include "PdfTools.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// TEST_BIN_DIR has to be a string literal set by the build, because it is joined to the name at
// compile time.
const QString kTool = TEST_BIN_DIR "/convert-tool";

TEST(ConvertTool, ConvertsAFileAsTheExportDoes)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath("sample.pdf");
    const QString xhtml = folder.filePath("sample.html");
    // The arguments go by position: Markdown, PDF, page template, XHTML. Other tests here stop
    // after the second.
    const ToolRun run =
        runTool(kTool, {TEST_DATA_DIR "/convert/sample.md", pdf, TEST_RESOURCES_DIR "/Templates/Letterhead.template", xhtml});
    // An assertion, not an expectation: after a failed run the checks below would only add noise
    // about unusable files.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    auto info = pdfInfo(pdf);
    EXPECT_EQ(info["Title"], "Field Notes");
    EXPECT_EQ(info["Subject"], "A Sample");
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Written by Ann Writer for the notes.")) << text.toStdString();
    EXPECT_TRUE(text.contains("Markdown to designed PDF"));
    EXPECT_TRUE(readWholeFile(xhtml).contains("<h1>Introduction</h1>"));
}

// The picture lies in the folder "run" while the Markdown and the PDF lie one level up, so looking
// beside either of those would not find it.
TEST(ConvertTool, TemplateWithoutFolderFindsItsPicturesInTheCurrentFolder)
{
    QTemporaryDir folder;
    const QString run = folder.filePath("run");
    ASSERT_TRUE(QDir(folder.path()).mkdir("run"));
    ASSERT_TRUE(QFile::copy(TEST_DATA_DIR "/output/square.png", run + "/square.png"));
    QFile pageTemplate(run + "/items.template");
    ASSERT_TRUE(pageTemplate.open(QIODevice::WriteOnly));
    pageTemplate.write("[Image]\nfile=square.png\npos=10,10\nsize=50,50\n");
    pageTemplate.close();
    QFile markdown(folder.filePath("a.md"));
    ASSERT_TRUE(markdown.open(QIODevice::WriteOnly));
    markdown.write("Text\n");
    markdown.close();

    // The last argument of runTool is the folder the tool runs in; the three relative paths are
    // resolved from there.
    const ToolRun converted = runTool(kTool, {"../a.md", "../a.pdf", "items.template"}, run);
    ASSERT_EQ(converted.exitCode, 0) << converted.err.toStdString();
    const ToolRun images = runTool("pdfimages", {"-list", folder.filePath("a.pdf")});
    // The list of pdfimages has a heading above its rows, so "^" must match at line starts. The
    // row wanted begins with page 1, image 0 and the type "image".
    const QRegularExpression pageOneImage("^\\s*1\\s+0\\s+image\\s", QRegularExpression::MultilineOption);
    EXPECT_TRUE(images.out.contains(pageOneImage)) << images.out.toStdString();
}

TEST(ConvertTool, AFailedSaveKeepsTheEarlierPdfWhole)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath("sample.pdf");
    ASSERT_EQ(runTool(kTool, {TEST_DATA_DIR "/convert/sample.md", pdf}).exitCode, 0);
    const QByteArray earlier = readWholeFile(pdf);
    // An empty first PDF would make the limit zero and the later comparison meaningless.
    ASSERT_FALSE(earlier.isEmpty());

    // Declared outside the block so that the result outlives the limit, which must not apply to
    // the checks.
    ToolRun run;
    {
        // The tool inherits the limit, with the signal at its default as
        // from a shell: its second save stops half-way.
        FileSizeLimit full(rlim_t(earlier.size() / 2), FileSizeLimit::SignalAtDefault);
        // By default SIGXFSZ ends a process that writes past its limit. An exit code of 1 with a
        // message therefore also shows that the tool got past the signal and saw the write fail.
        run = runTool(kTool, {TEST_DATA_DIR "/convert/sample.md", pdf});
    }
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("could not be saved")) << run.err.toStdString();
    // The tool's own message, as the export shows it, gives the reason.
    EXPECT_TRUE(run.err.contains("The PDF could not be saved to " + pdf + " (writing: " +
                                 QString::fromLocal8Bit(std::strerror(EFBIG)) + ")."))
        << run.err.toStdString();
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both PDFs on a failure.
    EXPECT_TRUE(readWholeFile(pdf) == earlier) << "the earlier PDF was damaged";
    // Hidden files are listed too, so a partly written file left under a dotted name fails the
    // test.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sample.pdf"});
}

// The output path is taken as the system takes it: relative to the folder
// the tool runs in, and a ".." after a file is no way back out of it.
TEST(ConvertTool, TheOutputPathIsTakenAsTheSystemTakesIt)
{
    const struct {
        const char* name;
        const char* output;  // from a/b
        int exitCode;
        const char* made;    // the PDF written, from the top folder; nullptr: none
        const char* message; // part of the message of a refusal
    } cases[] = {
        {"two folders up", "../../out.pdf", 0, "out.pdf", nullptr},
        {"here, through a name of the folder", "../b/./here.pdf", 0, "a/b/here.pdf", nullptr},
        {"a '..' after a file", "x.pdf/../x.pdf", 1, nullptr, "(opening: Not a directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(QDir(folder.path()).mkpath("a/b"));
        // This file is the one the third case steps "through". Tidying "x.pdf/../x.pdf" as plain
        // text would give "x.pdf" and overwrite it; the system refuses the path instead.
        QFile file(folder.filePath("a/b/x.pdf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
        file.close();
        const ToolRun run = runTool(kTool, {TEST_DATA_DIR "/convert/sample.md", c.output}, folder.filePath("a/b"));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        QStringList all;
        // entryList does not descend, so the three folders are listed one by one. cleanPath turns
        // "./out.pdf" into "out.pdf", the form used in the table.
        for (const QString& sub : {QString("."), QString("a"), QString("a/b")})
            for (const QString& name : QDir(folder.filePath(sub)).entryList(QDir::Files | QDir::Hidden))
                all << QDir::cleanPath(sub + "/" + name);
        QStringList expected{"a/b/x.pdf"};
        if (c.made)
            expected << c.made;
        // Both lists are sorted because the walk meets "out.pdf" in the top folder before
        // "a/b/x.pdf".
        expected.sort();
        all.sort();
        EXPECT_EQ(all, expected);
        if (c.made) {
            EXPECT_TRUE(readWholeFile(folder.filePath(c.made)).startsWith("%PDF-"));
        }
        if (c.message) {
            EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        }
        EXPECT_EQ(readWholeFile(folder.filePath("a/b/x.pdf")), QByteArray("earlier"));
    }
}

// Files are read as they are, a byte order mark included.
TEST(ConvertTool, ReadsTheBlockAfterAByteOrderMark)
{
    QTemporaryDir folder;
    // The first text opens its block with dashes, the second with the key itself; the mark stands
    // directly before either.
    const char* const texts[] = {"\xEF\xBB\xBF---\nTitle: Marked File\n\nBody words.\n",
                                 "\xEF\xBB\xBFTitle: Marked File\n\nBody words.\n"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        QFile markdown(folder.filePath("bom.md"));
        // Both rounds use one file name, and the second text is four bytes shorter, so the old
        // content has to go.
        ASSERT_TRUE(markdown.open(QIODevice::WriteOnly | QIODevice::Truncate));
        markdown.write(text);
        markdown.close();
        const QString pdf = folder.filePath("bom.pdf");
        const ToolRun run = runTool(kTool, {markdown.fileName(), pdf});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(pdfInfo(pdf)["Title"], "Marked File");
        const QString pageText = pdfText(pdf);
        EXPECT_TRUE(pageText.contains("Body words.")) << pageText.toStdString();
        // The key must not reach the page: if the mark hid the block, its lines would be printed
        // as body text.
        EXPECT_FALSE(pageText.contains("Title")) << pageText.toStdString();
    }
}

TEST(ConvertTool, FailuresExitWithAMessage)
{
    QTemporaryDir folder;
    QFile plain(folder.filePath("plain.md"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("Title: Locked\nPassword: sesame\n\nSecret body text.\n");
    plain.close();
    // Code 2 stands for wrong arguments, code 1 for a conversion that was started and failed.
    const struct {
        QStringList arguments;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"/no/such/input.md", folder.filePath("x.pdf")}, 1, "cannot read"},
        {{TEST_DATA_DIR "/convert/sample.md", "/no/such/folder/x.pdf"}, 1, "could not be saved"},
        {{TEST_DATA_DIR "/convert/sample.md"}, 2, "usage"},
        {{plain.fileName(), folder.filePath("plain.pdf")}, 1, "Document Properties panel"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(kTool, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
    }
    // The refusal over the password line must come before anything is written, or an unprotected
    // PDF would remain.
    EXPECT_FALSE(QFile::exists(folder.filePath("plain.pdf")));
}

} // namespace
