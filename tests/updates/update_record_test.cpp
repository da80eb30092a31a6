/*
 * Tests how an update record is read, first directly through the parser with small bodies, then
 * through the whole check with bodies at the size limit. The parser cases compare the version and
 * address cut from the text; the size cases go over the local server and look at the dialog and
 * the printed output.
 */
#include <gtest/gtest.h>
#include <ostream>

#include "UpdateRecord.h"
#include "UpdatesFixture.h"

namespace {
struct RecordCase {
    const char* name;
    QByteArray body;
    bool usable;
    const char* version;
    const char* address;
};

// An empty address is usable when another comma follows it, but a body ending in its only comma is
// not. The zero-byte body needs its explicit length, 5 + 1 + 1 + 15 = 22, because the literal
// would otherwise be cut at the zero; its comma lies behind that byte and does not count.
const RecordCase s_records[] = {
    {"VersionAndAddress", "2.0.0,https://h/a.zip", true, "2.0.0", "https://h/a.zip"},
    {"LineBreakAtTheEnd", "2.0.0,https://h/a.zip\n", true, "2.0.0", "https://h/a.zip"},
    {"BlanksAndCrLf", " 2.0.0 ,\thttps://h/a.zip \r\n", true, "2.0.0", "https://h/a.zip"},
    {"ThreePiecesUseTwo", "2.0.0,https://h/a.zip,extra", true, "2.0.0", "https://h/a.zip"},
    {"SameAsCurrentVersion", "1.0.0,https://h/a.zip", true, "1.0.0", "https://h/a.zip"},
    {"EmptyAddress", "2.0.0,,x", true, "2.0.0", ""},
    {"EmptyBody", "", false, "", ""},
    {"NoComma", "2.0.0 https://h/a.zip", false, "", ""},
    {"OnlyCommaAtTheEnd", "2.0.0,", false, "", ""},
    {"ZeroByteEndsTheBody", QByteArray("2.0.0\0,https://h/a.zip", 22), false, "", ""},
};

void PrintTo(const RecordCase& a_case, std::ostream* a_out)
{
    *a_out << a_case.name;
}

class UpdateRecordCases : public ::testing::TestWithParam<RecordCase> {};

TEST_P(UpdateRecordCases, CutAtCommasAndTrimmed)
{
    const RecordCase& c = GetParam();
    UpdateRecord record;
    ASSERT_EQ(readUpdateRecord(c.body, record), c.usable);
    // For an unusable body only the return value is checked, not what the record holds.
    if (c.usable) {
        EXPECT_EQ(record.version, c.version);
        EXPECT_EQ(record.address, c.address);
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, UpdateRecordCases, ::testing::ValuesIn(s_records),
                         [](const ::testing::TestParamInfo<RecordCase>& a_info) { return a_info.param.name; });

struct SizeCase {
    qint64 size;
    bool unannounced;
    bool accepted;
};

// The limit holds whether the server announces the length or the body just
// ends with the connection.
const SizeCase s_sizes[] = {
    {MaxUpdateRecordSize, false, true},
    {MaxUpdateRecordSize + 1, false, false},
    {MaxUpdateRecordSize, true, true},
    {MaxUpdateRecordSize + 1, true, false},
};

TEST_F(UpdatesTest, ARecordUpToTheSizeLimitIsTakenAndOneByteMoreIsRefused)
{
    for (const SizeCase& c : s_sizes) {
        const QByteArray start = "2.1.0,https://x/";
        LocalHttpsServer::Answer answer;
        // The start takes 16 bytes and the filler the rest, so the body has exactly the wanted
        // size.
        answer.body = start + QByteArray(int(c.size) - start.size(), 'y');
        answer.unannounced = c.unannounced;
        ASSERT_EQ(answer.body.size(), c.size);
        serve("/Tarnivelle/updates/latest", answer);
        testing::internal::CaptureStdout();
        check();
        const std::string printed = testing::internal::GetCapturedStdout();
        const std::string name = std::to_string(c.size) + (c.unannounced ? " bytes, unannounced" : " bytes");
        EXPECT_EQ(form().downloadButton->isEnabled(), c.accepted) << name;
        EXPECT_EQ(form().checkedVersion->text(), c.accepted ? QStringLiteral("2.1.0") : QString()) << name;
        // Skips the 6 bytes of "2.1.0," to leave the address as it should be printed.
        const std::string address = answer.body.mid(6).toStdString();
        EXPECT_EQ(printed, c.accepted ? "latest ver:  2.1.0\nlatest url:  " + address + "\n" : std::string()) << name;
    }
    // One request for each of the four sizes: a refused body is not fetched again.
    EXPECT_EQ(requestsFor(QStringLiteral("/Tarnivelle/updates/latest")).size(), 4);
}
} // namespace
