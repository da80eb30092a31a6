#pragma once

#include "Utilities.h"

#include <string>
#include <vector>

// Installs itself as the framework's error handler and logger for its
// lifetime and records what reaches them.
class ReportRecorder : public ErrorHandler, public Logger {
public:
    struct Report {
        int code; // the result code for errors, the level for log messages
        std::string location;
        std::string message;
    };
    std::vector<Report> errors;
    std::vector<Report> logs;

    ReportRecorder()
        : m_savedHandler(g_currentModule.errorHandler), m_savedLogger(g_currentModule.messageLogger)
    {
        g_currentModule.errorHandler = this;
        g_currentModule.messageLogger = this;
    }
    ~ReportRecorder() override
    {
        g_currentModule.errorHandler = m_savedHandler;
        g_currentModule.messageLogger = m_savedLogger;
    }
    void handleError(yqResult a_code, const char* a_location, const char* a_message) override
    {
        errors.push_back({a_code, a_location, a_message});
    }
    void logMessage(yqLogLevel a_level, const char* a_location, const char* a_message) override
    {
        logs.push_back({a_level, a_location, a_message});
    }
    // The leave lines logged, in order.
    std::vector<std::string> leaves() const
    {
        std::vector<std::string> texts;
        for (const Report& r : logs)
            texts.push_back(r.message);
        return texts;
    }

private:
    ErrorHandler* m_savedHandler;
    Logger* m_savedLogger;
};
