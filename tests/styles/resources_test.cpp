/*
 * Reads the shipped templates and the default style, writes them to a temporary folder and
 * compares the bytes. A shipped file edited by hand into a form the writer would not produce
 * therefore fails here. Captured console output shows whether reading or writing had something to
 * report.
 */
#include "DocStyle.h"
#include "DocTemplate.h"
#include "StylesTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sorted by name, so failures come in a stable order. A missing folder gives an empty list rather
// than an error.
std::vector<std::string> resourceFiles(const char* a_folder, const char* a_pattern)
{
    std::vector<std::string> paths;
    const QDir folder(QString(TEST_RESOURCES_DIR) + "/" + a_folder);
    for (const QString& name : folder.entryList({a_pattern}, QDir::Files, QDir::Name))
        paths.push_back(folder.filePath(name).toStdString());
    return paths;
}

// The shipped files are in the writer's own form: reading and writing one
// gives it back byte for byte, without a message.
TEST(Resources, TemplatesAreInTheWritersForm)
{
    const std::vector<std::string> templates = resourceFiles("Templates", "*.template");
    // Without this a wrong folder would give an empty list, and the loop would pass having checked
    // nothing.
    ASSERT_GE(templates.size(), 2u);
    QTemporaryDir dir;
    const std::string out = dir.filePath("out.template").toStdString();
    for (const std::string& path : templates) {
        DocTemplate shipped;
        ::testing::internal::CaptureStderr();
        // The capture is started anew for each file, so a message is reported with the path that
        // caused it.
        EXPECT_TRUE(shipped.ReadTemplateFile(path.c_str()));
        EXPECT_TRUE(shipped.WriteTemplateFile(out.c_str()));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << path;
        EXPECT_EQ(readAll(out), readAll(path)) << path;
        EXPECT_GT(shipped.Items().size(), 1u) << path;
    }
}

TEST(Resources, DefaultTemplateKeepsTheStandardSideMargins)
{
    DocTemplate standard;
    ASSERT_TRUE(standard.ReadTemplateFile((std::string(TEST_RESOURCES_DIR) + "/Templates/Default.template").c_str()));
    Point topLeft, bottomRight;
    standard.PageBounds(topLeft, bottomRight);
    // Only the left edge of this corner is pinned, and the top may change without failing the
    // test. The opposite corner is pinned in both directions.
    EXPECT_EQ(topLeft.x, 60.0f);
    EXPECT_EQ(bottomRight, Point(535.276f, 781.89f));
}

TEST(Resources, DefaultStyleIsInTheWritersForm)
{
    const std::string path = std::string(TEST_RESOURCES_DIR) + "/Styles/Default.style";
    QTemporaryDir dir;
    const std::string out = dir.filePath("out.style").toStdString();
    DocStyle shipped;
    ::testing::internal::CaptureStdout();
    shipped.readStyleFile(path);
    EXPECT_TRUE(shipped.writeStyleFile(out));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // The capture spans the read and the write, so 26 is the number of lines both print together.
    EXPECT_EQ(countOf(printed, "\n"), 26) << printed;
    EXPECT_EQ(readAll(out), readAll(path));
    EXPECT_EQ(shipped.name(), "Default");
    EXPECT_EQ(shipped.selectedPalette(), "Default");
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(shipped.paletteList(), (std::vector<std::string>{"Default", "Mono"}));
}

} // namespace
