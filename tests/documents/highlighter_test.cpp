/*
 * Checks the highlighter by turning the formats of each line into a string with one letter per
 * character and comparing it with an expected map. Constructs share colours by default, so
 * distinguishConstructs() must run before a map is made, as letterFor() recognises a construct by
 * its foreground alone. Further tests cover edits that change later lines, the default look,
 * refused colour numbers and the untouched text.
 */
#include "MarkdownHighlighter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {
using H = MarkdownHighlighter;

// One letter per construct in the expected maps; '.' is plain text.
const char s_letters[H::ConstructCount + 1] = "HPRESCQFLM";

// Gives every construct a colour of its own so the maps can tell them apart
// (several share one colour by default).
void distinguishConstructs(H& a_highlighter)
{
    // The ten letters above take colours 8 to 17, and 18 is already refused, as a test below
    // shows. An eleventh construct would therefore not get a colour of its own this way.
    for (int construct = 0; construct < H::ConstructCount; ++construct)
        a_highlighter.setFormatFor(H::Construct(construct), 8 + construct, false, false);
}

// The position of a letter in s_letters is the value of its construct, so both must keep the same
// order. The first matching colour wins, and '?' marks a format that belongs to no construct.
char letterFor(const H& a_highlighter, const QTextCharFormat& a_format)
{
    for (int construct = 0; construct < H::ConstructCount; ++construct)
        if (a_highlighter.formatOf(H::Construct(construct)).foreground() == a_format.foreground())
            return s_letters[construct];
    return '?';
}

std::string formatMap(const H& a_highlighter, const QTextBlock& a_block)
{
    // The block length counts the separator at its end, hence the minus one. An empty line has
    // length 1 and gives an empty map.
    std::string map(size_t(a_block.length() - 1), '.');
    for (const QTextLayout::FormatRange& range : a_block.layout()->formats())
        for (int i = range.start; i < range.start + range.length && i < int(map.size()); ++i)
            map[size_t(i)] = letterFor(a_highlighter, range.format);
    return map;
}

std::vector<std::string> formatMaps(const H& a_highlighter, const QTextDocument& a_document)
{
    std::vector<std::string> maps;
    for (QTextBlock block = a_document.begin(); block.isValid(); block = block.next())
        maps.push_back(formatMap(a_highlighter, block));
    return maps;
}

// Qt highlights only documents that are laid out, as an editor's document is.
struct LaidOutDocument : QTextDocument {
    // Called for its side effect: the layout is created on the first request.
    LaidOutDocument() { documentLayout(); }
};

// The expected maps hold one string for each line of the text, in order.
struct HighlightCase {
    const char* name;
    const char* text;
    std::vector<std::string> expected;
};

void PrintTo(const HighlightCase& a_case, std::ostream* a_out)
{
    *a_out << a_case.name;
}

// Inner spans win over the line they stand in: "> [x]" keeps two quote letters and then shows
// three link letters. Markers include the blanks around them, so "  3. x" has five marker letters.
// Two emphases on a line stay apart, while two links colour everything from the first bracket to
// the last.
const HighlightCase s_cases[] = {
    {"Quote", "> quoted", {"QQQQQQQQ"}},
    {"IndentedQuoteIsPlain", " > x", {"...."}},
    {"LinkInQuote", "> [x]", {"QQLLL"}},
    {"Heading", "## Title", {"HHHHHHHH"}},
    {"HeadingNeedsBlank", "##Title", {"......."}},
    {"StrongInHeading", "# a **b**", {"HHHHSSSSS"}},
    {"DashItem", "- item", {"MM...."}},
    {"BarItem", "| a", {"MM."}},
    {"StarItem", "* a", {"MM."}},
    {"NumberedItem", "12. item", {"MMMM...."}},
    {"IndentedNumberedItem", "  3. x", {"MMMMM."}},
    {"Rule", "---", {"RRR"}},
    {"LoneDash", "-", {"M"}},
    {"DashesAroundAngles", "--<<>>--", {"PPPPPPPP"}},
    {"IndentedDashesAroundAngles", " -<<>>-", {"PPPPPPP"}},
    {"AnglesAlone", "<<>>", {"...."}},
    {"Strong", "**bold**", {"SSSSSSSS"}},
    {"TwoEmphases", "*a* and *b*", {"EEE.....EEE"}},
    {"TwoLinks", "[a] and [b]", {"LLLLLLLLLLL"}},
    {"InlineCode", "a `x` b", {"..CCC.."}},
    {"FencedBlockThenText", "```\ncode\n```\nafter *x*", {"FFF", "FFFF", "FFF", "......EEE"}},
    {"UnclosedFence", "```\na\nb", {"FFF", "F", "F"}},
    {"FenceOnOneLine", "```x```\nplain", {"FFFFFFF", "....."}},
    {"CodeBeforeFence", "`a` ```b``` *c*", {"CCCCFFFFFFF.EEE"}},
    {"FenceAfterText", "text ```\n> still code", {".....FFF", "FFFFFFFFFFFF"}},
};

