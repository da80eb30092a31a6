#include <gtest/gtest.h>
#include <ostream>

#include "UpdateRecord.h"

namespace {
struct RecordCase {
    const char* name;
    QByteArray body;
    bool usable;
    const char* version;
    const char* address;
};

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
    if (c.usable) {
        EXPECT_EQ(record.version, c.version);
        EXPECT_EQ(record.address, c.address);
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, UpdateRecordCases, ::testing::ValuesIn(s_records),
                         [](const ::testing::TestParamInfo<RecordCase>& a_info) { return a_info.param.name; });
} // namespace
