#include "DocMetadata.h"
#include "StringUtils.h"
#include "Utilities.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

// The reader counts dotted lines as part of the block, so a second pass replaces them instead of
// stacking up new ones.
const std::string kDots = std::string(55, '.') + "\n";

TEST(MetadataWriter, BlockInFrontOfADocumentWithoutOne)
{
    MetadataFields fields;
    fields.title = "Annual Report";
    fields.author = "A. Writer";
    // Default prefixes are padded to 12 characters, and further lines of a value are indented by
    // the same 12.
    fields.address = "1 Main Street\nSpringfield";
    EXPECT_EQ(composeMetadataBlock("Body\n", fields, "Default.template"),
              kDots + "Title:      Annual Report\nAuthor:     A. Writer\nAddress:    1 Main Street\n"
                      "            Springfield\n" + kDots + "Body\n");
}

TEST(MetadataWriter, DocumentPrefixesAndOrderAreKept)
{
    MetadataFields fields;
    fields.title = "Annual Report";
    fields.author = "A. Writer";
    // The document has its own author and title lines, so their spelling and order win over the
    // defaults and only the author's value changes.
    EXPECT_EQ(composeMetadataBlock("author: B. Writer\ntitle: Annual Report\n\n", fields, "Default"),
              kDots + "author: A. Writer\ntitle: Annual Report\n" + kDots + "\n");
}

TEST(MetadataWriter, EmptyDocumentGetsOnlyTheBlock)
{
    MetadataFields fields;
    // Fields left empty write no line at all, so version stands alone.
    fields.version = "2";
    EXPECT_EQ(composeMetadataBlock("", fields, "Default"), kDots + "Version:    2\n" + kDots);
}

TEST(MetadataWriter, BlankValueKeepsThePrefixAndOtherKeysStay)
{
    MetadataFields fields;
    // Blanks are not the same as empty: the title line is written, with nothing after its prefix.
    // It comes before Custom because keys read from the document move to the end.
    fields.title = "   ";
    EXPECT_EQ(composeMetadataBlock("Custom: x\n\nBody", fields, "Default"),
              kDots + "Title:      \nCustom: x\n" + kDots + "\nBody");
}

TEST(MetadataWriter, WritingAgainChangesNothing)
{
    MetadataFields fields;
    fields.title = "T";
    // The blank line inside this value must not end the block when it is read again.
    fields.comment = "one\n\ntwo";
    fields.password = "secret";
    // These beginnings test the border between block and body. The last one looks like a key line,
    // but its underline makes it a heading, so it must not be drawn into the block.
    const char* const bodies[] = {"# Heading\ntext\n", "## Second\n", "- item\n", "Plain paragraph\n", "\nBody\n", "x",
                                  "Pixbuf: Image loading library\n=====\n\nText\n"};
    for (const char* body : bodies) {
        const std::string once = composeMetadataBlock(body, fields, "Default");
        EXPECT_EQ(composeMetadataBlock(once, fields, "Default"), once) << body;
        EXPECT_EQ(once.substr(once.size() - std::string(body).size()), body);
    }
}

// Title and author are the fields passed to the writer; an empty one leaves the document's own
// entry as it is.
struct PrefixCase {
    const char* name;
    std::string document;
    std::string title;
    std::string author;
    std::string block;  // between the dotted lines
    std::string key;    // and its value, read back from the written block
    std::string value;
};

