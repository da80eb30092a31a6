#include "DocMetadata.h"
#include "StringUtils.h"
#include "Utilities.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

const std::string kDots = std::string(55, '.') + "\n";

TEST(MetadataWriter, BlockInFrontOfADocumentWithoutOne)
{
    MetadataFields fields;
    fields.title = "Annual Report";
    fields.author = "A. Writer";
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
    EXPECT_EQ(composeMetadataBlock("author: B. Writer\ntitle: Annual Report\n\n", fields, "Default"),
              kDots + "author: A. Writer\ntitle: Annual Report\n" + kDots + "\n");
}

TEST(MetadataWriter, EmptyDocumentGetsOnlyTheBlock)
{
    MetadataFields fields;
    fields.version = "2";
    EXPECT_EQ(composeMetadataBlock("", fields, "Default"), kDots + "Version:    2\n" + kDots);
}

TEST(MetadataWriter, BlankValueKeepsThePrefixAndOtherKeysStay)
{
    MetadataFields fields;
    fields.title = "   ";
    EXPECT_EQ(composeMetadataBlock("Custom: x\n\nBody", fields, "Default"),
              kDots + "Title:      \nCustom: x\n" + kDots + "\nBody");
}

TEST(MetadataWriter, WritingAgainChangesNothing)
{
    MetadataFields fields;
    fields.title = "T";
    fields.comment = "one\n\ntwo";
    fields.password = "secret";
    const char* const bodies[] = {"# Heading\ntext\n", "## Second\n", "- item\n", "Plain paragraph\n", "\nBody\n", "x"};
    for (const char* body : bodies) {
        const std::string once = composeMetadataBlock(body, fields, "Default");
        EXPECT_EQ(composeMetadataBlock(once, fields, "Default"), once) << body;
        EXPECT_EQ(once.substr(once.size() - std::string(body).size()), body);
    }
}

TEST(MetadataWriter, KeysWithoutABlankAfterTheColonStayKeys)
{
    MetadataFields fields;
    fields.title = "T";
    const std::string once = composeMetadataBlock("Place:\n  Town\nTab:\tv\n\nBody", fields, "Default");
    EXPECT_EQ(once, kDots + "Title:      T\nPlace: Town\nTab: v\n" + kDots + "\nBody");
    EXPECT_EQ(composeMetadataBlock(once, fields, "Default"), once);
}

TEST(MetadataWriter, KeysWrittenAfterABlankReadBackWhateverTheValue)
{
    MetadataFields fields;
    fields.author = "Ann";
    const std::string once = composeMetadataBlock("author:Ann\nShare:\t//server/docs\n\nBody", fields, "Default");
    EXPECT_EQ(once, kDots + "author: Ann\nShare: //server/docs\n" + kDots + "\nBody");
    DocConvert::MetaData store;
    const int offset = DocConvert::ExtractMetadataValues(once.size(), once.data(), store);
    EXPECT_EQ(once.substr(size_t(offset)), "\nBody");
    EXPECT_EQ(store.values["author"].value, "Ann");
    EXPECT_EQ(store.values["share"].value, "//server/docs");
    EXPECT_EQ(composeMetadataBlock(once, fields, "Default"), once);
}

TEST(MetadataWriter, FieldsReadBackFromTheWrittenBlock)
{
    MetadataFields fields;
    fields.address = "a\n\nb";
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

class PasswordTest : public ::testing::Test {
protected:
    void TearDown() override { QSettings("Klevonaris", "Tarnivelle").remove("MetadataPasswordKey"); }
    void setKey(const QString& a_key) { QSettings("Klevonaris", "Tarnivelle").setValue("MetadataPasswordKey", a_key); }
};

TEST_F(PasswordTest, RoundTrips)
{
    const std::string passwords[] = {"", "a", "abc", "a longer password than the key", "\x01\xFF\x80 bytes"};
    for (const std::string& password : passwords)
        EXPECT_EQ(DocConvert::CryptPassword(scramblePassword(password)), password);
    EXPECT_EQ(DocConvert::CryptPassword(""), "");
}

TEST_F(PasswordTest, StoredFormIsUpperCaseHexWithTheKey)
{
    const std::string key = defaultMetadataPasswordKey();
    ASSERT_EQ(key.size(), 10u);
    std::string expected;
    for (size_t i = 0; i < 3; ++i)
        expected += int2hex<unsigned char>((unsigned char)("xyz"[i] ^ key[i]));
    EXPECT_EQ(scramblePassword("xyz"), expected);
    EXPECT_EQ(expected.size(), 6u);
}

TEST_F(PasswordTest, UnreadablePairsAreSkippedKeepingPositions)
{
    const std::string key = defaultMetadataPasswordKey();
    const std::string second = int2hex<unsigned char>((unsigned char)('Q' ^ key[1]));
    EXPECT_EQ(DocConvert::CryptPassword("zz" + second), "Q");
    const std::string first = int2hex<unsigned char>((unsigned char)('a' ^ key[0]));
    EXPECT_EQ(DocConvert::CryptPassword(first + "5"), std::string("a") + char(5 ^ key[1]));
}

TEST_F(PasswordTest, KeyComesFromTheSetting)
{
    setKey("0123456789");
    EXPECT_EQ(metadataPasswordKey(), "0123456789");
    EXPECT_EQ(scramblePassword("a"), int2hex<unsigned char>((unsigned char)('a' ^ '0')));
    EXPECT_EQ(DocConvert::CryptPassword(scramblePassword("round trip")), "round trip");
}

class RecordingLogger : public Logger {
public:
    std::vector<std::string> messages;
    void logMessage(yqLogLevel, const char*, const char* a_message) override { messages.push_back(a_message); }
};

TEST_F(PasswordTest, KeyOfAnotherLengthIsRefusedWithAMessage)
{
    RecordingLogger logger;
    g_currentModule.messageLogger = &logger;
    const QString refused[] = {"short", "eleven chars", QString::fromUtf8("\xC3\xA4" "12345678")};
    for (const QString& key : refused) {
        setKey(key);
        EXPECT_EQ(metadataPasswordKey(), defaultMetadataPasswordKey());
    }
    g_currentModule.messageLogger = yqDefaultMessageLogger();
    ASSERT_EQ(logger.messages.size(), 3u);
    EXPECT_NE(logger.messages[0].find("MetadataPasswordKey"), std::string::npos);
}

} // namespace
