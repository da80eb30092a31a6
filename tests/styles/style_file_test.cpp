/*
 * Checks how DocStyle reads and writes its INI files, from fresh and missing files through partial
 * and malformed ones to full round trips. Fixed input comes from the data folder and output goes
 * to a temporary folder. DocStyle reports on standard output, so the tests capture it, either to
 * check the messages or to keep them out of the test log. GoogleTest allows one capture of a
 * stream at a time, so each has to be ended before the next begins.
 */
#include "DocStyle.h"
#include "StylesTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a new folder that is removed with the fixture, so file names may repeat between
// tests.
class StyleFile : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    std::string path(const char* a_name) const { return m_dir.filePath(a_name).toStdString(); }
};

// Leaves out the name, which differs from role to role and is checked by the callers that need it.
void expectDefaults(const TextRoleProperties& a_properties)
{
    EXPECT_EQ(a_properties.fontFamily, "Arial");
    EXPECT_EQ(a_properties.fontStyle, FontStyle::Normal);
    EXPECT_EQ(a_properties.fontSize, 12.0f);
    EXPECT_EQ(a_properties.foregroundColor, 0);
    EXPECT_EQ(a_properties.backgroundColor, 1);
    EXPECT_EQ(a_properties.textIndent, 0.0f);
    EXPECT_EQ(a_properties.textAlignment, TextAlignment::Left);
    EXPECT_EQ(a_properties.bulletIndent, 0.0f);
    EXPECT_EQ(a_properties.bulletType, BulletType::None);
    EXPECT_EQ(a_properties.lineSpacing, 1.0f);
    EXPECT_EQ(a_properties.spacing, 0.0f);
}

TEST_F(StyleFile, FreshStyleWritesTheDocumentedFile)
{
    DocStyle style;
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(style.writeStyleFile(path("fresh.style")));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Compared by lines, so a difference in the final line feed alone would not show.
    EXPECT_EQ(readLines(path("fresh.style")), readLines(dataPath("styles/fresh.style")));
    EXPECT_EQ(countOf(printed, "adding section to ini "), 26);

    DocStyle back;
    back.readStyleFile(path("fresh.style"));
    EXPECT_EQ(back.name(), ""); // the key is present, so not "Untitled"
    EXPECT_TRUE(back.paletteList().empty());
    // Roles are numbered from 0 without gaps up to TextRoleCount, which is what makes the cast
    // from the loop counter valid.
    for (int role = 0; role < TextRoleCount; ++role)
        expectDefaults(back.textProperties(TextRole(role)));
}

