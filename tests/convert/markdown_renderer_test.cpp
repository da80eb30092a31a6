/*
 * Turns short Markdown texts into XHTML with markdownToXhtml and compares the result byte for byte
 * with what is expected. Three tables of cases feed one parameterized test, which also has an XML
 * parser read the result. Separate tests build deeply nested or long input in code and check
 * limits, counts and surviving text instead of the whole output. A last group needs no expected
 * XHTML: it converts the same text in small pieces and as a whole and demands equal results.
 */
#include "MarkdownRenderer.h"
#include "XhtmlCheck.h"

#include <gtest/gtest.h>

namespace {

// One conversion with its exact result. Line feeds and blanks between tags count, so a change in
// the renderer's layout breaks cases even where a browser would show no difference.
struct RenderCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within its table.
    const char* name;
    // A plain C string: the text ends at the first zero byte, so a case cannot contain one.
    const char* markdown;
    // Has to be well-formed as well as equal to the output, because the test parses what it
    // compares.
    const char* xhtml;
};

// A line end inside a paragraph gives a break, and two blanks before it give a second one; tight
// list items get neither paragraph nor break. HTML in the source is escaped as text, and footnotes
// are numbered by first use: in "B[^b] A[^a]" the note b gets 1 although a is defined first.
// Literals such as "a\x01" "b" are split because a hex escape takes in all hex digits that follow,
// and "b" is one.
const RenderCase kRenderCases[] = {
    {"HardWrap", "Line one\nline two\n", "<p>Line one<br/>\nline two</p>\n"},
    {"TrailingBlanksAddABreak", "a  \nb\n", "<p>a<br/><br/>\nb</p>\n"},
    {"TightItemsHaveNoParagraphOrBreak", "- a\n  b\n- c\n", "<ul>\n<li>a\nb</li>\n<li>c</li>\n</ul>\n"},
    {"LooseItemsHaveParagraphs", "1. a\n\n2. b\n", "<ol>\n<li><p>a</p></li>\n<li><p>b</p></li>\n</ol>\n"},
    {"NestedTightList", "- a\n  - b\n", "<ul>\n<li>a\n<ul>\n<li>b</li>\n</ul></li>\n</ul>\n"},
    {"HtmlLineIsText", "<center>\n", "<p>&lt;center&gt;</p>\n"},
    {"PictureBetweenHtmlLines", "<center>\n![pic](a.png \"T\")\n</center>\n",
     "<p>&lt;center&gt;<br/>\n<img src=\"a.png\" alt=\"pic\" title=\"T\"/><br/>\n&lt;/center&gt;</p>\n"},
    {"HtmlBlockDoesNotSwallowHeading", "<div>\nx\n\n# H\n", "<p>&lt;div&gt;<br/>\nx</p>\n\n<h1>H</h1>\n"},
    {"HtmlLineContinuesParagraph", "text\n<div>\nmore\n", "<p>text<br/>\n&lt;div&gt;<br/>\nmore</p>\n"},
    {"HtmlCommentIsText", "<!-- c -->\n", "<p>&lt;!-- c --&gt;</p>\n"},
    {"HtmlInQuote", "> <div>\n> ![p](a.png)\n",
     "<blockquote>\n<p>&lt;div&gt;<br/>\n<img src=\"a.png\" alt=\"p\"/></p>\n</blockquote>\n"},
    {"InlineHtmlIsText", "Some <b>bold</b> text\n", "<p>Some &lt;b&gt;bold&lt;/b&gt; text</p>\n"},
    {"HtmlInIndentedCodeUntouched", "    <div>\n", "<pre><code>&lt;div&gt;\n</code></pre>\n"},
    {"HtmlInFencedCodeUntouched", "```\n<div>\n```\n", "<pre><code>&lt;div&gt;\n</code></pre>\n"},
    {"Rule", "***\n", "<hr/>\n"},
    {"FencedCodeLanguage", "```python\nx = 1\n```\n", "<pre><code class=\"language-python\">x = 1\n</code></pre>\n"},
    {"HeadingsWithoutIds", "# Intro\n\n###### Six\n", "<h1>Intro</h1>\n\n<h6>Six</h6>\n"},
    {"HeadingNeedsBlank", "#NoSpace\n", "<p>#NoSpace</p>\n"},
    {"TableAlignment", "| L | C | R | N |\n|:--|:-:|--:|---|\n| 1 | 2 |\n",
     "<table>\n<thead>\n<tr>\n<th style=\"text-align: left\">L</th>\n<th style=\"text-align: center\">C</th>\n"
     "<th style=\"text-align: right\">R</th>\n<th>N</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n"
     "<td style=\"text-align: left\">1</td>\n<td style=\"text-align: center\">2</td>\n"
     "<td style=\"text-align: right\"></td>\n<td></td>\n</tr>\n</tbody>\n</table>\n"},
    {"Footnote", "Text[^n].\n\n[^n]: The note.\n",
     "<p>Text<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup>.</p>\n\n"
     "<div class=\"footnotes\">\n<hr/>\n<ol>\n\n<li id=\"fn1\">\n"
     "<p>The note.&#160;<a href=\"#fnref1\" rev=\"footnote\">&#8617;</a></p>\n</li>\n\n</ol>\n</div>\n"},
    {"FootnotesNumberedByUse", "B[^b] A[^a]\n\n[^a]: A.\n[^b]: B.\n",
     "<p>B<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup> "
     "A<sup id=\"fnref2\"><a href=\"#fn2\" rel=\"footnote\">2</a></sup></p>\n\n"
     "<div class=\"footnotes\">\n<hr/>\n<ol>\n\n<li id=\"fn1\">\n"
     "<p>B.&#160;<a href=\"#fnref1\" rev=\"footnote\">&#8617;</a></p>\n</li>\n\n<li id=\"fn2\">\n"
     "<p>A.&#160;<a href=\"#fnref2\" rev=\"footnote\">&#8617;</a></p>\n</li>\n\n</ol>\n</div>\n"},
    {"TextEscapes", "\"q\" 'a' <x & y>\n", "<p>&quot;q&quot; &#39;a&#39; &lt;x &amp; y&gt;</p>\n"},
    {"AddressEscapes", "[l](<a b/\xC3\xA4?x=1&y='z'> \"t\")\n",
     "<p><a href=\"a%20b/%C3%A4?x=1&amp;y=&#x27;z&#x27;\" title=\"t\">l</a></p>\n"},
    {"EmphasisAndCode", "*a* **b** `c<d`\n", "<p><em>a</em> <strong>b</strong> <code>c&lt;d</code></p>\n"},
    {"NoStrikethroughOrAutolink", "~~x~~ www.a.com\n", "<p>~~x~~ www.a.com</p>\n"},
    {"Quote", "> a\n> b\n", "<blockquote>\n<p>a<br/>\nb</p>\n</blockquote>\n"},
    {"ControlCharacterReplaced", "a\x01" "b\n", "<p>a\xEF\xBF\xBD" "b</p>\n"},
    {"InvalidUtf8Replaced", "a\xFF" "b\n", "<p>a\xEF\xBF\xBD" "b</p>\n"},
    {"CharacterEndingTheTextKept", "a\xE2\x82\xAC", "<p>a\xE2\x82\xAC</p>\n"},
    {"TruncatedCharacterAtTheEndReplaced", "a\xE2\x82", "<p>a\xEF\xBF\xBD\xEF\xBF\xBD</p>\n"},
    {"CarriageReturns", "a\r\nb\rc\n", "<p>a<br/>\nb<br/>\nc</p>\n"},
    {"Empty", "", ""},
    {"AltTextIsPlain", "![a *b*\nc](p.png)\n", "<p><img src=\"p.png\" alt=\"a b c\"/></p>\n"},
    {"Autolinks", "<a@b.c> <http://x.y/z?q=1&r=2>\n",
     "<p><a href=\"mailto:a@b.c\">a@b.c</a> <a href=\"http://x.y/z?q=1&amp;r=2\">http://x.y/z?q=1&amp;r=2</a></p>\n"},
    {"EntitiesDecoded", "&copy; &#0; &amp;\n", "<p>\xC2\xA9 \xEF\xBF\xBD &amp;</p>\n"},
    {"FenceLanguageIsTheFirstWord", "~~~ python extra words\ny\n~~~\n",
     "<pre><code class=\"language-python\">y\n</code></pre>\n"},
    {"FenceLanguageEndsAtATab", "```c\tfoo\ny\n```\n", "<pre><code class=\"language-c\">y\n</code></pre>\n"},
    {"TableWithoutBody", "| h |\n|---|\n",
     "<table>\n<thead>\n<tr>\n<th>h</th>\n</tr>\n</thead>\n<tbody>\n</tbody>\n</table>\n"},
    {"FootnoteUsedTwiceWithTwoParagraphs", "R[^a] S[^a].\n\n[^a]: One.\n\n    Two.\n",
     "<p>R<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup> "
     "S<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup>.</p>\n\n"
     "<div class=\"footnotes\">\n<hr/>\n<ol>\n\n<li id=\"fn1\">\n"
     "<p>One.&#160;<a href=\"#fnref1\" rev=\"footnote\">&#8617;</a></p>\n\n<p>Two.</p>\n</li>\n\n</ol>\n</div>\n"},
    {"SetextHeading", "Setext\n======\n", "<h1>Setext</h1>\n"},
    {"ListInQuote", "> - a\n> - b\n", "<blockquote>\n<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n</blockquote>\n"},
    {"ContentsSkippingLevels", "### Table of Contents\n- \n      - Setup\n- Usage\n",
     "<h3>Table of Contents</h3>\n\n<ul>\n<li><ul>\n<li>Setup</li>\n</ul></li>\n<li>Usage</li>\n</ul>\n"},
    {"ContentsEntriesKeepingTheirBlank", "### Table of Contents\n-  Intro\n   -  Part\n-  End\n",
     "<h3>Table of Contents</h3>\n\n<ul>\n<li>Intro\n<ul>\n<li>Part</li>\n</ul></li>\n<li>End</li>\n</ul>\n"},
    {"ContentsInFencedCodeUntouched", "```\n### Table of Contents\n   -   a\n      -  b\n```\n",
     "<pre><code>### Table of Contents\n   -   a\n      -  b\n</code></pre>\n"},
    {"ContentsInIndentedCodeUntouched", "    ### Table of Contents\n    -   a\n",
     "<pre><code>### Table of Contents\n-   a\n</code></pre>\n"},
    {"CodeRightAfterContentsUntouched", "### Table of Contents\n    -   a\n",
     "<h3>Table of Contents</h3>\n\n<pre><code>-   a\n</code></pre>\n"},
};

