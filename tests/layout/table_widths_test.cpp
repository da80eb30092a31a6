// Column shrinking and cell wrapping, apart from any page.
#include <gtest/gtest.h>

#include <ostream>

#include "DocTableLayout.h"

namespace {

// Checks the arithmetic behind table columns with plain numbers and strings, so no PDF is made.
// Three tables of cases cover the three steps: ShrinkColumns takes an overflow out of the column
// widths in place, WrapCellText breaks a cell's text into lines, and FitScale gives the factor for
// a table that is still too wide. Several cases exist to show that a loop ends when it can make no
// further progress.
struct ShrinkCase {
    const char* name;
    std::vector<float> widths;
    std::vector<float> widest;
    float overflow;
    std::vector<float> expected;
};

void PrintTo(const ShrinkCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

class Shrinking : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(Shrinking, TakesTheOverflowFromTheWidestColumnsAndEnds)
{
    const ShrinkCase& c = GetParam();
    std::vector<float> widths = c.widths;
    ShrinkColumns(widths, c.widest, c.overflow);
    ASSERT_EQ(widths.size(), c.expected.size());
    // EXPECT_FLOAT_EQ allows four float steps, about 0.00024 near 1000, so taking off even the
    // 0.005 of the tolerance case would be noticed.
    for (size_t i = 0; i < widths.size(); ++i)
        EXPECT_FLOAT_EQ(widths[i], c.expected[i]) << "column " << i;
}

// In the first case the left column drops from 200 to 100, and the remaining 50 come from the
// other, now the widest: 150. In the third only 20 of the 100 can be taken before both columns
// reach their widest word. Near 1000 a float step is about 6e-5, so subtracting 3e-5 changes
// nothing and a loop waiting for the overflow to shrink would never end.
INSTANTIATE_TEST_SUITE_P(
    Columns, Shrinking,
    ::testing::Values(ShrinkCase{"LeftOfTwoEqualIsHalvedFirst", {200, 200}, {10, 10}, 150, {100, 150}},
                      ShrinkCase{"LosesExactlyASmallOverflow", {300, 100}, {10, 10}, 40, {260, 100}},
                      ShrinkCase{"NeverBelowItsWidestWord", {200, 50}, {180, 50}, 100, {180, 50}},
                      ShrinkCase{"OverflowBelowAFloatStepOfTheWidth", {1000, 20}, {10, 10}, 3e-5f, {1000, 20}},
                      ShrinkCase{"OverflowWithinTheTolerance", {1000, 20}, {10, 10}, 0.005f, {1000, 20}},
                      ShrinkCase{"AllAtTheirWidestWord", {40, 30}, {40, 30}, 500, {40, 30}}),
    [](const ::testing::TestParamInfo<ShrinkCase>& a_info) { return a_info.param.name; });

// One unit per character, whatever its bytes.
float characters(const std::string& a_text)
{
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: C3 A9 is one character,
    // by its first byte.
    float n = 0;
    for (unsigned char c : a_text)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

struct WrapCase {
    const char* name;
    std::string text;
    float width;
    std::vector<std::string> expected;
};

void PrintTo(const WrapCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

class CellWrapping : public ::testing::TestWithParam<WrapCase> {};

TEST_P(CellWrapping, KeepsEveryCharacterInsideTheWidth)
{
    const WrapCase& c = GetParam();
    EXPECT_EQ(WrapCellText(c.text, c.width, characters), c.expected);
}

// A word too long for a line starts on a line of its own, although "x a" would fit in 3; its last
// piece "gh" stays alone because "gh y" needs 4. At width 0.5 no character fits, yet each line
// must take one or the wrapping would never advance.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellWrapping,
    ::testing::Values(WrapCase{"AFittingTextStaysAsItIs", "a  b", 4, {"a  b"}},
                      WrapCase{"WordsWrapWhole", "aa bb cc", 5, {"aa bb", "cc"}},
                      WrapCase{"ALongWordIsCut", "x abcdefgh y", 3, {"x", "abc", "def", "gh", "y"}},
                      WrapCase{"CutsFallBetweenCharacters", "\xC3\xA9\xC3\xA9\xC3\xA9", 2,
                               {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
                      WrapCase{"ANarrowerWidthStillTakesACharacter", "ab", 0.5f, {"a", "b"}},
                      WrapCase{"AnEmptyCellHasOneEmptyLine", "", 3, {""}}),
    [](const ::testing::TestParamInfo<WrapCase>& a_info) { return a_info.param.name; });

struct FitCase {
    const char* name;
    std::vector<float> widths;
    float margin;
    float available;
    bool scaled;
};

void PrintTo(const FitCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

class Fitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fitting, SetsATooWideTableSmallerUntilItFits)
{
    const FitCase& c = GetParam();
    const float scale = FitScale(c.widths, c.margin, c.available);
    if (!c.scaled) {
        // Compared exactly, since a table that fits must not be resized by even a rounding error.
        EXPECT_EQ(scale, 1.0f);
        return;
    }
    std::vector<float> widths = c.widths;
    for (float& w : widths)
        w *= scale;
    // The margin shrinks with the columns. Where the columns are 0 wide, scaling them alone would
    // leave the table as wide as before.
    const float total = TableWidth(widths, c.margin * scale);
    EXPECT_LE(total, c.available);
    EXPECT_GT(total, 0.999f * c.available) << "no narrower than it must be";
}

// With 7.5 on both sides of each column, two of 230 need 490, which is 0.005 over 489.995 and
// still counts as fitting. Two of 240 need 510 against 475 and must be scaled.
INSTANTIATE_TEST_SUITE_P(
    Columns, Fitting,
    ::testing::Values(FitCase{"AFittingTableKeepsItsSize", {100, 200}, 7.5f, 475, false},
                      FitCase{"WithinTheTolerance", {230, 230}, 7.5f, 489.995f, false},
                      FitCase{"MarginsAloneTooWide", std::vector<float>(100, 0), 7.5f, 475.276f, true},
                      FitCase{"HundredNarrowColumns", std::vector<float>(100, 14), 7.5f, 475.276f, true},
                      FitCase{"JustTooWide", {240, 240}, 7.5f, 475, true}),
    [](const ::testing::TestParamInfo<FitCase>& a_info) { return a_info.param.name; });

} // namespace
