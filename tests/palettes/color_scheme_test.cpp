/*
 * Checks how a 32-bit palette word becomes a colour scheme and then a table of 24 colours.
 * storedWord packs the fields, schemeFromPaletteWord unpacks them, and colorFromPaletteAndIndex
 * works out a single entry from word and index. Expected colours come partly from fixed tables and
 * partly from the scheme's own hues put through rgbFromHsvF. The later tests cover the scheme
 * alone: its names, its hues wrapped into one turn, and how moving one hue changes the base hue or
 * the spread.
 */
#include "ColorScheme.h"

#include <QColor>
#include <gtest/gtest.h>
#include <string>

namespace {

uint32_t storedWord(int a_hue, int a_spread, int a_saturation, int a_value, int a_mode)
{
    // From the top: 8 bits each of hue, spread and saturation, 5 bits of value and 3 of mode. The
    // fields are not masked, so a value above 31 or a mode above 7 would spill into its neighbour.
    // Hue 0xC8, spread 0x64, saturation 0xB4, value 0x18 and mode 4 give 0xC864B4C4.
    return uint32_t(a_hue) << 24 | uint32_t(a_spread) << 16 | uint32_t(a_saturation) << 8 | uint32_t(a_value) << 3 |
           uint32_t(a_mode);
}

// A scheme at the highest saturation and value, for tests that look at hue, spread and mode.
ColorScheme scheme(int a_hue, int a_spread, int a_mode)
{
    return schemeFromPaletteWord(storedWord(a_hue, a_spread, 255, 31, a_mode));
}

struct PaletteCase {
    const char* name;
    uint32_t word;
    // Entries 0 to 3 are the fixed black, white and two greys, 4 to 7 the column hues and 8 to 23
    // their shades. Colours left out of an initialiser are 0, so word 0 lists four and expects
    // black for the other twenty.
    QRgb colours[PaletteColorCount]; // 0xRRGGBB
};

// Worked out by hand from the conversion's integer steps, apart from the code.
const PaletteCase kPalettes[] = {
    {"word 0", 0, {0x000000, 0xFFFFFF, 0x888888, 0x444444}},
    {"one hue, base 128",
     storedWord(128, 0, 200, 28, 0),
     {0x000000, 0xFFFFFF, 0x888888, 0x444444, 0x44CACB, 0x44CACB, 0x44CACB, 0x44CACB, 0xA2DFDF, 0xA2DFDF,
      0xA2DFDF, 0xA2DFDF, 0x6EDEDF, 0x6EDEDF, 0x6EDEDF, 0x6EDEDF, 0x1F9091, 0x1F9091, 0x1F9091, 0x1F9091,
      0x114D4E, 0x114D4E, 0x114D4E, 0x114D4E}},
    {"accented analogous, four runs of one",
     storedWord(40, 30, 255, 31, 3),
     {0x000000, 0xFFFFFF, 0x888888, 0x444444, 0xE1D622, 0x66E122, 0xE14F22, 0x222DE1, 0xF7F2A1, 0xF7EE57,
      0xA19700, 0x565100, 0xC0F7A1, 0x90F757, 0x39A100, 0x1E5600, 0xF7B5A1, 0xF77D57, 0xA12600, 0x561400,
      0xA1A6F7, 0x5760F7, 0x000AA1, 0x000556}},
    {"stored mode 7 reads as analogous",
     storedWord(200, 100, 180, 24, 7),
     {0x000000, 0xFFFFFF, 0x888888, 0x444444, 0x9046AE, 0x9046AE, 0xA8AE46, 0x46AE6B, 0xB290BF, 0xB290BF,
      0xA668BF, 0xA668BF, 0x62257C, 0x62257C, 0x351343, 0x351343, 0xBDBF90, 0xBABF68, 0x777C25, 0x404313,
      0x90BFA1, 0x68BF87, 0x257C44, 0x134324}},
};

TEST(PaletteColours, StoredWordsGiveTheirTwentyFourColours)
{
    // The table holds no alpha, so it is added before comparing with the opaque result.
    for (const PaletteCase& c : kPalettes)
        for (int i = 0; i < PaletteColorCount; ++i)
            EXPECT_EQ(colorFromPaletteAndIndex(c.word, i).rgba(), 0xFF000000 | c.colours[i])
                << c.name << ", index " << i;
}

TEST(PaletteColours, IndexesOutsideTheTableAreBlack)
{
    const uint32_t word = storedWord(40, 30, 255, 31, 3);
    // -1 and 24 are the nearest indexes outside 0 to 23. The smallest int is written as a
    // subtraction because 2147483648 does not fit an int, and the list needs elements of one type.
    for (int index : {-1, 24, 255, 1 << 30, -2147483647 - 1})
        EXPECT_EQ(colorFromPaletteAndIndex(word, index), QColor(Qt::black)) << index;
}

// Which hue and shade each of the slots 8..23 carries, per mode: runs of
// equal column hues share their shades out.
struct SlotCase {
    int mode;
    int hue[16];
    int shade[16];
};

// Each column has four slots, and a hue that fills several columns repeats every shade that often.
// In mode 1 hue 0 has three columns, so its 12 slots hold each shade three times, while hue 1 has
// one column and runs through the shades once. Modes 3 and 4 order their hues 0, 2, 3, 1.
const SlotCase kSlots[] = {
    {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}},
    {1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 1, 2, 3}},
    {2, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, {0, 0, 1, 1, 2, 2, 3, 3, 0, 1, 2, 3, 0, 1, 2, 3}},
    {3, {0, 0, 0, 0, 2, 2, 2, 2, 3, 3, 3, 3, 1, 1, 1, 1}, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}},
    {4, {0, 0, 0, 0, 2, 2, 2, 2, 3, 3, 3, 3, 1, 1, 1, 1}, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}},
};

