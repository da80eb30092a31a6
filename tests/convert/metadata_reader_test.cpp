/*
 * Checks how the key lines at the top of a Markdown text are told apart from its body and stored.
 * A table gives each text with the offset where the body starts and the entries found, and one
 * parameterized test runs it on a fresh store. The remaining tests cover what the table cannot: a
 * size smaller than the buffer, a store that already holds entries, and the order of keys after
 * repeats. In the store, a list of keys keeps the order while prefix and value are looked up by
 * key.
 */
#include "DocConvert.h"

#include <gtest/gtest.h>

namespace {

// What the store should hold for one key after reading.
struct Entry {
    // In lower case, whatever the text has: "My_Key-2" is stored as "my_key-2".
    std::string key;
    // The key as written, with its colon and the blanks after it. A tab is not taken in, so
    // "k:\tv" has the prefix "k:".
    std::string prefix;
    // Runs of blanks shrink to one and trailing blanks go, while inner tabs stay: "a  b\tc  "
    // becomes "a b\tc". Continuation lines lose their indent and are joined by a line feed.
    std::string value;
};

struct ReadCase {
    const char* name;
    std::string text;
    // Counts bytes from the start of the text, a byte order mark included; 0 means there is no
    // block. The blank line that ends a block is not counted.
    int offset;
    std::vector<Entry> entries;  // in key order
};

// With a mark, dashes and one key line the offset is 3 + 4 + 9 = 16. A key line underlined with
// "=" is a heading and goes to the body whole: "a: 1\nTitle: A\n=\n" stops at 5. Up to three
// blanks may indent the underline; with four it continues the value. Two slashes right after the
// colon make an address, not a key, but "Title:/draft" is accepted.
const ReadCase kReadCases[] = {
    {"NoBlock", "Hello world\nmore", 0, {}},
    {"Empty", "", 0, {}},
    {"DashesAlone", "---\n", 0, {}},
    {"DashedBlockThenBlankLine", "---\ntitle: A\n\nBody", 13, {{"title", "title: ", "A"}}},
    {"ContinuationLine", "Address:  Main  Street\n   Town\n\nx", 31,
     {{"address", "Address:  ", "Main Street\nTown"}}},
    {"KeyLineThenHeading", "title: A\n# Head\n", 9, {{"title", "title: ", "A"}}},
    {"OneKeyLineWithLineFeed", "title: A\n", 9, {{"title", "title: ", "A"}}},
    {"OneKeyLineWithoutLineFeed", "title: A", 8, {{"title", "title: ", "A"}}},
    {"LastLineOneLetter", "title: A\nx", 9, {{"title", "title: ", "A"}}},
    {"BlankBeforeColonIsNoKey", "title : A\n", 0, {}},
    {"BlankBeforeColonEndsBlock", "a: 1\ntitle : A\n", 5, {{"a", "a: ", "1"}}},
    {"SameKeyTwiceInOtherCase", "Title: A\ntitle: B\n\n", 18, {{"title", "title: ", "B"}}},
    {"DottedLinesBelongToBlock", "....\nTitle:      T\n....\n\nBody", 24, {{"title", "Title:      ", "T"}}},
    {"DashedLinesBelongToBlock", "---\ntitle: A\n---\nBody text\n", 17, {{"title", "title: ", "A"}}},
    {"BlanksShrinkTabsStay", "k: a  b\tc  \n", 12, {{"k", "k: ", "a b\tc"}}},
    {"KeyCharacters", "My_Key-2: v\n", 12, {{"my_key-2", "My_Key-2: ", "v"}}},
    {"NonAsciiStartsNoKey", "\xC3\xA4: x\n", 0, {}},
    {"ListItemStartsBody", "a: 1\n- item\n", 5, {{"a", "a: ", "1"}}},
    {"EmptyValueContinued", "Key:\n  Town\n\n", 12, {{"key", "Key:", "Town"}}},
    {"TabAfterColon", "k:\tv\n\n", 5, {{"k", "k:", "v"}}},
    {"ColonAtTheEnd", "k:", 2, {{"k", "k:", ""}}},
    {"HeadingWithColonIsBody", "# Summary: results of the survey\n\nText", 0, {}},
    {"BoldNoteIsBody", "**Note:** read this first.\n", 0, {}},
    {"AngleLinkIsBody", "<https://example.com>\n", 0, {}},
    {"BareAddressIsBody", "https://example.com\n", 0, {}},
    {"IndentedKeyIsBody", "    title: A\n", 0, {}},
    {"HeadingWithColonAfterBlock", "title: A\n# Summary: B\n", 9, {{"title", "title: ", "A"}}},
    {"WordAfterColonIsAValue", "a: 1\nnote:this\n", 15, {{"a", "a: ", "1"}, {"note", "note:", "this"}}},
    {"KeyWithoutBlankKeepsTheBlock", "author:Ann\nPassword: 0A1B\n\nBody", 26,
     {{"author", "author:", "Ann"}, {"password", "Password: ", "0A1B"}}},
    {"TitleWithoutBlank", "Title:Report\n\nx", 13, {{"title", "Title:", "Report"}}},
    {"TitleBeginningWithASlash", "Title:/draft\n\nx", 13, {{"title", "Title:", "/draft"}}},
    {"UnderlinedFirstLineIsBody", "Pixbuf: Image loading library\n=============================\n\nText", 0, {}},
    {"UnderlineWithTrailingBlanks", "Title: A\n===  \r\nText", 0, {}},
    {"UnderlinedLineEndsTheBlock", "a: 1\nTitle: A\n=\n", 5, {{"a", "a: ", "1"}}},
    {"UnderlinedContinuedValueIsBody", "Title: A\n  B\n==\n", 0, {}},
    {"EqualsBeforeAWordIsNoUnderline", "title: A\n== x\n", 9, {{"title", "title: ", "A"}}},
    {"UnderlineIndentedByOneBlankIsBody", "Pixbuf: Image loading library\n =====\n\nText", 0, {}},
    {"UnderlineIndentedByThreeBlanksIsBody", "Title: A\n   ===  \nText", 0, {}},
    {"IndentedUnderlineEndsTheBlock", "a: 1\nTitle: A\n  B\n  =\n", 5, {{"a", "a: ", "1"}}},
    {"EqualsIndentedByFourBlanksContinueTheValue", "Title: A\n    ===\n\nx", 17, {{"title", "Title: ", "A\n==="}}},
    {"AddressEndsBlock", "a: 1\nhttps://example.com\n", 5, {{"a", "a: ", "1"}}},
    {"AddressInAValue", "site: https://example.com\n\n", 26, {{"site", "site: ", "https://example.com"}}},
    {"ByteOrderMarkThenDashes", "\xEF\xBB\xBF---\ntitle: A\n\nBody", 16, {{"title", "title: ", "A"}}},
    {"ByteOrderMarkThenKey", "\xEF\xBB\xBFTitle: x\n\nBody", 12, {{"title", "Title: ", "x"}}},
    {"ByteOrderMarkThenHeading", "\xEF\xBB\xBF# Title: x\n", 0, {}},
    {"ByteOrderMarkThenAddress", "\xEF\xBB\xBFhttps://example.com\n", 0, {}},
    {"NonAsciiHeadingBeforeKeyIsBody", "# \xE6\xA6\x82\xE8\xA6\x81\nauthor: Li\n", 0, {}},
    {"NonAsciiLineEndsBlock", "title: A\n\xE2\x80\x94 \xE2\x80\x94\nauthor: B\n", 9, {{"title", "title: ", "A"}}},
};

void PrintTo(const ReadCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

class ReadBlockTest : public ::testing::TestWithParam<ReadCase> {};

// Named apart from the plain ReadBlock tests, because GoogleTest does not allow both kinds in one
// suite.
TEST_P(ReadBlockTest, GivesBodyOffsetAndEntries)
{
    const ReadCase& c = GetParam();
    DocConvert::MetaData store;
    EXPECT_EQ(DocConvert::ExtractMetadataValues(c.text.size(), c.text.data(), store), c.offset);
    // Both sizes are settled before the loop indexes the keys, and a surplus entry fails here.
    ASSERT_EQ(store.keys.size(), c.entries.size());
    ASSERT_EQ(store.values.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
        EXPECT_EQ(store.keys[i], c.entries[i].key);
        EXPECT_EQ(store.values[c.entries[i].key].prefix, c.entries[i].prefix);
        EXPECT_EQ(store.values[c.entries[i].key].value, c.entries[i].value);
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, ReadBlockTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& a_info) { return a_info.param.name; });

// The tenth byte is the "a" of "author". The buffer does hold the rest of that line, so a reader
// that ignored the size would return a second key; the right answer is to stop after the 9 bytes
// of the first line.
TEST(ReadBlock, NeverReadsPastTheGivenSize)
{
    const std::string text = "title: A\nauthor: B\n";
    DocConvert::MetaData store;
    EXPECT_EQ(DocConvert::ExtractMetadataValues(10, text.data(), store), 9);
    EXPECT_EQ(store.keys, (std::vector<std::string>{"title"}));
}

// Reading adds to the store and does not clear it. The named title gets the new prefix and value,
// and the author stays as it was.
TEST(ReadBlock, KeepsEntriesTheBlockDoesNotName)
{
    DocConvert::MetaData store;
    store.AddValue("author", "Author:     ", "Old");
    store.AddValue("title", "Title:      ", "");
    const std::string text = "Title: New\n\nBody";
    DocConvert::ExtractMetadataValues(text.size(), text.data(), store);
    EXPECT_EQ(store.keys, (std::vector<std::string>{"author", "title"}));
    EXPECT_EQ(store.values["author"].value, "Old");
    EXPECT_EQ(store.values["title"].prefix, "Title: ");
    EXPECT_EQ(store.values["title"].value, "New");
}

// Starting from b, z and taking the lines in turn, the order becomes b z a, then z a b, then z a b
// c, and the last line moves a to the end: z b c a. Four lines of five bytes give the offset 20.
TEST(ReadBlock, RepeatedKeysKeepTheOrderOfTheirLastLines)
{
    DocConvert::MetaData store;
    store.AddValue("b", "B: ", "old");
    store.AddValue("z", "Z: ", "kept");
    const std::string text = "a: 1\nB: 2\nc: 3\nA: 4\n\n";
    EXPECT_EQ(DocConvert::ExtractMetadataValues(text.size(), text.data(), store), 20);
    EXPECT_EQ(store.keys, (std::vector<std::string>{"z", "b", "c", "a"}));
    EXPECT_EQ(store.values["a"].prefix, "A: ");
    EXPECT_EQ(store.values["a"].value, "4");
    EXPECT_EQ(store.values["b"].value, "2");
    EXPECT_EQ(store.values["z"].value, "kept");
}

// The same rule without the reader: adding a key again replaces its prefix and value and leaves no
// second copy in the list.
TEST(ReadBlock, AddValueMovesAKeyToTheEnd)
{
    DocConvert::MetaData store;
    store.AddValue("a", "a: ", "1");
    store.AddValue("b", "b: ", "2");
    store.AddValue("a", "A: ", "3");
    EXPECT_EQ(store.keys, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(store.values["a"].prefix, "A: ");
    EXPECT_EQ(store.values["a"].value, "3");
}

} // namespace
