/*
 * Runs the whole self-test sequence once and compares its standard error output, recorded errors
 * and leave lines with the expected ones, in order.
 */
#include "Tests.h"
#include "ReportRecorder.h"

#include <gtest/gtest.h>

TEST(SelfTests, RunInOrderWithTheirOutputAndReports)
{
    ReportRecorder recorder;
    testing::internal::CaptureStderr();
    runTests();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Hello World!!!ResetHello World!!!Reset"
              "1,1,2,3,4,5,6,7,8,9,10,1\n"
              "Debug build\nDebug build\n");
    ASSERT_EQ(recorder.errors.size(), 3u);
    const char* const messages[] = {"", "Unimplemented", "format 1234"};
    // Error and log entries pair up by index, and test names count from 1, so i = 0 looks for
    // resTest1().
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recorder.errors[i].code, R_Failure);
        EXPECT_EQ(recorder.errors[i].message, messages[i]);
        EXPECT_NE(recorder.errors[i].location.find("yqResult resTest" + std::to_string(i + 1) + "()"), std::string::npos);
        EXPECT_EQ(recorder.logs[i].message, "error:   Leave: R_Failure (14)");
    }
    EXPECT_EQ(resTest4(), R_Success);
    EXPECT_EQ(resTest5(), R_Success);
}