TEST(PaletteColours, EachModeSpreadsItsHuesOverTheShadeSlots)
{
    for (const SlotCase& c : kSlots) {
        const uint32_t word = storedWord(30, 60, 230, 29, c.mode);
        const ColorScheme s = schemeFromPaletteWord(word);
        for (int j = 0; j < 16; ++j) {
            const int k = c.shade[j];
            // Saturation is divided by 256 and value by 32, so the highest stored levels, 255 and
            // 31, stay just below 1. The products are formed as floats and widened afterwards;
            // doubles throughout could round differently and shift a channel by one.
            const uint32_t expected =
                rgbFromHsvF(double(s.hue(c.hue[j])), double(230 / 256.f * shadeSaturationScale[k]),
                            double(29 / 32.f * shadeValueScale[k]), 1);
            // The shade slots start at table index 8, after the four fixed colours and the four
            // column hues.
            EXPECT_EQ(colorFromPaletteAndIndex(word, 8 + j).rgba(), expected) << "mode " << c.mode << ", slot " << j;
        }
    }
}

TEST(PaletteColours, ConversionFollowsTheIntegerRecipe)
{
    // Hue 0 and hue 1 are the same red, and the result is opaque even when the last argument is 0
    // or 0.5. For a value of 0.5, 32767.5 rounds to 32768, and shifted right by 8 that is 0x80.
    EXPECT_EQ(rgbFromHsvF(0, 1, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(rgbFromHsvF(1, 1, 1, 0.5), 0xFFFF0000u);
    EXPECT_EQ(rgbFromHsvF(0.5, 0, 0.5, 0), 0xFF808080u);
    EXPECT_EQ(rgbFromHsvF(1 / 3.0, 1, 1, 0), 0xFF00FF00u);
    // 655.35 rounds to 655, shifted right by 8 to 2; the toolkit's own
    // conversion divides by 257 and rounds to 3.
    EXPECT_EQ(rgbFromHsvF(0, 0, 0.01, 0), 0xFF020202u);
    EXPECT_EQ(QColor::fromHsvF(0, 0, 0.01).red(), 3);
}

TEST(ColorSchemes, WordsConvertBothWaysAndModesWrapModuloFive)
{
    const uint32_t word = storedWord(0xC8, 0x64, 0xB4, 0x18, 4);
    const ColorScheme s = schemeFromPaletteWord(word);
    EXPECT_EQ(s.baseHue(), 0xC8);
    EXPECT_EQ(s.spread(), 0x64);
    EXPECT_EQ(s.saturationLevel(), 0xB4);
    EXPECT_EQ(s.valueLevel(), 0x18);
    EXPECT_EQ(s.mode(), 4);
    EXPECT_EQ(paletteWordFromScheme(s), word);
    // Three bits can hold modes up to 7 but there are five, so 5, 6 and 7 read as 0, 1 and 2.
    // Writing the scheme back gives the reduced mode, so such a word does not survive the round
    // trip unchanged.
    for (int stored : {5, 6, 7})
        EXPECT_EQ(paletteWordFromScheme(schemeFromPaletteWord(storedWord(1, 2, 3, 4, stored))),
                  storedWord(1, 2, 3, 4, stored - 5));
    ColorScheme wide{0};
    // The setter wraps in the same way: 7 becomes 2, a mode with three hues.
    wide.setMode(7);
    EXPECT_EQ(wide.mode(), 2);
    EXPECT_EQ(wide.hueCount(), 3);
}

struct NameCase {
    int mode;
    int spread;
    const char* name;
};

TEST(ColorSchemes, WideSpreadsRenameTheAnalogousModes)
{
    // Modes 2 and 3 change their names for spreads from 65 to 190, both included; 64 and 191 are
    // the nearest values that keep the analogous names.
    const NameCase cases[] = {
        {0, 100, "Monochromatic"},       {1, 100, "Complementary"},       {2, 64, "Analogous"},
        {2, 65, "Triadic"},              {2, 190, "Triadic"},             {2, 191, "Analogous"},
        {3, 64, "Accented Analogous"},   {3, 65, "Split-Complementary"},  {3, 190, "Split-Complementary"},
        {3, 191, "Accented Analogous"},  {4, 100, "Tetradic"},
    };
    for (const NameCase& c : cases)
        EXPECT_STREQ(scheme(0, c.spread, c.mode).modeName(), c.name) << c.mode << " " << c.spread;
}

struct HueCase {
    int mode;
    int baseHue;
    int spread;
    int index;
    float hue;
};

TEST(ColorSchemes, HuesWrapIntoOneTurn)
{
    // Hue and spread count in 255ths of a turn. In mode 2, hue 1 adds the spread to the base and
    // hue 2 subtracts it: 10 - 20 is -10, which wraps to 1 - 10/255. The opposite hue of base 255
    // is 1.5 and wraps to 0.5, yet a hue of exactly 1 stays 1 and does not become 0.
    const HueCase cases[] = {
        {1, 255, 0, 1, 0.5f},
        {2, 10, 20, 2, float(1 - double(float(10.0 / 255)))},
        {2, 10, 20, 1, float(30.0 / 255)},
        {3, 10, 20, 3, float(1 - double(float(10.0 / 255)))},
        {3, 100, 20, 2, float(120.0 / 255)},
        {4, 200, 100, 3, float(0.5 + 300.0 / 255) - 1},
        {0, 255, 0, 0, 1.0f},
    };
    for (const HueCase& c : cases)
        EXPECT_FLOAT_EQ(scheme(c.baseHue, c.spread, c.mode).hue(c.index), c.hue)
            << "mode " << c.mode << ", hue " << c.index;
    // This gives the hue before wrapping, so it may be negative.
    EXPECT_FLOAT_EQ(denormalizedHue(scheme(10, 20, 2), 2), float(-10.0 / 255));
}

// The fraction is where the hue is moved to, in turns.
struct MoveCase {
    int mode;
    int index;
    float fraction;
    int baseHue; // after the move, from 100
    int spread;  // after the move, from 20
};

TEST(ColorSchemes, MovingAHueTurnsTheSchemeOrChangesTheSpread)
{
    // The fraction is scaled by 255, the difference is cut towards zero, and the result is kept as
    // a byte. So -63 becomes 256 - 63 = 193, and 100 - 229.5 gives -129 and then 127. In mode 4,
    // hue 3 lies half a turn further on, so 0.75 counts as 0.25, or 63.75; less 100 that is -36,
    // kept as 220.
    const MoveCase cases[] = {
        {0, 0, -0.25f, 193, 20},   // -63.75 truncates to -63
        {0, 0, 1.0f, 255, 20},     //
        {1, 1, 0.25f, 193, 20},    // the opposite hue turns the scheme too
        {2, 1, 0.5f, 100, 27},     // 127.5 - 100
        {2, 2, 0.25f, 100, 36},    // 100 - 63.75
        {3, 2, 0.5f, 100, 27},     //
        {3, 3, 0.9f, 100, 127},    // 100 - 229.5 wraps
        {4, 3, 0.75f, 100, 220},   // 63.75 - 100 wraps
    };
    for (const MoveCase& c : cases) {
        ColorScheme s = schemeFromPaletteWord(storedWord(100, 20, 77, 13, c.mode));
        s.setHue(c.index, c.fraction);
        EXPECT_EQ(s.baseHue(), c.baseHue) << "mode " << c.mode << ", hue " << c.index;
        EXPECT_EQ(s.spread(), c.spread) << "mode " << c.mode << ", hue " << c.index;
        // Moving a hue must leave the other fields alone; 77 and 13 are neither zero nor full, so
        // a reset would show.
        EXPECT_EQ(s.saturationLevel(), 77);
        EXPECT_EQ(s.valueLevel(), 13);
        EXPECT_EQ(s.mode(), c.mode);
    }
    // A full turn is stored as 255 and not wrapped to 0, but both ends give the same colour.
    ColorScheme full = scheme(0, 0, 0);
    full.setHue(0, 1.0f);
    EXPECT_EQ(rgbFromHsvF(double(full.hue(0)), 1, 1, 1), rgbFromHsvF(0, 1, 1, 1));
}
} // namespace
