/*
 * Feeds the renderer random and extreme markdown and checks two things in the result: that it
 * parses as XML and that the end of the text is still there. The random texts come from generators
 * with fixed seeds, so a round that fails will fail again on the next run. The other inputs are
 * long runs of openers, markers and unclosed constructs, and one very long ordinary document.
 */
#include "MarkdownRenderer.h"
#include "XhtmlCheck.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Pieces of markdown syntax that parsers find hard when mixed at random.
const std::string kPieces[] = {
    "*", "_", "**", "[", "]", "](", ")", "![", "<div>", "</div>", "<center>", "<!--", "-->", "<b>", "\n", "\n\n",
    "|", "|:-:|", "---", "> ", "- ", "1. ", "```", "~~~", "    ", "\t", "[^1]", "[^1]: ", "# ", "######", "&amp;",
    "&#0;", "&bogus;", "\r", std::string("\0", 1), "\xFF", "\xC3", "\xE2\x82", "<", ">", "\"", "'", "`",
    "\\", "word", "[%TOC]", "### Table of Contents\n", "   - ", "<http://a.b/c d>", "<a@b.c>", "]: /url\n",
    "[^", "^", "\\^", "&#94;", "&#xFFFE;",
};

std::string randomMarkdown(std::mt19937& a_random, size_t a_pieces)
{
    // Both ends of the distribution are included, hence the minus one.
    std::uniform_int_distribution<size_t> pick(0, sizeof(kPieces) / sizeof(kPieces[0]) - 1);
    std::string text;
    for (size_t i = 0; i < a_pieces; ++i) {
        text += kPieces[pick(a_random)];
    }
    return text;
}

std::string randomBytes(std::mt19937& a_random, size_t a_size)
{
    // Drawn as int because the standard does not allow this distribution for char types.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text(a_size, '\0');
    for (char& c : text)
        c = char(byte(a_random));
    return text;
}

std::string repeated(const std::string& a_piece, size_t a_count)
{
    std::string text;
    for (size_t i = 0; i < a_count; ++i)
        text += a_piece;
    return text;
}

// The blank line and the word are added last, so a renderer that stops early, at a zero byte for
// instance, loses the word. ASSERT leaves only this function, so a caller's loop goes on to its
// next input.
void expectWellFormedWithEnd(const std::string& a_markdown)
{
    const std::string xhtml = markdownToXhtml(a_markdown + "\n\nSENTINELWORD\n");
    ASSERT_EQ(xhtmlParseError(xhtml), "");
    EXPECT_NE(xhtmlText(xhtml).find("SENTINELWORD"), std::string::npos);
}

TEST(RenderFuzz, RandomSyntaxIsWellFormed)
{
    std::mt19937 random(20261221);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        expectWellFormedWithEnd(randomMarkdown(random, 200));
    }
}

TEST(RenderFuzz, RandomBytesAreWellFormed)
{
    std::mt19937 random(7);
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        expectWellFormedWithEnd(randomBytes(random, 2000));
    }
}

TEST(RenderFuzz, PathologicalInputsAreWellFormed)
{
    const std::string inputs[] = {
        std::string(20000, '['),
        std::string(20000, '*'),
        std::string(5000, '>') + " x",
        std::string(3000, '<') + "div>",
        std::string(10000, '#') + " deep",
        std::string(10000, '`'),
        std::string(3000, '|') + "\n|-|\n",
        repeated("[^", 5000) + "\n" + std::string(5000, ']'),
        repeated("[^`", 3000) + "\n`]",
        repeated("[^<a", 3000) + "\n>]",
        "x [^" + std::string(1000, 'a'),
        repeated(repeated("[^", 60) + repeated("<?", 60) + "\n\n", 200),
    };
    for (const std::string& input : inputs) {
        // Only the start is shown, as an input can be 20,000 characters long.
        SCOPED_TRACE(input.substr(0, 8));
        expectWellFormedWithEnd(input);
    }
}

TEST(RenderFuzz, HugeDocumentKeepsItsEnd)
{
    // About 61 bytes a round make some 1.2 MB.
    std::string markdown;
    for (int i = 0; i < 20000; ++i)
        markdown += "## Part " + std::to_string(i) + "\n\nSome *text* with `code` and a [link](a.html).\n\n";
    expectWellFormedWithEnd(markdown);
}

} // namespace