// GoogleTest finds this function through the namespace of its argument, so it must stay beside
// RenderCase. Without it a failure would show the bytes of the struct, which are mere pointers.
void PrintTo(const RenderCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

// Holds no state. It ties the parameter type to the test body, so that several tables can be run
// through the same checks.
class RenderTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderTest, WritesTheExpectedXhtml)
{
    const std::string xhtml = markdownToXhtml(GetParam().markdown);
    // The left side is a std::string, so this compares characters and not pointers.
    EXPECT_EQ(xhtml, GetParam().xhtml);
    // An empty string means that the parser found no error. This guards the tables as well: an
    // expected text with a tag left open would match a faulty output but fail here.
    EXPECT_EQ(xhtmlParseError(xhtml), "");
}

// The prefix, the test and the case name are joined, as in
// "Snippets/RenderTest.WritesTheExpectedXhtml/HardWrap", which can be used to run one case alone.
INSTANTIATE_TEST_SUITE_P(Snippets, RenderTest, ::testing::ValuesIn(kRenderCases),
                         [](const ::testing::TestParamInfo<RenderCase>& a_info) { return a_info.param.name; });

// What is no well-formed character becomes U+FFFD, a byte at a time; so do
// U+FFFE and U+FFFF, which XML forbids (poppler shows nothing for them).
// Other non-characters are XML characters that TinyXML and poppler read: kept.
const RenderCase kCharacterCases[] = {
    {"OverlongTwoBytes", "a\xC0\xAF" "b\n", "<p>a\xEF\xBF\xBD\xEF\xBF\xBD" "b</p>\n"},
    {"OverlongThreeBytes", "a\xE0\x80\xAF" "b\n", "<p>a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b</p>\n"},
    {"OverlongFourBytes", "a\xF0\x80\x80\xAF" "b\n",
     "<p>a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b</p>\n"},
    {"HighSurrogate", "a\xED\xA0\x80" "b\n", "<p>a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b</p>\n"},
    {"LowSurrogate", "a\xED\xBF\xBF" "b\n", "<p>a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b</p>\n"},
    {"BeyondU10FFFF", "a\xF4\x90\x80\x80" "b\n",
     "<p>a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b</p>\n"},
    {"UFFFE", "a\xEF\xBF\xBE" "b\n", "<p>a\xEF\xBF\xBD" "b</p>\n"},
    {"UFFFF", "a\xEF\xBF\xBF" "b\n", "<p>a\xEF\xBF\xBD" "b</p>\n"},
    {"UFFFEAsReference", "a&#xFFFE;b\n", "<p>a\xEF\xBF\xBD" "b</p>\n"},
    {"UFFFFAsReference", "a&#65535;b\n", "<p>a\xEF\xBF\xBD" "b</p>\n"},
    {"ControlInCode", "`a\x02" "b`\n", "<p><code>a\xEF\xBF\xBD" "b</code></p>\n"},
    {"UFDD0Kept", "a\xEF\xB7\x90" "b&#xFDD0;\n", "<p>a\xEF\xB7\x90" "b\xEF\xB7\x90</p>\n"},
    {"U1FFFEKept", "a\xF0\x9F\xBF\xBE" "b\n", "<p>a\xF0\x9F\xBF\xBE" "b</p>\n"},
    {"U10FFFFKept", "a\xF4\x8F\xBF\xBF" "b\n", "<p>a\xF4\x8F\xBF\xBF" "b</p>\n"},
};

