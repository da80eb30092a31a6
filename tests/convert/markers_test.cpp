/*
 * Checks how bracketed markers in a body are replaced by values from a metadata store, and how a
 * contents marker turns into a list of headings. Table cases fill a small fixed store and compare
 * the complete output, while other tests let ExtractMetadataValues fill the store and pass on only
 * the text from the returned offset. The last tests use very long and random texts, and the random
 * ones go on through markdownToXhtml to a parse check.
 */
#include "DocMetadata.h"
#include "MarkdownRenderer.h"
#include "XhtmlCheck.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct MarkerCase {
    const char* name;
    std::string body;
    std::string filled;
};

// An unknown name loses its opening bracket only if a closing one follows, and the scan resumes
// right behind it: in "[%a [%author]" the inner marker is still filled. Headings are collected
// from the first contents marker on, but the list replaces the last one, so a heading between two
// markers is listed.
const MarkerCase kMarkerCases[] = {
    {"KeyInAnyCase", "[%TITLE] and [%title] by [%Author]", "The Title and The Title by Ann"},
    {"UnknownNameLosesBracket", "[%nope] x", "%nope] x"},
    {"BackToBack", "[%title][%author]", "The TitleAnn"},
    {"MarkerAfterUnknownMarker", "[%a [%author]", "%a Ann"},
    {"UnclosedContentsIsText", "text [%toc", "text [%toc"},
    {"UnclosedKeyIsText", "[%title and more", "[%title and more"},
    {"ContentsWithoutHeadings", "[%TOC]\n", "### Table of Contents\n\n"},
    {"ContentsWorkedExample", "[%TOC]\n### Setup\n# Usage\n",
     "### Table of Contents\n- \n      -  Setup\n-  Usage\n\n### Setup\n# Usage\n"},
    {"LaterContentsMarkerWins", "[%toc]\n# A\n[%toc]\n# B\n",
     "%toc]\n# A\n### Table of Contents\n-  A\n-  B\n\n# B\n"},
    {"HeadingWithoutBlankIsListed", "[%toc]\n#Word\n", "### Table of Contents\n- Word\n\n#Word\n"},
    {"MarkerInHeadingListedAsWritten", "[%toc]\n# About [%title]\n",
     "### Table of Contents\n-  About [%title]\n\n# About The Title\n"},
    {"HeadingsBeforeTheMarkerAreNotListed", "\n# Before\n[%toc]\n## After\n",
     "\n# Before\n### Table of Contents\n-  After\n\n## After\n"},
    {"HeadingTextEndsAtHash", "[%toc]\n## Two ## closed\n", "### Table of Contents\n-  Two \n\n## Two ## closed\n"},
};

// Makes gtest show the case name on a failure instead of the raw bytes of the struct.
void PrintTo(const MarkerCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

class MarkerTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerTest, FillsMarkersAndContents)
{
    DocConvert::MetaData store;
    store.AddValue("title", "Title: ", "The Title");
    store.AddValue("author", "Author: ", "Ann");
    const MarkerCase& c = GetParam();
    EXPECT_EQ(fillMarkersAndContents(c.body.data(), c.body.size(), store), c.filled);
}

INSTANTIATE_TEST_SUITE_P(Bodies, MarkerTest, ::testing::ValuesIn(kMarkerCases),
                         [](const ::testing::TestParamInfo<MarkerCase>& a_info) { return a_info.param.name; });

TEST(Markers, ContentsKeyTakesPrecedence)
{
    DocConvert::MetaData store;
    store.AddValue("toc", "toc: ", "none");
    const std::string body = "[%toc]\n# A\n";
    EXPECT_EQ(fillMarkersAndContents(body.data(), body.size(), store), "none\n# A\n");
}

TEST(Markers, NamesFromTheBlockFindMarkersInOtherCase)
{
    DocConvert::MetaData store;
    const std::string text = "Company_Name: Acme\n\n[%company_name] [%COMPANY_NAME]";
    // The block line takes 19 bytes. The blank line after it belongs to the body and comes out as
    // the leading line feed.
    const int offset = DocConvert::ExtractMetadataValues(text.size(), text.data(), store);
    EXPECT_EQ(fillMarkersAndContents(text.data() + offset, text.size() - size_t(offset), store), "\nAcme Acme");
}

TEST(Markers, DeepHeadingLevelsStaySmall)
{
    // A nested list line for every level, with growing indentation, would grow with the square of
    // the level, so the list may add less than 1000 bytes here.
    const std::string body = "[%toc]\n" + std::string(100000, '#') + " x\n";
    const std::string filled = fillMarkersAndContents(body.data(), body.size(), DocConvert::MetaData());
    EXPECT_LT(filled.size(), body.size() + 1000);
    EXPECT_EQ(filled.compare(0, 22, "### Table of Contents\n"), 0);
}

TEST(Markers, ManyUnclosedMarkersAreCopied)
{
    std::string body;
    // No marker is closed, so searching from each one to the end of these 300000 bytes would read
    // about 15 billion of them.
    for (int i = 0; i < 100000; ++i)
        body += "[%x";
    EXPECT_EQ(fillMarkersAndContents(body.data(), body.size(), DocConvert::MetaData()), body);
}

TEST(Markers, RandomTextsGoThroughTheWholeTextStage)
{
    const std::string pieces[] = {"[%", "]", "toc", "TOC", "title", "\n", "\n#", "###", " ", "Title: x\n",
                                  "---\n", "\n\n", "  cont\n", "word", "[", "%", "<div>", "- "};
    // The fixed seed repeats the same texts on each run with the same standard library.
    std::mt19937 random(5);
    std::uniform_int_distribution<size_t> pick(0, sizeof(pieces) / sizeof(pieces[0]) - 1);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int i = 0; i < 80; ++i)
            text += pieces[pick(random)];
        DocConvert::MetaData store;
        const int offset = DocConvert::ExtractMetadataValues(text.size(), text.data(), store);
        // These must stop the test: a negative or too large offset would put the pointer below
        // outside the text and wrap the remaining size.
        ASSERT_GE(offset, 0);
        ASSERT_LE(size_t(offset), text.size());
        const std::string body = fillMarkersAndContents(text.data() + offset, text.size() - size_t(offset), store);
        EXPECT_EQ(xhtmlParseError(markdownToXhtml(body)), "") << text;
    }
}

} // namespace
