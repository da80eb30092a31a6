/*
 * Checks the two functions that put text into XHTML, one for content and one for link targets.
 * Escaped content is compared byte by byte and then parsed inside an element, so a wrong
 * expectation in the table cannot hide output that is not well formed.
 */
#include "XhtmlEscape.h"
#include "XhtmlCheck.h"

#include <gtest/gtest.h>

namespace {

// Has to be defined above the case table: objects in one file are initialised in order, and the
// table builds its strings from this one.
const std::string kReplacement = "\xEF\xBF\xBD";

// Broken UTF-8 gets one replacement for each byte, so a character cut after two bytes gives two.
// U+FFFE is validly encoded but not allowed in XML, and its three bytes give a single one.
// Carriage returns are replaced too, while the dropped mark vanishes without a trace.
struct EscapeCase {
    const char* name;
    std::string text;
    std::string escaped;
};

// The parser hands the writer bytes that are not always UTF-8 (a label it
// cut in two, a reference it encoded as one byte): the escapes mend them.
const EscapeCase kEscapeCases[] = {
    {"Escapes", "<a href='x'>&\"</a>", "&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;"},
    {"TabAndLineFeedKept", "a\tb\nc", "a\tb\nc"},
    {"ControlCharacters", "a\x01\rb\x1F", "a" + kReplacement + kReplacement + "b" + kReplacement},
    {"StrayBytes", "a\xFF\xFE\x80z", "a" + kReplacement + kReplacement + kReplacement + "z"},
    {"CutCharacterBeforeATag", "a\xE2\x82<", "a" + kReplacement + kReplacement + "&lt;"},
    {"CutCharacterAtTheEnd", "a\xF0\x9F\x98", "a" + kReplacement + kReplacement + kReplacement},
    {"Overlong", "\xC0\xAF\xE0\x80\xAF", kReplacement + kReplacement + kReplacement + kReplacement + kReplacement},
    {"Surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
    {"BeyondU10FFFF", "\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
    {"UFFFE", "a\xEF\xBF\xBE" "b", "a" + kReplacement + "b"},
    {"DroppedMark", std::string("a[") + kDroppedMark + "^b", "a[^b"},
    {"CharactersKept", "\xC3\xA4\xE2\x82\xAC\xEF\xB7\x90\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xEF\xBF\xBD",
     "\xC3\xA4\xE2\x82\xAC\xEF\xB7\x90\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xEF\xBF\xBD"},
};

void PrintTo(const EscapeCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, GivesWellFormedText)
{
    std::string out;
    appendEscaped(out, GetParam().text.data(), GetParam().text.size());
    EXPECT_EQ(out, GetParam().escaped);
    // The paragraph supplies the root element that a parser needs.
    EXPECT_EQ(xhtmlParseError("<p>" + out + "</p>"), "");
}

INSTANTIATE_TEST_SUITE_P(Texts, EscapeTest, ::testing::ValuesIn(kEscapeCases),
                         [](const ::testing::TestParamInfo<EscapeCase>& a_info) { return a_info.param.name; });

TEST(EscapeHref, DropsTheMarkAndEncodesTheRest)
{
    std::string out;
    appendHref(out, (std::string("/a[") + kDroppedMark + "^\xC3\xA4?x=1&y='z'").c_str());
    // Brackets, the caret and non-ASCII bytes become percent codes, while "/", "?" and "=" keep
    // their meaning in the address. The ampersand and the quote become character references for
    // the attribute.
    EXPECT_EQ(out, "/a%5B%5E%C3%A4?x=1&amp;y=&#x27;z&#x27;");
}

} // namespace
