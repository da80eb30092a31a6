/*
 * Checks the small text helpers: cutting at a separator, trimming the ends and writing integers as
 * hex digits.
 */
#include "StringUtils.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* text;
    std::vector<std::string> pieces;
};

// A separator ends a piece rather than starting a new one, so "a," gives one piece and "a,," gives
// two, while an empty text gives none.
TEST(StringUtils, SplitReadsLikeGetline)
{
    const SplitCase cases[] = {
        {"", {}},           {"a", {"a"}},           {"a,b", {"a", "b"}}, {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},  {"a,", {"a"}},          {"a,,", {"a", ""}},  {" a , b\n", {" a ", " b\n"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(split(c.text, ','), c.pieces) << c.text;
    EXPECT_EQ(split("one\ntwo\n", '\n'), (std::vector<std::string>{"one", "two"}));
}

TEST(StringUtils, TrimStripsOnlyBlanksTabsAndLineEnds)
{
    // Form feed and vertical tab stay, although isspace would count them as blanks.
    const std::pair<const char*, const char*> cases[] = {
        {"  a b \t\r\n", "a b"}, {" \n \n ", ""}, {"", ""}, {"\fa\v", "\fa\v"}, {"\n x\ty \n", "x\ty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trim(c.first), c.second) << c.first;
}

TEST(StringUtils, Int2hexWritesTwoDigitsPerByte)
{
    // The width follows the size of the type, with leading zeros: two digits for a byte, eight for
    // a four-byte int. Negative numbers show their two's complement bits.
    EXPECT_EQ(int2hex<unsigned char>(0xAB), "AB");
    EXPECT_EQ(int2hex<unsigned char>(5), "05");
    EXPECT_EQ(int2hex<int>(255), "000000FF");
    EXPECT_EQ(int2hex<int>(-1), "FFFFFFFF");
    EXPECT_EQ(int2hex<int>(0x12AB34CD), "12AB34CD");
}

} // namespace
