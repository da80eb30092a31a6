/*
 * Pins down the text forms that style values take: enum names, integers, floats and map lookups
 * with a default. Conversions run in both directions where both exist, because what one function
 * writes the other has to read back as the same value. Bad input does not raise an error here; it
 * turns into a first enum value, a zero or an empty string. The functions hold no state, but one
 * test changes the process locale and has to put it back.
 */
#include "DocStyleTypes.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>

namespace {

struct NameCase {
    const char* name;
    int value;
};

TEST(StyleNames, EveryTableRoundTripsAndRejectsOutOfRange)
{
    // The round trip also proves that names within a table are distinct: if two roles shared one,
    // reading it back could match only one of them.
    for (int i = 0; i < TextRoleCount; ++i)
        EXPECT_EQ(stringToTextRole(stringFromTextRole(TextRole(i))), TextRole(i)) << i;
    for (int i = 0; i < TextAlignmentCount; ++i)
        EXPECT_EQ(stringToTextAlignment(stringFromTextAlignment(TextAlignment(i))), TextAlignment(i)) << i;
    for (int i = 0; i < BulletTypeCount; ++i)
        EXPECT_EQ(stringToBulletType(stringFromBulletType(BulletType(i))), BulletType(i)) << i;
    for (int i = 0; i < FontStyleCount; ++i)
        EXPECT_EQ(stringToFontStyle(stringFromFontStyle(FontStyle(i))), FontStyle(i)) << i;

    // A value outside a table, on either side, gives an empty name instead of indexing past the
    // array.
    EXPECT_EQ(stringFromTextRole(TextRole(24)), "");
    EXPECT_EQ(stringFromTextRole(TextRole(-1)), "");
    EXPECT_EQ(stringFromTextAlignment(TextAlignment(4)), "");
    EXPECT_EQ(stringFromBulletType(BulletType(9)), "");
    EXPECT_EQ(stringFromFontStyle(FontStyle(11)), "");
    EXPECT_EQ(stringFromFontStyle(FontStyle(-1)), "");
}

TEST(StyleNames, ExactSpellings)
{
    // The numbers are part of what is checked. Headings run backwards, with Heading 5 at 5 and
    // Heading 1 at 9, so reordering the enum shows up here.
    const NameCase roles[] = {
        {"Normal", 0},          {"Strong Emphasis", 3},          {"Heading 5", 5},
        {"Heading 1", 9},       {"List Item - Level 1", 10},     {"Numbered List Item - Level 4", 17},
        {"Strike Through", 18}, {"Block Quote", 21},             {"Link", 23},
    };
    for (const NameCase& c : roles)
        EXPECT_EQ(stringFromTextRole(TextRole(c.value)), c.name);

    EXPECT_EQ(stringFromFontStyle(FontStyle::StrikeThrough), "StrikeThrough");
    EXPECT_EQ(stringToFontStyle("StrikeThrough"), FontStyle::StrikeThrough);
    EXPECT_EQ(stringFromFontStyle(FontStyle::FixedWidth), "FixedWidth");
    EXPECT_EQ(stringFromBulletType(BulletType::NumberSlash), "NumberSlash");
    EXPECT_EQ(stringFromTextAlignment(TextAlignment::Justified), "Justified");
}

TEST(StyleNames, UnmatchedNamesGiveTheFirstValue)
{
    // Matching is exact in case and spaces, so "Bold " with a trailing space falls back just as an
    // empty name does.
    const char* const unmatched[] = {"bold", "Bold ", "", " Bold", "BOLD"};
    for (const char* name : unmatched)
        EXPECT_EQ(stringToFontStyle(name), FontStyle::Normal) << name;
    EXPECT_EQ(stringToTextAlignment("center"), TextAlignment::Left);
    EXPECT_EQ(stringToBulletType("dot"), BulletType::None);
    // The role table holds display names, not the section names of the file.
    EXPECT_EQ(stringToTextRole("Strikethrough"), TextRole::Normal);
    EXPECT_EQ(stringToTextRole("Strike Through"), TextRole::Strikethrough);
}

struct IntCase {
    const char* text;
    int32_t value;
};

TEST(StyleNumbers, IntegersReadTheLeadingNumber)
{
    // Reading skips leading spaces and stops at the first character that cannot belong to an
    // integer, so "3.9" gives 3. 4294967295 does not fit in 32 signed bits and comes out as -1,
    // its low 32 bits.
    const IntCase cases[] = {
        {"12abc", 12}, {"abc", 0},          {"", 0}, {"  -7", -7}, {"+5", 5}, {"3.9", 3},
        {"-1", -1},    {"4294967295", -1}, {"-2147483648", INT32_MIN},
    };
    for (const IntCase& c : cases)
        EXPECT_EQ(stringToInt(c.text), c.value) << c.text;
    EXPECT_EQ(stringFromInt(-42), "-42");
    EXPECT_EQ(stringFromInt(0), "0");
    EXPECT_EQ(stringFromInt(INT32_MIN), "-2147483648");
}

struct FloatCase {
    float value;
    const char* text;
};

const FloatCase k_floatCases[] = {
    {12.0f, "12"},    {1.5f, "1.5"},      {0.0f, "0"},           {100.0f, "100"}, {10.0f, "10"},
    {2.5f, "2.5"},    {0.1f, "0.1"},      {0.0000001f, "0"},     {-0.0f, "-0"},   {-3.25f, "-3.25"},
    {535.276f, "535.276001"}, {475.276f, "475.276001"}, {661.89f, "661.890015"},
};

TEST(StyleNumbers, FloatsWriteWithoutTrailingZeros)
{
    for (const FloatCase& c : k_floatCases)
        EXPECT_EQ(stringFromFloat(c.value), c.text) << c.text;
    // The largest float is about 3.4e38, which takes 39 digits when written out without an
    // exponent.
    EXPECT_EQ(stringFromFloat(std::numeric_limits<float>::max()).size(), 39u);
}

TEST(StyleNumbers, FloatsReadTheLeadingNumber)
{
    EXPECT_EQ(stringToFloat("1.5"), 1.5f);
    EXPECT_EQ(stringToFloat(" 2.25pt"), 2.25f);
    EXPECT_EQ(stringToFloat("abc"), 0.0f);
    EXPECT_EQ(stringToFloat(""), 0.0f);
    EXPECT_EQ(stringToFloat("12.0"), 12.0f);
    EXPECT_EQ(stringToFloat("535.276001"), 535.276f);
}

// strtod takes these as NaN or infinity (hex floats and overflows too);
// nothing that reads as no finite float may reach a page. A finite number
// at the start of the text, hex floats included, still reads as before.
TEST(StyleNumbers, NonFiniteNumbersReadAsNoNumber)
{
    // 1e39 is finite as a double but exceeds the float range, so it reads as 0 like the
    // infinities. "5nan" keeps the 5 in front, and 1e-999 is simply too small and becomes 0.
    const std::pair<const char*, float> cases[] = {
        {"nan", 0},          {"NaN", 0},          {"-nan", 0},         {"nan(12)", 0},
        {"inf", 0},          {"-inf", 0},         {"infinity", 0},     {" INF", 0},
        {"1e999", 0},        {"-1e999", 0},       {"0x1p9999", 0},     {"1e39", 0},
        {"5nan", 5},         {"2inf", 2},         {"0x1p4", 16},       {"1e-999", 0},
        {"3.4028234e38", std::numeric_limits<float>::max()},
    };
    for (const auto& c : cases) {
        const float read = stringToFloat(c.first);
        EXPECT_TRUE(std::isfinite(read)) << c.first;
        EXPECT_EQ(read, c.second) << c.first;
    }
}

// The files are shared between machines: a comma-decimal locale must neither
// write "1,5" nor stop reading at the point.
TEST(StyleNumbers, NumbersIgnoreTheUserLocale)
{
    // Passing nullptr only queries the locale. The result is copied because a later setlocale call
    // may overwrite the returned string.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    // Results are gathered under the comma locale and compared only after the saved one is back,
    // so the checks themselves run in the normal locale.
    std::string written;
    for (const FloatCase& c : k_floatCases)
        written += stringFromFloat(c.value) + " ";
    const float read = stringToFloat("1.5");
    std::setlocale(LC_ALL, saved.c_str());

    std::string expected;
    for (const FloatCase& c : k_floatCases)
        expected += std::string(c.text) + " ";
    EXPECT_EQ(written, expected);
    EXPECT_EQ(read, 1.5f);
}

TEST(StyleNumbers, ValueFromMapFallsBackToTheDefault)
{
    const std::map<std::string, std::string> map = {{"a", "1"}, {"b", ""}};
    EXPECT_EQ(valueFromMap(map, "a", "x"), "1");
    // A key that is present with an empty value counts as found; the default is for missing keys
    // only.
    EXPECT_EQ(valueFromMap(map, "b", "x"), "");
    EXPECT_EQ(valueFromMap(map, "c", "x"), "x");
}

} // namespace