// Malformed input and forbidden characters differ in how many replacements they give. The bytes E0
// 80 AF are an overlong form, so they become three U+FFFD, one for each byte. EF BF BE is a
// well-formed U+FFFE, so its three bytes become a single U+FFFD. The same character written as a
// reference also gives one.
INSTANTIATE_TEST_SUITE_P(Characters, RenderTest, ::testing::ValuesIn(kCharacterCases),
                         [](const ::testing::TestParamInfo<RenderCase>& a_info) { return a_info.param.name; });

// A footnote label that runs over a line end is text with all its words; a
// "^" escaped after a "[" is text too; a label on one line stays a footnote.
const RenderCase kFootnoteLabelCases[] = {
    {"LabelOverALineEnd", "Before [^note\nx] after\n", "<p>Before [^note<br/>\nx] after</p>\n"},
    {"LabelOverALineEndBeforeABrokenByte", "[^\n\x91" "C]\n", "<p>[^<br/>\n\xEF\xBF\xBD" "C]</p>\n"},
    {"LabelOverALineEndInAQuote", "> [^a\n> b] c\n", "<blockquote>\n<p>[^a<br/>\nb] c</p>\n</blockquote>\n"},
    {"LabelWithBracketsOverALineEnd", "A [^a [b]\nc] d\n", "<p>A [^a [b]<br/>\nc] d</p>\n"},
    {"LabelWithCodeOverALineEnd", "x [^q\n`]` z]\n", "<p>x [^q<br/>\n<code>]</code> z]</p>\n"},
    {"OneLineLabelBesideALongOne", "A[^n] and [^n\nx].\n\n[^n]: Note.\n",
     "<p>A<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup> and [^n<br/>\nx].</p>\n\n"
     "<div class=\"footnotes\">\n<hr/>\n<ol>\n\n<li id=\"fn1\">\n"
     "<p>Note.&#160;<a href=\"#fnref1\" rev=\"footnote\">&#8617;</a></p>\n</li>\n\n</ol>\n</div>\n"},
    {"OneLineLabelWithCode", "A[^n] `[^b]`\n\n[^n]: `c`\n",
     "<p>A<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup> <code>[^b]</code></p>\n\n"
     "<div class=\"footnotes\">\n<hr/>\n<ol>\n\n<li id=\"fn1\">\n"
     "<p><code>c</code>&#160;<a href=\"#fnref1\" rev=\"footnote\">&#8617;</a></p>\n</li>\n\n</ol>\n</div>\n"},
    {"OneLineLabelWithALessThan", "See[^a<b].\n\n[^a<b]: Note.\n",
     "<p>See<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup>.</p>\n\n"
     "<div class=\"footnotes\">\n<hr/>\n<ol>\n\n<li id=\"fn1\">\n"
     "<p>Note.&#160;<a href=\"#fnref1\" rev=\"footnote\">&#8617;</a></p>\n</li>\n\n</ol>\n</div>\n"},
    {"OneLineLabelWithABacktick", "Hello[^a`b]\nmore\n\n[^a`b]: Note.\n",
     "<p>Hello<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup><br/>\nmore</p>\n\n"
     "<div class=\"footnotes\">\n<hr/>\n<ol>\n\n<li id=\"fn1\">\n"
     "<p>Note.&#160;<a href=\"#fnref1\" rev=\"footnote\">&#8617;</a></p>\n</li>\n\n</ol>\n</div>\n"},
    {"TagOverALineEndInALabel", "A [^x <b\nclass=\"c\">y] z\n", "<p>A [^x &lt;b<br/>\nclass=&quot;c&quot;&gt;y] z</p>\n"},
    // A "]" that the parser reads inside an autolink, a tag or a picture's
    // address does not end the label.
    {"LabelWithAnAutolinkOverALineEnd", "Some words here [^x <http://a]b>\ny] tail\n",
     "<p>Some words here [^x <a href=\"http://a%5Db\">http://a]b</a><br/>\ny] tail</p>\n"},
    {"LabelWithAnUnquotedAttributeOverALineEnd", "A [^x <a href=b]c>\ny] tail\n",
     "<p>A [^x &lt;a href=b]c&gt;<br/>\ny] tail</p>\n"},
    {"LabelWithACommentOverALineEnd", "A [^x <!-- ] -->\ny] tail\n", "<p>A [^x &lt;!-- ] --&gt;<br/>\ny] tail</p>\n"},
    {"LabelWithAPictureOverALineEnd", "A [^x ![a](b]c)\ny] tail\n",
     "<p>A [^x <img src=\"b%5Dc\" alt=\"a\"/><br/>\ny] tail</p>\n"},
    {"LabelWithAPictureTitleOverALineEnd", "A [^x ![a](b \"]\")\ny] tail\n",
     "<p>A [^x <img src=\"b\" alt=\"a\" title=\"]\"/><br/>\ny] tail</p>\n"},
    {"LabelWithUnclosedInstructionsOverALineEnd", "A [^x <? y <? z\nw] tail\n",
     "<p>A [^x &lt;? y &lt;? z<br/>\nw] tail</p>\n"},
    {"LabelWithAnAutolinkOnItsLine", "A [^x <http://a]b>] y\n", "<p>A [^x &lt;http://a]b&gt;] y</p>\n"},
    {"BackslashBeforeALineEndInALabel", "A [^a\\\nb] c\n", "<p>A [^a<br/><br/>\nb] c</p>\n"},
    {"LongLabelOverALineEnd", "Text [^aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\nbb] end\n",
     "<p>Text [^aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa<br/>\nbb] end</p>\n"},
    // The label and its "]" just fill the guard's look.
    {"LabelAsLongAsTheLook", "A[^lllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllll] b\n\n"
     "[^lllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllll]: Note.\n",
     "<p>A<sup id=\"fnref1\"><a href=\"#fn1\" rel=\"footnote\">1</a></sup> b</p>\n\n"
     "<div class=\"footnotes\">\n<hr/>\n<ol>\n\n<li id=\"fn1\">\n"
     "<p>Note.&#160;<a href=\"#fnref1\" rev=\"footnote\">&#8617;</a></p>\n</li>\n\n</ol>\n</div>\n"},
    {"LinkOverALineEnd", "[^a\nb](http://x) [^c\nd]\n\n[^c d]: /u\n",
     "<p><a href=\"http://x\">^a<br/>\nb</a> <a href=\"/u\">^c<br/>\nd</a></p>\n"},
    {"LabelInCodeSpan", "`[^a\nb]`\n", "<p><code>[^a b]</code></p>\n"},
    {"EscapedCaret", "[\\^x] y\n", "<p>[^x] y</p>\n"},
    {"CaretReference", "[&#94;x] and [&#x5e;y] and [&Hat;z] more\n", "<p>[^x] and [^y] and [^z] more</p>\n"},
    {"EscapedCaretLink", "[\\^x] [&#94;y](/b)\n\n[\\^x]: /a\n",
     "<p><a href=\"/a\">^x</a> <a href=\"/b\">^y</a></p>\n"},
    {"EscapedCaretInCode", "`[\\^x]` <http://h/[&#94;>\n\n    [&#94;y]\n",
     "<p><code>[\\^x]</code> <a href=\"http://h/%5B%5E\">http://h/[^</a></p>\n\n"
     "<pre><code>[&amp;#94;y]\n</code></pre>\n"},
};

