#include "PdfTools.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kTool = TEST_BIN_DIR "/convert-tool";

TEST(ConvertTool, ConvertsAFileAsTheExportDoes)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath("sample.pdf");
    const QString xhtml = folder.filePath("sample.html");
    const ToolRun run = runTool(kTool, {TEST_DATA_DIR "/convert/sample.md", pdf, "", xhtml});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    auto info = pdfInfo(pdf);
    EXPECT_EQ(info["Title"], "Field Notes");
    EXPECT_EQ(info["Subject"], "A Sample");
    EXPECT_TRUE(pdfText(pdf).contains("Written by Ann Writer for the notes."));
    EXPECT_TRUE(readWholeFile(xhtml).contains("<h1>Introduction</h1>"));
}

TEST(ConvertTool, FailuresExitWithAMessage)
{
    QTemporaryDir folder;
    const struct {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {{"/no/such/input.md", folder.filePath("x.pdf")}, 1},
        {{TEST_DATA_DIR "/convert/sample.md", "/no/such/folder/x.pdf"}, 1},
        {{TEST_DATA_DIR "/convert/sample.md"}, 2},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(kTool, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
}

} // namespace