TEST_F(StyleFile, UnreadableFileGivesDefaults)
{
    DocStyle style;
    // Added before the failed read to show that palettes already held survive it.
    style.addPalette("Kept", 3);
    ::testing::internal::CaptureStdout();
    style.readStyleFile(path("missing.style"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Error, unable to open " + path("missing.style") + " for reading\n");
    EXPECT_EQ(style.name(), "Untitled");
    EXPECT_EQ(style.selectedPalette(), "");
    EXPECT_EQ(style.paletteList(), std::vector<std::string>{"Kept"});
    for (int role = 0; role < TextRoleCount; ++role) {
        const TextRoleProperties properties = style.textProperties(TextRole(role));
        expectDefaults(properties);
        // The role's name is filled in even though no file supplied it.
        EXPECT_EQ(properties.name, stringFromTextRole(TextRole(role)));
    }
}

// A role without a section copies Normal, here size 20, Georgia and colour 3. A role with a
// section fills its gaps from the built-in values instead, so Heading1 shows size 12 and Arial
// beside them.
TEST_F(StyleFile, NormalIsTheBaseOfMissingRolesOnly)
{
    DocStyle style;
    style.readStyleFile(dataPath("styles/normal-only.style"));
    for (int role = 0; role < TextRoleCount; ++role) {
        const TextRoleProperties properties = style.textProperties(TextRole(role));
        if (TextRole(role) == TextRole::Heading1) {
            // A section of its own takes the built-in texts, not Normal's.
            EXPECT_EQ(properties.fontSize, 12.0f);
            EXPECT_EQ(properties.fontFamily, "Arial");
            EXPECT_EQ(properties.fontStyle, FontStyle::Bold);
        } else {
            EXPECT_EQ(properties.fontSize, 20.0f) << role;
            EXPECT_EQ(properties.fontFamily, "Georgia") << role;
            EXPECT_EQ(properties.foregroundColor, 3) << role;
        }
    }
    // The name is the one thing not copied from Normal; otherwise Code would call itself by the
    // base role's name.
    EXPECT_EQ(style.textProperties(TextRole::Code).name, "Code");
}

// Follows colour words through a read, an edit, a write and a second read. A palette is an
// unsigned 32 bit word in memory and a signed decimal in the file.
TEST_F(StyleFile, PalettesReadAsWordsAndWriteAsSignedDecimals)
{
    DocStyle style;
    style.addPalette("Dawn", 1); // held before the read: kept, file ignored
    ::testing::internal::CaptureStdout();
    style.readStyleFile(dataPath("styles/palettes.style"));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(style.name(), "Warm Colours");
    EXPECT_EQ(style.selectedPalette(), "Sunset");
    EXPECT_EQ(style.paletteList(), (std::vector<std::string>{"Dawn", "Huge", "Sunset"}));
    EXPECT_EQ(style.palette("Sunset"), 0xFFFFFFFFu); // the first of two wins
    EXPECT_EQ(style.palette("Dawn"), 1u);
    EXPECT_EQ(style.palette("Huge"), 0xFFFFFFFFu);
    // Names the file cannot hold are dropped with a message.
    EXPECT_EQ(countOf(printed, "refused"), 2) << printed;

    style.editPalette("Dawn", 0x8720A89Bu);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(style.writeStyleFile(path("out.style")));
    ::testing::internal::GetCapturedStdout();
    const std::vector<std::string> lines = readLines(path("out.style"));
    const std::vector<std::string> palettes = linesOfSection(lines, "Palettes");
    // 0x8720A89B is 2267064475 unsigned; less 4294967296 that is -2027902821. In the same way
    // 0xFFFFFFFF is written as -1.
    EXPECT_EQ(palettes, (std::vector<std::string>{"Dawn=-2027902821", "Huge=-1", "Sunset=-1"}));
    EXPECT_EQ(linesOfSection(lines, "Style"), (std::vector<std::string>{"Name=Warm Colours", "Palette=Sunset"}));

    DocStyle back;
    back.readStyleFile(path("out.style"));
    // The negative decimal has to come back as the same word, with its top bit still set.
    EXPECT_EQ(back.palette("Dawn"), 0x8720A89Bu);
}

TEST_F(StyleFile, MalformedValuesTakeFallbacks)
{
    DocStyle style;
    ::testing::internal::CaptureStdout();
    style.readStyleFile(dataPath("styles/malformed.style"));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // A key that stands before the first section header is reported, and reading goes on with the
    // rest of the file.
    EXPECT_NE(printed.find("section data before section started"), std::string::npos);
    EXPECT_EQ(style.name(), "Untitled");
    EXPECT_EQ(style.selectedPalette(), "Missing");

    const TextRoleProperties normal = style.textProperties(TextRole::Normal);
    EXPECT_EQ(normal.fontFamily, "Arial");
    EXPECT_EQ(normal.fontStyle, FontStyle::Normal);
    // The fallbacks differ by field. Size ends at 0 here and not at the default 12, and the bullet
    // type at Dot and not None, while family, style and alignment match the defaults.
    EXPECT_EQ(normal.fontSize, 0.0f);
    EXPECT_EQ(normal.textAlignment, TextAlignment::Left);
    EXPECT_EQ(normal.bulletType, BulletType::Dot);
    EXPECT_EQ(normal.foregroundColor, 7);
    EXPECT_EQ(normal.bulletIndent, 2.5f);
    EXPECT_EQ(normal.spacing, 0.0f);

    // The later of two equal sections replaces the earlier whole.
    const TextRoleProperties code = style.textProperties(TextRole::Code);
    EXPECT_EQ(code.fontFamily, "Courier");
    EXPECT_EQ(code.fontSize, 12.0f);
    EXPECT_EQ(style.textProperties(TextRole::Quote).bulletType, BulletType::Dot);
}

// Makes values that vary with the role, so mixed-up roles or fields show in the round trip. Role 5
// gets size 11.5, background 18, text indent 1.25 and bullet indent 5.625. The fractions are exact
// in binary, which lets the test compare floats with plain equality. Enum values wrap around by
// the remainder, so they stay in range for each role.
TextRoleProperties richProperties(int a_role)
{
    TextRoleProperties properties;
    properties.fontFamily = "Family " + std::to_string(a_role);
    properties.fontStyle = FontStyle(a_role % FontStyleCount);
    properties.fontSize = 6.5f + float(a_role);
    properties.foregroundColor = a_role;
    properties.backgroundColor = 23 - a_role;
    properties.textIndent = 0.25f * float(a_role);
    properties.textAlignment = TextAlignment(a_role % TextAlignmentCount);
    properties.bulletIndent = 1.125f * float(a_role);
    properties.bulletType = BulletType(a_role % BulletTypeCount);
    properties.lineSpacing = 1.5f;
    properties.spacing = -2.75f;
    return properties;
}

TEST_F(StyleFile, RichStyleRoundTrips)
{
    DocStyle style;
    style.setName("Rich");
    style.selectPalette("Two");
    style.addPalette("One", 0x01020304u);
    style.addPalette("Two", 0xFEDCBA98u);
    for (int role = 0; role < TextRoleCount; ++role)
        style.setTextProperties(TextRole(role), richProperties(role));
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(style.writeStyleFile(path("rich.style")));
    // A second object is used so that values still held by the first cannot hide something the
    // file lost.
    DocStyle back;
    back.readStyleFile(path("rich.style"));
    ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(back.name(), "Rich");
    EXPECT_EQ(back.selectedPalette(), "Two");
    EXPECT_EQ(back.palette("One"), 0x01020304u);
    EXPECT_EQ(back.palette("Two"), 0xFEDCBA98u);
    for (int role = 0; role < TextRoleCount; ++role) {
        // Built again from the role number rather than read from the first style, so the
        // comparison does not rely on its getter.
        const TextRoleProperties expected = richProperties(role);
        const TextRoleProperties actual = back.textProperties(TextRole(role));
        EXPECT_EQ(actual.fontFamily, expected.fontFamily);
        EXPECT_EQ(actual.fontStyle, expected.fontStyle);
        EXPECT_EQ(actual.fontSize, expected.fontSize);
        EXPECT_EQ(actual.foregroundColor, expected.foregroundColor);
        EXPECT_EQ(actual.backgroundColor, expected.backgroundColor);
        EXPECT_EQ(actual.textIndent, expected.textIndent);
        EXPECT_EQ(actual.textAlignment, expected.textAlignment);
        EXPECT_EQ(actual.bulletIndent, expected.bulletIndent);
        EXPECT_EQ(actual.bulletType, expected.bulletType);
        EXPECT_EQ(actual.lineSpacing, expected.lineSpacing);
        EXPECT_EQ(actual.spacing, expected.spacing);
    }
}

// Fails a write in two ways, by a size limit and by a missing folder. Both must return false and
// print a message, and the first must leave the earlier file as it was.
TEST_F(StyleFile, FailedWriteIsReportedAndKeepsTheOldFile)
{
    DocStyle style;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(style.writeStyleFile(path("kept.style")));
    // The contents before the failed write, for comparison afterwards.
    const std::vector<std::string> before = readLines(path("kept.style"));
    ::testing::internal::GetCapturedStdout();

    // Makes the new text differ from the old, so a file that was replaced after all would be
    // noticed.
    style.setName("Changed");
    ::testing::internal::CaptureStdout();
    bool written = true;
    {
        // The inner block ends the limit's life before the output is collected and the second
        // failure is tried.
        FileSizeLimit limit(100);
        written = style.writeStyleFile(path("kept.style"));
    }
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(written);
    EXPECT_NE(printed.find("error while trying to save style to " + path("kept.style") + "\n"), std::string::npos);
    // Shows that the old contents are not lost when the new ones cannot be written in full.
    EXPECT_EQ(readLines(path("kept.style")), before);

    ::testing::internal::CaptureStdout();
    // The writer does not create missing folders, and this path must report the failure with the
    // same message.
    EXPECT_FALSE(style.writeStyleFile(path("no/such/folder/x.style")));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("error while trying to save style to"), std::string::npos);
}

} // namespace