INSTANTIATE_TEST_SUITE_P(FootnoteLabels, RenderTest, ::testing::ValuesIn(kFootnoteLabelCases),
                         [](const ::testing::TestParamInfo<RenderCase>& a_info) { return a_info.param.name; });

// Counts the places where the part begins, found by repeated searches from left to right.
size_t countOf(const std::string& a_text, const std::string& a_part)
{
    size_t count = 0;
    // The search moves on by one character, so overlapping matches count: "aa" occurs twice in
    // "aaa". The tags and escapes counted here cannot overlap themselves. An empty part would
    // match at each position and at the end, giving 3 for "ab", and the loop would still stop.
    for (size_t pos = a_text.find(a_part); pos != std::string::npos; pos = a_text.find(a_part, pos + 1))
        ++count;
    return count;
}

// Nesting beyond a fixed depth is dropped, but what stands inside it is not.
TEST(RenderNesting, DeepQuotesAreFlattenedKeepingTheText)
{
    const std::string xhtml = markdownToXhtml(std::string(40, '>') + " deep\n");
    // Of the 40 quote levels 16 are kept and 24 are flattened. The number is exact, so a change of
    // the renderer's depth limit has to be made here too.
    EXPECT_EQ(countOf(xhtml, "<blockquote>"), 16u);
    EXPECT_EQ(xhtmlParseError(xhtml), "");
    // Looks in the text of the parsed XHTML, so a word that ended up inside a tag would not count.
    EXPECT_EQ(xhtmlText(xhtml).find("deep") != std::string::npos, true);
}

