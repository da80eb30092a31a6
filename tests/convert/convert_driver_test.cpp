/*
 * Feeds Markdown to DocConvert and checks what comes back as XHTML, as metadata values and as an
 * HTML file. Each conversion test builds its own driver, sets a source, calls Convert and then
 * reads the result through htmlOf or one of the output calls. Failures are checked through
 * non-zero results, the driver's error message and the absence of output.
 */
#include "DocConvert.h"
#include "MarkdownRenderer.h"
#include "PdfTools.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The expected HTML file is this text followed directly by the body's XHTML, compared byte for
// byte, so a changed blank or attribute order fails the test.
const std::string kHtmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<html><head><title>test</title><link rel=\"stylesheet\" type=\"text/css\" "
                              "href=\"base.css\"></head><body>";

// A driver without XHTML may hand back a null pointer, which becomes an empty string here; tests
// can therefore compare with "" whether the data is missing or merely empty.
std::string htmlOf(const DocConvert& a_driver)
{
    const char* data = nullptr;
    size_t length = 0;
    a_driver.GetHTMLData(data, length);
    return data ? std::string(data, length) : std::string();
}

TEST(ConvertDriver, XhtmlOfTheBodyWithMarkersFilled)
{
    // The key is written "Title" but stored and looked up as "title". The marker is filled inside
    // the emphasis, and the single line break within the paragraph becomes a br element.
    const std::string text = "Title: Notes\n\nAbout *[%title]*.\nNext line.\n";
    DocConvert driver(nullptr);
    driver.SetSourceData(text.data(), text.size());
    driver.Convert();
    EXPECT_EQ(htmlOf(driver), "<p>About <em>Notes</em>.<br/>\nNext line.</p>\n");
    EXPECT_EQ(driver.metaData.values["title"].value, "Notes");
}

TEST(ConvertDriver, FirstLinesThatAreNoEntriesReachTheXhtml)
{
    // Each text has a colon in a line that could pass for "key: value". Heading marks, bold marks
    // and web addresses must stay in the body, also after a real entry such as "title: T". A line
    // underlined with "=" is a heading too, even when the underline is a single sign or is
    // indented by up to three blanks.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"# Summary: results of the survey\n\nText\n", "<h1>Summary: results of the survey</h1>"},
        {"**Note:** read this first.\n", "<strong>Note:</strong> read this first."},
        {"<https://example.com>\n", ">https://example.com</a>"},
        {"https://example.com\n", "https://example.com"},
        {"title: T\n# Summary: results\n", "<h1>Summary: results</h1>"},
        {"Pixbuf: Image loading library\n=====\n\nText\n", "<h1>Pixbuf: Image loading library</h1>"},
        {"title: T\nPixbuf: library\n===\n", "<h1>Pixbuf: library</h1>"},
        {"Pixbuf: Image loading library\n   =====\n\nText\n", "<h1>Pixbuf: Image loading library</h1>"},
        {"title: T\nPixbuf: library\n =\n", "<h1>Pixbuf: library</h1>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DocConvert driver(nullptr);
        driver.SetSourceData(c.text, std::strlen(c.text));
        driver.Convert();
        EXPECT_NE(htmlOf(driver).find(c.expected), std::string::npos) << htmlOf(driver);
    }
}

TEST(ConvertDriver, SecondSourceKeepsValuesItDoesNotName)
{
    // Convert is not called, because the values are already stored by SetSourceData. The second
    // block replaces title A with C and leaves author B alone.
    DocConvert driver(nullptr);
    const std::string first = "title: A\nauthor: B\n\nx";
    const std::string second = "title: C\n\ny";
    driver.SetSourceData(first.data(), first.size());
    driver.SetSourceData(second.data(), second.size());
    EXPECT_EQ(driver.metaData.values["title"].value, "C");
    EXPECT_EQ(driver.metaData.values["author"].value, "B");
}

TEST(ConvertDriver, SourceFromAFile)
{
    DocConvert driver(nullptr);
    // TEST_DATA_DIR must be a string literal, since the path is formed by joining adjacent
    // literals.
    driver.SetSource(TEST_DATA_DIR "/convert/sample.md");
    driver.Convert();
    EXPECT_EQ(driver.metaData.values["author"].value, "Ann Writer");
    const std::string html = htmlOf(driver);
    EXPECT_NE(html.find("<h3>Table of Contents</h3>"), std::string::npos);
    EXPECT_NE(html.find("Written by Ann Writer for the notes."), std::string::npos);
}

TEST(ConvertDriver, MissingSourceFileGivesNothingToWrite)
{
    QTemporaryDir folder;
    DocConvert driver(nullptr);
    driver.SetSource("/no/such/folder/none.md");
    driver.Convert();
    EXPECT_EQ(htmlOf(driver), "");
    const QByteArray out = folder.filePath("none.pdf").toUtf8();
    EXPECT_NE(driver.OutputPDF("", out.constData(), false), 0);
    EXPECT_NE(driver.GetErrorMessage(), "");
    EXPECT_FALSE(QFile::exists(folder.filePath("none.pdf")));
}

TEST(ConvertDriver, MissingSourceFileDropsTheEarlierXhtml)
{
    DocConvert driver(nullptr);
    // The earlier XHTML must exist for this test to mean anything, hence the ASSERT_NE before the
    // source is changed.
    driver.SetSourceData("Body\n", 5);
    driver.Convert();
    ASSERT_NE(htmlOf(driver), "");
    driver.SetSource("/no/such/folder/none.md");
    driver.Convert();
    EXPECT_EQ(htmlOf(driver), "");
}

TEST(ConvertDriver, HtmlFileHasTheFixedHeadAndReplacesAnOldOne)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("debugging.html");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old file is 10000 bytes, far longer than the new page, so writing without truncating
    // would leave a tail of x behind and fail the comparison.
    old.write(std::string(10000, 'x').c_str());
    old.close();

    const std::string text = "# Head\n\nBody\n";
    DocConvert driver(nullptr);
    driver.SetSourceData(text.data(), text.size());
    driver.Convert();
    EXPECT_EQ(driver.OutputHTML(path.toUtf8().constData()), 0);
    EXPECT_EQ(readWholeFile(path).toStdString(), kHtmlHead + markdownToXhtml(text));
}

TEST(ConvertDriver, HtmlFileThatCannotBeOpenedIsReported)
{
    const std::string text = "Body\n";
    DocConvert driver(nullptr);
    driver.SetSourceData(text.data(), text.size());
    driver.Convert();
    EXPECT_NE(driver.OutputHTML("/no/such/folder/debugging.html"), 0);
    // The message has to name the path that could not be opened.
    EXPECT_NE(driver.GetErrorMessage().find("/no/such/folder/debugging.html"), std::string::npos);
}

TEST(ConvertDriver, RemoveFileGivesTheUnlinkResult)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("gone.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(RemoveFile(path.toUtf8().constData()), 0);
    // The file is gone after the first call, so the second one gets the -1 that unlink returns for
    // a missing name.
    EXPECT_EQ(RemoveFile(path.toUtf8().constData()), -1);
}

} // namespace
