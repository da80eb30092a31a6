#include "Utilities.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
struct Row {
    yqLogLevel level;
    std::string location;
    std::string message;
};

class RecordingLogger : public Logger {
public:
    std::vector<Row> rows;
    void logMessage(yqLogLevel a_level, const char* a_location, const char* a_message) override
    {
        rows.push_back({a_level, a_location, a_message});
    }
};

class ReportingTest : public ::testing::Test {
protected:
    RecordingLogger logger;
    void SetUp() override { g_currentModule.messageLogger = &logger; }
    void TearDown() override { g_currentModule.messageLogger = yqDefaultMessageLogger(); }
};

yqResult failingOperation() { YQ_FAIL(R_IndexOutOfRange, "%s", "a_pos < m_size"); }
} // namespace

TEST_F(ReportingTest, LocationIsFileLineThenSignature)
{
    YQ_LOG_DEBUG("debug:   %s", "step");
    ASSERT_EQ(logger.rows.size(), 1u);
    EXPECT_EQ(logger.rows[0].level, LL_Debug);
    EXPECT_EQ(logger.rows[0].message, "debug:   step");
    const std::string& loc = logger.rows[0].location;
    EXPECT_NE(loc.find("reporting_test.cpp("), std::string::npos);
    EXPECT_NE(loc.find("): virtual void ReportingTest_LocationIsFileLineThenSignature_Test::TestBody()"), std::string::npos);
}

TEST_F(ReportingTest, FailureExitLogsLeaveLineAndReturnsCode)
{
    EXPECT_EQ(failingOperation(), R_IndexOutOfRange);
    ASSERT_EQ(logger.rows.size(), 1u);
    EXPECT_EQ(logger.rows[0].level, LL_Error);
    EXPECT_EQ(logger.rows[0].message, "error:   Leave: R_IndexOutOfRange (5)");
}

TEST_F(ReportingTest, NullLoggerDropsMessages)
{
    g_currentModule.messageLogger = nullptr;
    YQ_LOG_DEBUG("debug:   dropped");
    EXPECT_TRUE(logger.rows.empty());
}
