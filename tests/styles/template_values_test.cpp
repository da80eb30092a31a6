/*
 * Checks the conversions between template text and values in both directions: alignments, colours,
 * points, pen styles and names, then the string helpers. Most tests walk a table of inputs and
 * expected results. Where a reader reports bad input on standard error, the call runs between
 * CaptureStderr and GetCapturedStderr, which must stay paired, and the message is compared along
 * with the value. Bad input gives a fallback value, so the tables record fallbacks too.
 */
#include "DocTemplate.h"
#include "DocTemplateSyntax.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace TemplateSyntax;

namespace {

// One alignment text, the bits it must give and the messages it must cause.
struct AlignCase {
    const char* text;
    int32_t bits;
    const char* messages; // what goes to standard error
};

// Horizontal bits are left 1, center 2 and right 4; vertical bits are top 8, center 16 and bottom
// 32. So "right,bottom" is 4 + 32 = 36, and "top,center" is 8 + 2 = 10, whichever word comes
// first. A lone "right" gets top added, 4 + 8 = 12. Pairs that don't name one direction each fall
// back to 9, left and top.
const AlignCase k_alignCases[] = {
    {"", 9, ""},
    {"left,top", 9, ""},
    {"top,left", 9, ""},
    {"right,bottom", 36, ""},
    {"center,center", 18, ""},
    {"centre,centre", 18, ""},
    {"left,center", 17, ""},
    {"center,left", 17, ""},
    {"top,center", 10, ""},
    {"center,top", 10, ""},
    {"right,center", 20, ""},
    {" right , bottom ", 36, ""},
    {"left,top,ignored", 9, ""},
    {"left", 9, ""},
    {"right", 12, ""},
    {"center", 10, ""},
    // A lone vertical word keeps its vertical bit and anchors at the left,
    // where the page draws it, so the value reads back as it is written.
    {"top", 9, ""},
    {"bottom", 33, ""},
    {"xyz", 9, "Bad horizontal alignment\n"},
    {"left,right", 9, "Bad alignment values\n"},
    {"top,bottom", 9, "Bad alignment values\n"},
    {"center,xyz", 9, "Bad vertical alignment\nBad alignment values\n"},
    {"Left,top", 9, "Bad horizontal alignment\nBad alignment values\n"},
    {"xyz,top", 9, "Bad horizontal alignment\nBad alignment values\n"},
    {",bottom", 9, "Bad horizontal alignment\nBad alignment values\n"},
};

TEST(TemplateValues, AlignmentWordsGiveTheirBits)
{
    for (const AlignCase& c : k_alignCases) {
        ::testing::internal::CaptureStderr();
        const Align align = stringToAlignment(c.text);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.messages) << c.text;
        EXPECT_EQ(int32_t(align), c.bits) << c.text;
    }
}

TEST(TemplateValues, EveryReadAlignmentWritesBackToItself)
{
    for (const AlignCase& c : k_alignCases) {
        ::testing::internal::CaptureStderr();
        // The second reading must add no message, since the captured text may hold only those of
        // the first. "bottom" reads as 33, is written with both words, and reads as 33 again.
        const Align align = stringToAlignment(c.text);
        const Align again = stringToAlignment(stringFromAlignment(align));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.messages) << c.text;
        EXPECT_EQ(int32_t(again), int32_t(align)) << c.text;
    }
}