void PrintTo(const PrefixCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

// A prefix is written as it was read, without a blank after a bare colon,
// unless the value begins with "//": that line would read as an address.
const PrefixCase kPrefixCases[] = {
    {"BareColon", "author:Ann\n\nBody", "", "Ann", "author:Ann\n", "author", "Ann"},
    {"BareColonBeforeAContinuation", "Place:\n  Town\n\nBody", "T", "", "Title:      T\nPlace:Town\n", "place", "Town"},
    {"BareColonBeforeATab", "Tab:\tv\n\nBody", "", "", "Tab:v\n", "tab", "v"},
    {"TitleBeginningWithASlash", "Title:/draft\n\nBody", "/draft", "", "Title:/draft\n", "title", "/draft"},
    {"TitleBeginningWithTwoSlashes", "Title:/draft\n\nBody", "//draft", "", "Title: //draft\n", "title", "//draft"},
    {"TitleTypedWithABlankBeforeTwoSlashes", "Title:/draft\n\nBody", " //draft", "", "Title: //draft\n", "title",
     "//draft"},
    {"ValueReadWithTwoSlashes", "Share:\t//server/docs\n\nBody", "", "", "Share: //server/docs\n", "share",
     "//server/docs"},
    {"BlanksAfterTheColonKept", "author:   Ann\n\nBody", "", "Ann", "author:   Ann\n", "author", "Ann"},
};

class PrefixTest : public ::testing::TestWithParam<PrefixCase> {};

// Writes the block, reads it back and writes it once more. The reader must stop exactly behind the
// closing dots, so that the blank line and body remain, and the second writing must equal the
// first.
TEST_P(PrefixTest, IsWrittenAsReadAndReadsBack)
{
    const PrefixCase& c = GetParam();
    MetadataFields fields;
    fields.title = c.title;
    fields.author = c.author;
    const std::string once = composeMetadataBlock(c.document, fields, "Default");
    EXPECT_EQ(once, kDots + c.block + kDots + "\nBody");
    DocConvert::MetaData store;
    const int offset = DocConvert::ExtractMetadataValues(once.size(), once.data(), store);
    EXPECT_EQ(once.substr(size_t(offset)), "\nBody");
    EXPECT_EQ(store.values[c.key].value, c.value);
    EXPECT_EQ(composeMetadataBlock(once, fields, "Default"), once);
}

INSTANTIATE_TEST_SUITE_P(MetadataWriter, PrefixTest, ::testing::ValuesIn(kPrefixCases),
                         [](const ::testing::TestParamInfo<PrefixCase>& a_info) { return a_info.param.name; });

TEST(MetadataWriter, FieldsReadBackFromTheWrittenBlock)
{
    MetadataFields fields;
    fields.address = "a\n\nb";
    // The password has a blank and bytes beyond ASCII. The block holds it as hex digits, so
    // CryptPassword has to turn the value read back into the original bytes.
    fields.password = "p\xC3\xA4ss word";
    const std::string text = composeMetadataBlock("Body", fields, "Default");
    DocConvert::MetaData store;
    const int offset = DocConvert::ExtractMetadataValues(text.size(), text.data(), store);
    EXPECT_EQ(text.substr(size_t(offset)), "Body");
    EXPECT_EQ(store.values["address"].value, "a\n\nb");
    EXPECT_EQ(DocConvert::CryptPassword(store.values["password"].value), fields.password);
}

TEST(MetadataWriter, TemplateEntryFollowsAChoiceOtherThanTheDefault)
{
    // Only a choice other than the default replaces the document's template entry, and the default
    // is recognised with or without its ending. A document without such an entry does not get one.
    const MetadataFields fields;
    const std::string withTemplate = "template: A.template\n\nBody";
    EXPECT_NE(composeMetadataBlock(withTemplate, fields, "B.template").find("template: B.template\n"),
              std::string::npos);
    EXPECT_NE(composeMetadataBlock(withTemplate, fields, "Default").find("template: A.template\n"),
              std::string::npos);
    EXPECT_NE(composeMetadataBlock(withTemplate, fields, "Default.template").find("template: A.template\n"),
              std::string::npos);
    EXPECT_EQ(composeMetadataBlock("Body", fields, "B.template").find("template"), std::string::npos);
}

// The key lives in stored settings and would outlast the test, so it is removed afterwards, even
// when an ASSERT has ended the test early. The other tests then find the default key again.
class PasswordTest : public ::testing::Test {
protected:
    void TearDown() override { QSettings("Klevonaris", "Tarnivelle").remove("MetadataPasswordKey"); }
    void setKey(const QString& a_key) { QSettings("Klevonaris", "Tarnivelle").setValue("MetadataPasswordKey", a_key); }
};

TEST_F(PasswordTest, RoundTrips)
{
    // The longest entry has 30 characters against a key of 10, so positions past the end of the
    // key must be treated alike in both directions.
    const std::string passwords[] = {"", "a", "abc", "a longer password than the key", "\x01\xFF\x80 bytes"};
    for (const std::string& password : passwords)
        EXPECT_EQ(DocConvert::CryptPassword(scramblePassword(password)), password);
    EXPECT_EQ(DocConvert::CryptPassword(""), "");
}

TEST_F(PasswordTest, StoredFormIsUpperCaseHexWithTheKey)
{
    const std::string key = defaultMetadataPasswordKey();
    // Must hold before key[i] is read below.
    ASSERT_EQ(key.size(), 10u);
    std::string expected;
    // XOR on two chars yields an int. The cast brings it back to one byte, which int2hex writes as
    // two digits; an int would give eight.
    for (size_t i = 0; i < 3; ++i)
        expected += int2hex<unsigned char>((unsigned char)("xyz"[i] ^ key[i]));
    EXPECT_EQ(scramblePassword("xyz"), expected);
    EXPECT_EQ(expected.size(), 6u);
}

TEST_F(PasswordTest, UnreadablePairsAreSkippedKeepingPositions)
{
    const std::string key = defaultMetadataPasswordKey();
    // An unreadable pair gives no character but still uses up its place in the key, so the pair
    // after "zz" is decoded with key[1]. A single digit at the end is read as a whole byte, here
    // 5.
    const std::string second = int2hex<unsigned char>((unsigned char)('Q' ^ key[1]));
    EXPECT_EQ(DocConvert::CryptPassword("zz" + second), "Q");
    const std::string first = int2hex<unsigned char>((unsigned char)('a' ^ key[0]));
    EXPECT_EQ(DocConvert::CryptPassword(first + "5"), std::string("a") + char(5 ^ key[1]));
}

TEST_F(PasswordTest, KeyComesFromTheSetting)
{
    setKey("0123456789");
    EXPECT_EQ(metadataPasswordKey(), "0123456789");
    // 0x61 ^ 0x30 is 0x51, so the stored form is "51".
    EXPECT_EQ(scramblePassword("a"), int2hex<unsigned char>((unsigned char)('a' ^ '0')));
    EXPECT_EQ(DocConvert::CryptPassword(scramblePassword("round trip")), "round trip");
}

// Copies the message text into strings, so the list stays valid after the caller's buffer is gone.
class RecordingLogger : public Logger {
public:
    std::vector<std::string> messages;
    void logMessage(yqLogLevel, const char*, const char* a_message) override { messages.push_back(a_message); }
};

TEST_F(PasswordTest, KeyOfAnotherLengthIsRefusedWithAMessage)
{
    RecordingLogger logger;
    // The module keeps a bare pointer to this local object. It has to be reset before the logger
    // goes out of scope, and before the ASSERT below, which could leave the function early.
    g_currentModule.messageLogger = &logger;
    // The lengths are 5, 12 and 9 characters. The last one takes 10 bytes in UTF-8, which does not
    // make it acceptable. Its literal is split because the digits would otherwise continue the hex
    // escape.
    const QString refused[] = {"short", "eleven chars", QString::fromUtf8("\xC3\xA4" "12345678")};
    for (const QString& key : refused) {
        setKey(key);
        EXPECT_EQ(metadataPasswordKey(), defaultMetadataPasswordKey());
    }
    g_currentModule.messageLogger = yqDefaultMessageLogger();
    // One message for each refused read of the key.
    ASSERT_EQ(logger.messages.size(), 3u);
    EXPECT_NE(logger.messages[0].find("MetadataPasswordKey"), std::string::npos);
}

} // namespace