class HighlightRules : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(HighlightRules, GiveEachCharacterItsConstruct)
{
    LaidOutDocument document;
    H highlighter(&document);
    // The colours are set before the text, so the text is highlighted with distinct colours from
    // the start.
    distinguishConstructs(highlighter);
    document.setPlainText(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(formatMaps(highlighter, document), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Lines, HighlightRules, ::testing::ValuesIn(s_cases),
                         [](const ::testing::TestParamInfo<HighlightCase>& a_info) { return a_info.param.name; });

TEST(Highlighter, OpeningAFenceRecoloursTheLinesAfterIt)
{
    LaidOutDocument document;
    H highlighter(&document);
    distinguishConstructs(highlighter);
    document.setPlainText(QStringLiteral("a\n*b*\nc"));
    ASSERT_EQ(formatMaps(highlighter, document), (std::vector<std::string>{".", "EEE", "."}));

    QTextCursor cursor(&document);
    // The new cursor stands at position 0, so the first line becomes "```a". The other two lines
    // are not edited, yet must change because the state of the line before them did.
    cursor.insertText(QStringLiteral("```"));
    EXPECT_EQ(formatMaps(highlighter, document), (std::vector<std::string>{"FFFF", "FFF", "F"}));
    EXPECT_EQ(document.lastBlock().userState(), H::InsideFence);

    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\n```"));
    // The inserted line break makes the closing fence a block of its own, which is now the last
    // one, and its state must say that the fence has ended.
    EXPECT_EQ(document.lastBlock().userState(), H::OutsideFence);
}

TEST(Highlighter, DefaultFormatsHaveTheirColoursAndWeights)
{
    struct Expected {
        H::Construct construct;
        QRgb colour;
        bool bold;
        bool italic;
    };
    const Expected table[] = {
        {H::StrongSpan, 0xFF850A, true, false},   {H::HeadingLine, 0x79B541, true, false},
        {H::RuleLine, 0xC4C8CC, false, false},    {H::PageBreakLine, 0xD5A400, false, false},
        {H::QuoteLine, 0xA082BD, false, true},    {H::CodeSpan, 0xA082BD, false, true},
        {H::EmphasisSpan, 0xD5CB7D, false, true}, {H::CodeFence, 0x79B541, false, false},
        {H::LinkSpan, 0x5899C0, false, false},    {H::ListMarker, 0x678CB1, false, false},
    };
    LaidOutDocument document;
    H highlighter(&document);
    for (const Expected& expected : table) {
        const QTextCharFormat format = highlighter.formatOf(expected.construct);
        // The table holds bare RGB values while rgba() includes the alpha byte, so full opacity is
        // added before comparing.
        EXPECT_EQ(format.foreground().color().rgba(), 0xFF000000u | expected.colour) << expected.construct;
        EXPECT_EQ(format.fontWeight() == QFont::Bold, expected.bold) << expected.construct;
        EXPECT_EQ(format.fontItalic(), expected.italic) << expected.construct;
    }
}

TEST(Highlighter, IgnoresColoursOutsideItsPalette)
{
    LaidOutDocument document;
    H highlighter(&document);
    const QTextCharFormat before = highlighter.formatOf(H::LinkSpan);
    // One past the last colour, then one before the first. Bold and italic are requested as well,
    // so a call that refused only the colour would still show up.
    highlighter.setFormatFor(H::LinkSpan, 18, true, true);
    highlighter.setFormatFor(H::LinkSpan, -1, true, true);
    EXPECT_EQ(highlighter.formatOf(H::LinkSpan), before);
}

TEST(Highlighter, LeavesTheTextAlone)
{
    LaidOutDocument document;
    H highlighter(&document);
    const QString text = QStringLiteral("# h\n```\n**x**\n```\n> q");
    document.setPlainText(text);
    // Colours live in the layout and not in the text, so the markdown marks must come back
    // unchanged.
    EXPECT_EQ(document.toPlainText(), text);
}
} // namespace