TEST(TemplateValues, AlignmentIsWrittenHorizontalFirst)
{
    // A direction without a bit is written as center: 8 gives "center,top" and 0 gives
    // "center,center". With several bits set, left and top win, as in 5 | 40, which holds left,
    // right, top and bottom.
    const std::pair<int32_t, const char*> cases[] = {
        {9, "left,top"},       {36, "right,bottom"}, {18, "center,center"}, {12, "right,top"},
        {17, "left,center"},   {34, "center,bottom"}, {8, "center,top"},     {0, "center,center"},
        {5 | 40, "left,top"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringFromAlignment(c.first), c.second) << c.first;
}

struct ColorCase {
    const char* text;
    uint32_t color;
};

TEST(TemplateValues, ColoursReadAsHexadecimal)
{
    // One leading "#" is dropped, then hexadecimal digits count up to the first other character:
    // "#12zz" gives 0x12, and in "##12" the second "#" stops the reading at 0. Ten F digits and
    // "-1" both end with all 32 bits set.
    const ColorCase cases[] = {
        {"#00FF0000", 0xFF0000}, {"FF0000", 0xFF0000},    {"#00ffffff", 0xFFFFFF}, {"#0x1A", 0x1A},
        {"#", 0},                {"", 0},                 {"#zz", 0},              {"#12zz", 0x12},
        {"##12", 0},             {"#FFFFFFFFFF", 0xFFFFFFFF}, {"#-1", 0xFFFFFFFF},
    };
    for (const ColorCase& c : cases)
        EXPECT_EQ(str2col(c.text), c.color) << c.text;
    // Writing gives eight upper-case digits, and the top byte is kept, as 0xDEADBEEF shows.
    EXPECT_EQ(stringFromColor(0xFFFFFF), "#00FFFFFF");
    EXPECT_EQ(stringFromColor(0), "#00000000");
    EXPECT_EQ(stringFromColor(0xFF8000), "#00FF8000");
    EXPECT_EQ(stringFromColor(0xDEADBEEF), "#DEADBEEF");
}

TEST(TemplateValues, PositionsNeedExactlyTwoParts)
{
    // Any other number of parts gives (0, 0). "1,2," still counts as two, because split drops an
    // empty last piece. Parts that aren't numbers read as 0, without a message.
    const std::pair<const char*, Point> cases[] = {
        {"5,7", Point(5, 7)},   {" 5 , 7 ", Point(5, 7)}, {"1.5,-2", Point(1.5f, -2)},
        {"10", Point(0, 0)},    {"1,2,3", Point(0, 0)},   {"", Point(0, 0)},
        {"1,2,", Point(1, 2)},  {"a,b", Point(0, 0)},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(stringToPoint(c.first), c.second) << c.first;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
    // The float nearest to 535.276 shows its error in the sixth decimal. Trailing zeros go, and so
    // does the point of a whole number.
    EXPECT_EQ(stringFromPoint(Point(535.276f, 10)), "535.276001,10");
    EXPECT_EQ(stringFromPoint(Point(-0.5f, 0)), "-0.5,0");
}

TEST(TemplateValues, PointListsReadInPairs)
{
    // A missing last y is taken as 0, so "1,2,3" still gives two points, the second (3, 0), along
    // with this message.
    const char* const uneven =
        "uneven coordinate count in shape, expecting a list of 2d coordinates so should be even count!\n";
    const struct {
        const char* text;
        std::vector<Point> points;
        const char* messages;
    } cases[] = {
        {"", {}, ""},
        {"1,2,3,4", {Point(1, 2), Point(3, 4)}, ""},
        {" 1 , 2 ,3,4 ", {Point(1, 2), Point(3, 4)}, ""},
        {"1,2,3", {Point(1, 2), Point(3, 0)}, uneven},
        {"7", {Point(7, 0)}, uneven},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(stringToPolygon(c.text), c.points) << c.text;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.messages) << c.text;
    }
    EXPECT_EQ(stringFromPolygon({Point(1, 2), Point(3.5f, 4)}), "1,2,3.5,4");
    EXPECT_EQ(stringFromPolygon({}), "");
}

TEST(TemplateValues, PenStylesMatchExactly)
{
    const std::pair<const char*, PenStyle> cases[] = {
        {"Solid", PenStyle::Solid}, {"Dashed", PenStyle::Dashed}, {"dashed", PenStyle::Solid},
        {"solid", PenStyle::Solid}, {"", PenStyle::Solid},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(str2style(c.first), c.second) << c.first;
        const std::string printed = ::testing::internal::GetCapturedStderr();
        // The message is worked out from the input, not the result, because Solid is both a proper
        // answer and the fallback.
        const bool listed = std::string(c.first) == "Solid" || std::string(c.first) == "Dashed";
        EXPECT_EQ(printed, listed ? "" : "Bad style\n") << c.first;
    }
}

TEST(TemplateValues, PointComparisonIsFloatComparison)
{
    EXPECT_TRUE(Point(1, 2) == Point(1, 2));
    EXPECT_TRUE(Point(0.0f, 0) == Point(-0.0f, 0));
    EXPECT_TRUE(Point(1, 2) != Point(2, 1));
    // A NaN coordinate makes a point unequal even to itself, so == and != must both follow the
    // float rules.
    const Point nan(std::nanf(""), 0);
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
}

TEST(TemplateNames, ConversionsAndFallbacks)
{
    // Two types that shared a name would fail here, as one text can't read back as both.
    for (int i = 0; i < DocItemTypeCount; ++i)
        EXPECT_EQ(stringToDocItemType(stringFromDocItemType(DocItemType(i))), DocItemType(i));
    EXPECT_EQ(stringFromDocItemType(DocItemType::Polygon), "Polygon");
    EXPECT_EQ(stringFromDocItemType(DocItemType(13)), "");
    EXPECT_EQ(stringFromDocItemType(DocItemType(-1)), "");
    EXPECT_EQ(stringToDocItemType("label"), DocItemType::Unknown);
    EXPECT_EQ(stringFromTemplateRole(TemplateRole::CoverPage), "CoverPage");
    EXPECT_EQ(stringFromTemplateRole(TemplateRole(-1)), "");
    EXPECT_EQ(stringToTemplateRole("both"), TemplateRole::Both);
    EXPECT_EQ(stringToTemplateRole("Document"), TemplateRole::Document);
    EXPECT_EQ(stringFromPenStyle(PenStyle::Dashed), "Dashed");
    EXPECT_EQ(stringFromPenStyle(PenStyle(2)), "");
    EXPECT_EQ(stringToPenStyle("Dashed "), PenStyle::Solid);
}

TEST(TemplateText, HashSplitTrimAndHex)
{
    // The empty text returns the starting value of the hash. The second argument is where hashing
    // starts, so "xleft" from 1 equals "left" from 0.
    EXPECT_EQ(hashString("", 0), 5381u);
    EXPECT_EQ(hashString("left", 0), 0x7C73A43Eu);
    EXPECT_EQ(hashString("xleft", 1), 0x7C73A43Eu);
    // Hashing stops at a zero character. The length 9 is needed to get the zero and the tail into
    // the string at all.
    EXPECT_EQ(hashString(std::string("left\0tail", 9), 0), 0x7C73A43Eu);
    EXPECT_NE(hashString("Left", 0), hashString("left", 0));
    EXPECT_TRUE(sameWord("left", "left"));
    EXPECT_FALSE(sameWord("Left", "left"));
    EXPECT_EQ(str2lower("MiXeD 1"), "mixed 1");

    typedef std::vector<std::string> Pieces;
    // Only one empty piece at the very end is dropped: "a,," keeps its middle piece, and ",a"
    // keeps the leading one.
    EXPECT_EQ(split("", ','), Pieces{});
    EXPECT_EQ(split("a,,b", ','), (Pieces{"a", "", "b"}));
    EXPECT_EQ(split("1,2,", ','), (Pieces{"1", "2"}));
    EXPECT_EQ(split(",a", ','), (Pieces{"", "a"}));
    EXPECT_EQ(split("a,,", ','), (Pieces{"a", ""}));
    EXPECT_EQ(split("key=\n", '='), (Pieces{"key", "\n"}));

    EXPECT_EQ(trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(trim(" \n "), "");
    // Form feed and vertical tab aren't trimmed, unlike space, tab, carriage return and newline.
    EXPECT_EQ(trim("\fx\v"), "\fx\v");

    // The width follows the argument's type, two digits per byte: eight for an int, two for an
    // unsigned char.
    EXPECT_EQ(int2hex(255), "000000FF");
    EXPECT_EQ(int2hex(-1), "FFFFFFFF");
    EXPECT_EQ(int2hex(static_cast<unsigned char>(0xAB)), "AB");
    EXPECT_EQ(int2hex(static_cast<unsigned char>(5)), "05");
}

} // namespace
