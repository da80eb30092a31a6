/*
 * Checks the reporting macros and functions against a recording logger and against the default
 * services, whose output is caught from standard error. A report is built from a location, a
 * signature and a formatted text, then handed to the service that g_currentModule points to at
 * that moment; a null service drops it. That record is shared by the whole process, so a test that
 * swaps a pointer must put it back before the next test runs.
 */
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

// Copies both texts into strings, so the rows stay valid even if the caller's buffers are gone
// after the call.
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
    // Restores the default logger whatever the test left behind, including the null pointer set by
    // NullLoggerDropsMessages.
    void TearDown() override { g_currentModule.messageLogger = yqDefaultMessageLogger(); }
};

// YQ_FAIL logs and also leaves the function with the given code, so no return statement follows
// it.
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
    // The logger gets the leave line alone; the text passed to YQ_FAIL doesn't appear as a row of
    // its own.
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

namespace {
// Runs a report against the default services and gives what reached standard error.
template <typename F>
std::string defaultOutput(F a_report)
{
    testing::internal::CaptureStderr();
    a_report();
    return testing::internal::GetCapturedStderr();
}
} // namespace

TEST(DefaultServices, PlaceholderReportsUnimplementedThenLeave)
{
    // The address serves only as a recognisable non-null marker and is never dereferenced; finding
    // it unchanged afterwards proves that the call didn't write its out parameter.
    ResourceDevice* device = reinterpret_cast<ResourceDevice*>(&g_currentModule);
    yqResult result = R_Success;
    const std::string output = defaultOutput([&] {
        result = g_currentModule.deviceFactory->CreateResourceDevice("name", 7, &device);
    });
    EXPECT_EQ(result, R_Failure);
    EXPECT_EQ(device, reinterpret_cast<ResourceDevice*>(&g_currentModule)); // left untouched
    // Compared letter for letter, so a change to the parameters of CreateResourceDevice must be
    // repeated here.
    const std::string signature =
        "virtual yqResult ResourceDeviceFactory::CreateResourceDevice(const char*, uint32_t, ResourceDevice**)";
    const size_t first = output.find(signature + "Caught an error! Unimplemented\n");
    const size_t second = output.find(signature + "error:   Leave: R_Failure (14)\n");
    ASSERT_NE(first, std::string::npos) << output;
    ASSERT_NE(second, std::string::npos) << output;
    EXPECT_LT(first, second);
    // Each line starts with the file-and-line prefix of the placeholder.
    std::string source = __FILE__;
    // Swaps the tail of this file's path for that of the source under test:
    // "/root/tests/framework/reporting_test.cpp" becomes "/root/Framework/Utilities.cpp(". If
    // __FILE__ lacked that tail, rfind would give npos and replace would throw.
    source.replace(source.rfind("tests/framework/reporting_test.cpp"), std::string::npos, "Framework/Utilities.cpp(");
    EXPECT_EQ(output.find(source), 0u) << output;
    // The search starts past the first line's prefix, so it finds the second one, which must sit
    // right after the first line break.
    EXPECT_EQ(output.find(source, first + 1), output.find('\n') + 1) << output;
}

TEST(DefaultServices, LayoutOfReportsAndLogLines)
{
    // Location, signature and text are joined without separators and closed by a line break. The
    // lambdas capture nothing, which lets them convert to plain function pointers.
    struct Case {
        const char* name;
        void (*report)();
        const char* expected;
    } cases[] = {
        {"EmptyMessage", [] { yqHandleError(R_Failure, "f.cpp(1): ", "void f()", "%s", ""); },
         "f.cpp(1): void f()Caught an error! \n"},
        {"Formatted", [] { yqHandleError(R_Failure, "f.cpp(2): ", "void f()", "format %i", 1234); },
         "f.cpp(2): void f()Caught an error! format 1234\n"},
        {"DebugLevel", [] { yqLogMessage(LL_Debug, "f.cpp(3): ", "void f()", "debug:   %s", "step"); },
         "f.cpp(3): void f()debug:   step\n"},
        {"ErrorLevel", [] { yqLogMessage(LL_Error, "f.cpp(4): ", "void f()", "error:   %s", "step"); },
         "f.cpp(4): void f()error:   step\n"},
        {"ConversionsInOutsideTextStayLiteral",
         [] { yqLogMessage(LL_Debug, "f.cpp(5): ", "void f()", "debug:   %s", "100%s %n"); },
         "f.cpp(5): void f()debug:   100%s %n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(defaultOutput(c.report), c.expected);
    }
}

TEST(DefaultServices, NullServicesDropReports)
{
    ErrorHandler* handler = g_currentModule.errorHandler;
    Logger* logger = g_currentModule.messageLogger;
    g_currentModule.errorHandler = nullptr;
    g_currentModule.messageLogger = nullptr;
    const std::string output = defaultOutput([] {
        yqHandleError(R_Failure, "f.cpp(1): ", "void f()", "%s", "lost");
        yqLogMessage(LL_Error, "f.cpp(1): ", "void f()", "%s", "lost");
    });
    // There is no fixture to restore the services, so both pointers go back before the result is
    // checked.
    g_currentModule.errorHandler = handler;
    g_currentModule.messageLogger = logger;
    EXPECT_EQ(output, "");
}

TEST(DefaultServices, ModuleRecordAndMemoryHooks)
{
    EXPECT_EQ(g_currentModule.id, 0);
    EXPECT_STREQ(g_currentModule.name, "Main Module");
    void* block = yqAllocateMemory(16);
    ASSERT_NE(block, nullptr);
    // Reallocation may move the block, so the old pointer must not be used after this call.
    block = yqReallocateMemory(block, 4096);
    ASSERT_NE(block, nullptr);
    yqFreeMemory(block);
    // The string is printed without formatting and without an added line break.
    EXPECT_EQ(defaultOutput([] { yqConsolePrintString("as is %d"); }), "as is %d");
}