// Lists and emphasis nest at the same time here, so cutting the depth at the wrong place would
// leave tags that do not pair up.
TEST(RenderNesting, DeepListsAndEmphasisStayWellFormed)
{
    std::string markdown;
    // Indenting by two more blanks makes each item a child of the one before. Level 3, for
    // example, gives six blanks and then "- *_**item3**_*", which adds three layers of emphasis to
    // the list levels.
    for (int level = 0; level < 30; ++level)
        markdown += std::string(size_t(2 * level), ' ') + "- *_**item" + std::to_string(level) + "**_*\n";
    const std::string xhtml = markdownToXhtml(markdown);
    EXPECT_EQ(xhtmlParseError(xhtml), "");
    const std::string text = xhtmlText(xhtml);
    // Items deeper than the limit must still show their words, so the search covers all 30 levels
    // and not just the kept ones.
    for (int level = 0; level < 30; ++level)
        EXPECT_NE(text.find("item" + std::to_string(level)), std::string::npos) << level;
    // An upper bound is enough, since emphasis takes part in the nesting too and the exact number
    // of lists is not the point.
    EXPECT_LE(countOf(xhtml, "<ul>"), 16u);
}

// Without a blank line between them, the 200 lines and the picture belong to one paragraph. If a
// tag were taken as the start of an HTML block, it would swallow the lines after it.
TEST(RenderNesting, ManyHtmlLinesAreAllText)
{
    std::string markdown;
    for (int i = 0; i < 200; ++i)
        markdown += "<div>\n";
    markdown += "![end](e.png)\n";
    const std::string xhtml = markdownToXhtml(markdown);
    EXPECT_EQ(xhtmlParseError(xhtml), "");
    // One escaped tag for each source line: fewer would mean that lines were lost or passed on as
    // real HTML.
    EXPECT_EQ(countOf(xhtml, "&lt;div&gt;"), 200u);
    // The picture comes last, so finding it as an image shows that Markdown is still read after
    // all the tag lines.
    EXPECT_NE(xhtml.find("<img src=\"e.png\" alt=\"end\"/>"), std::string::npos);
}

} // namespace

