/*
 * Exercises DocStyle in memory, first as a set of named palettes with one selected name, then as a
 * table of text properties per role. The tests build fresh objects, so nothing carries over
 * between them. Some calls do more than their return value shows, such as a lookup that inserts,
 * so the order of calls within a test matters.
 */
#include "DocStyle.h"

#include <gtest/gtest.h>

namespace {

typedef std::vector<std::string> Names;

TEST(StylePalettes, AddKeepsAndEditReplaces)
{
    DocStyle style;
    EXPECT_TRUE(style.addPalette("Warm", 1));
    // Adding a name that is already there still returns true, yet the stored 1 stays; only
    // editPalette replaces a number.
    EXPECT_TRUE(style.addPalette("Warm", 2));
    EXPECT_EQ(style.palette("Warm"), 1u);
    EXPECT_TRUE(style.editPalette("Warm", 3));
    EXPECT_EQ(style.palette("Warm"), 3u);
    EXPECT_TRUE(style.editPalette("Cold", 4));
    EXPECT_EQ(style.paletteList(), (Names{"Cold", "Warm"}));
}

TEST(StylePalettes, LookingUpAMissingNameAddsIt)
{
    DocStyle style;
    // The lookup itself inserts Absent with 0, so it has to run before the list is read.
    EXPECT_EQ(style.palette("Absent"), 0u);
    EXPECT_EQ(style.paletteList(), Names{"Absent"});
}

TEST(StylePalettes, NamesAreListedInByteOrder)
{
    DocStyle style;
    for (const char* name : {"b", "B", "a", "_", "Zeta"})
        style.addPalette(name, 0);
    // Order follows character codes: B is 66, Z 90, _ 95 and a 97, so the underscore falls between
    // capitals and small letters.
    EXPECT_EQ(style.paletteList(), (Names{"B", "Zeta", "_", "a", "b"}));
}

struct RemoveCase {
    const char* selected;
    Names palettes;
    const char* removed;
    const char* selectedAfter;
};

TEST(StylePalettes, RemovingTheSelectedPaletteSelectsTheFirstLeft)
{
    const RemoveCase cases[] = {
        {"Warm", {"Cold", "Hot", "Warm"}, "Warm", "Cold"},
        {"Cold", {"Cold", "Hot", "Warm"}, "Cold", "Hot"},
        {"Only", {"Only"}, "Only", ""},
        {"Hot", {"Cold", "Hot"}, "Cold", "Hot"},
        // The selection need not name a palette that exists.
        {"Gone", {"Cold"}, "Gone", "Cold"},
    };
    for (const RemoveCase& c : cases) {
        DocStyle style;
        for (const std::string& name : c.palettes)
            style.addPalette(name, 7);
        style.selectPalette(c.selected);
        // Removing the selected palette moves the selection to the first name left: from Cold,
        // Hot, Warm, removing Cold gives Hot. Removing an unselected one leaves the selection
        // alone, and removing the last leaves it empty.
        style.removePalette(c.removed);
        EXPECT_EQ(style.selectedPalette(), c.selectedAfter) << c.removed;
        for (const std::string& name : style.paletteList())
            EXPECT_NE(name, c.removed);
    }
}

TEST(StylePalettes, NamesTheFileCannotHoldAreRefused)
{
    const char* const refused[] = {"", "a=b", "=", "two\nlines", "cr\r", "[Style]", " lead", "trail\t"};
    for (const char* name : refused) {
        DocStyle style;
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(style.addPalette(name, 1)) << name;
        EXPECT_FALSE(style.editPalette(name, 1)) << name;
        // Unlike Absent above, a refused name must not be inserted by the lookup, so the list is
        // checked after this call.
        EXPECT_EQ(style.palette(name), 0u);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(style.paletteList().empty()) << name;
        EXPECT_FALSE(DocStyle::paletteNameProblem(name).empty()) << name;
        EXPECT_NE(printed.find("refused"), std::string::npos) << name;
    }
    // The explicit length 8 carries the bytes past the nul; without it the string would end at
    // "nul".
    EXPECT_FALSE(DocStyle().addPalette(std::string("nul\0byte", 8), 1));
    for (const char* name : {"New Palette", "a[b]", "x]", "Warm-1"})
        EXPECT_EQ(DocStyle::paletteNameProblem(name), "") << name;
}

TEST(StyleRoles, TextPropertiesFallBackToBuiltInDefaults)
{
    DocStyle style;
    const TextRoleProperties link = style.textProperties(TextRole::Link);
    EXPECT_EQ(link.name, "Link");
    EXPECT_EQ(link.fontFamily, "Arial");
    EXPECT_EQ(link.fontSize, 12.0f);
    EXPECT_EQ(link.backgroundColor, 1);
    EXPECT_EQ(style.textProperties(TextRole(24)).name, "");
    EXPECT_EQ(style.textProperties(TextRole(-1)).fontFamily, "Arial");

    // font() falls back to the empty record instead.
    std::string family = "x";
    float size = 1;
    // Both outputs start with other values, so the checks prove that font() overwrites them.
    style.font(TextRole::Link, family, size);
    EXPECT_EQ(family, "");
    EXPECT_EQ(size, 0.0f);
}

TEST(StyleRoles, SetTextPropertiesStoresACopy)
{
    DocStyle style;
    TextRoleProperties properties = DefaultTextRoleProperties();
    properties.fontFamily = "Courier";
    properties.fontSize = 9.5f;
    properties.foregroundRgba[0] = 0.5f;
    properties.foregroundRgba[3] = 1;
    style.setTextProperties(TextRole::Code, properties);
    properties.fontFamily = "changed";

    EXPECT_EQ(style.textProperties(TextRole::Code).fontFamily, "Courier");
    EXPECT_EQ(style.textProperties(TextRole::Code).name, "Code");
    std::string family;
    float size = 0;
    style.font(TextRole::Code, family, size);
    EXPECT_EQ(family, "Courier");
    EXPECT_EQ(size, 9.5f);
    float r = 0, g = 0, b = 0, a = 0;
    style.foregroundColor(TextRole::Code, r, g, b, a);
    EXPECT_EQ(r, 0.5f);
    EXPECT_EQ(a, 1.0f);
    // r still holds 0.5 from the foreground call, so reading 0 shows that the background is stored
    // separately.
    style.backgroundColor(TextRole::Code, r, g, b, a);
    EXPECT_EQ(r, 0.0f);
}

} // namespace