namespace {

// Has no field for the expected XHTML, because the conversion of the whole text serves as the
// measure.
struct PieceCase {
    const char* name;
    const char* markdown;
};

// Texts a long document could hold: read in the smallest pieces they give
// the same XHTML as read whole.
const PieceCase kPieceCases[] = {
    {"Chapters", "# One\n\nText *a*.\n\n- item\n- item two\n\n## Two\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n# Three\n\nEnd.\n"},
    {"HeadingInsideFencedCode", "# One\n\n```\ncode\n\n# not a heading\n```\n\n# Two\n\nText.\n"},
    {"HeadingInsideTildeFence", "# One\n\n~~~~\n# kept\n~~~\nstill code\n\n# also kept\n~~~~\n\n# Two\n"},
    {"HeadingRightAfterParagraph", "# One\n\npara\n# Two\n\npara\n\n# Three\n"},
    {"ReferenceDefinitionLater", "# One\n\nSee [the site][s].\n\n# Two\n\n[s]: https://example.com\n"},
    {"FootnoteAcrossChapters", "# One\n\nText[^n].\n\n# Two\n\n[^n]: The note.\n"},
    {"RawHtmlAcrossChapters", "# One\n\n<div>\n\n# Two\n\n</div>\n"},
    {"LooseListBeforeHeading", "# One\n\n- a\n\n- b\n\n# Two\n\n1. c\n"},
    {"TableOfContents", "### Table of Contents\n\n- One\n  - Two\n\n# One\n\n## Two\n\nText.\n"},
    {"ContentsThenCodeInALaterChapter",
     "### Table of Contents\n\n- One\n  - Two\n\n# One\n\n```\n- x\n   - y\n```\n\n## Two\n\n    - z\n"},
};

// An overload for the second case type; GoogleTest picks it by the parameter's type.
void PrintTo(const PieceCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

// A fixture of its own is needed because a parameterized fixture has one parameter type, and this
// one is PieceCase.
class PieceTest : public ::testing::TestWithParam<PieceCase> {};

// A cut must not change how the text around it is read. In the tilde case a fence of four is not
// closed by a line of three, so "# also kept" after a blank line is still code; cutting there
// would make it a heading. Links and footnotes defined in a later chapter must be known in an
// earlier one, and the treatment of a table of contents must not reach list-like code lines in a
// later piece.
TEST_P(PieceTest, ReadInPiecesGivesTheSameXhtml)
{
    const std::string markdown = GetParam().markdown;
    // The second argument sets the piece size, and 1 forces a cut wherever one is allowed. Only
    // agreement is checked: a mistake common to both readings passes here and has to be caught by
    // the tables of exact results.
    EXPECT_EQ(markdownToXhtml(markdown, 1), markdownToXhtml(markdown));
}

// Gives names such as "LongTexts/PieceTest.ReadInPiecesGivesTheSameXhtml/Chapters".
INSTANTIATE_TEST_SUITE_P(LongTexts, PieceTest, ::testing::ValuesIn(kPieceCases),
                         [](const ::testing::TestParamInfo<PieceCase>& a_info) { return std::string(a_info.param.name); });

} // namespace
