/*
 * Supplies the framework's default services and routes every report and allocation through the
 * pointers in g_currentModule. A report is formatted into a Report, its location and message, then
 * passed to the installed handler or logger; the defaults print to stderr. The handler and logger
 * pointers are tested and a null one drops the report, while the heap manager is used untested, so
 * it must be set before memory is asked for.
 */
#include "Utilities.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

ErrorHandler::~ErrorHandler() = default;

// The result code is not printed here; the leave line that YQ_FAIL logs next carries it.
void ErrorHandler::handleError(yqResult, const char* a_location, const char* a_message)
{
    yqConsolePrintString(a_location);
    yqConsolePrintString("Caught an error! ");
    yqConsolePrintString(a_message);
    yqConsolePrintString("\n");
}

Logger::Logger() = default;
Logger::~Logger() = default;

void Logger::logMessage(yqLogLevel, const char* a_location, const char* a_message)
{
    yqConsolePrintString(a_location);
    yqConsolePrintString(a_message);
    yqConsolePrintString("\n");
}

HeapManager::~HeapManager() = default;
// The std:: is needed: a plain malloc in here would name this member and call itself without end.
void* HeapManager::malloc(size_t a_size) { return std::malloc(a_size); }
void* HeapManager::realloc(void* a_ptr, size_t a_size) { return std::realloc(a_ptr, a_size); }
void HeapManager::free(void* a_ptr) { std::free(a_ptr); }

ResourceDeviceFactory::~ResourceDeviceFactory() = default;

yqResult ResourceDeviceFactory::CreateResourceDevice(const char*, uint32_t, ResourceDevice**)
{
    yqDebugBreak();
    YQ_FAIL(R_Failure, "Unimplemented");
}

namespace {
ErrorHandler s_defaultErrorHandler;
Logger s_defaultMessageLogger;
HeapManager s_defaultHeapManager;
ResourceDeviceFactory s_defaultDeviceFactory;

// printf into a new string; false when formatting fails.
bool formatMessage(std::string& a_out, const char* a_format, va_list a_args)
{
    // vsnprintf uses up the list it reads, so the measuring pass works on a copy and a_args stays
    // whole for the second pass.
    va_list copy;
    va_copy(copy, a_args);
    const int length = std::vsnprintf(nullptr, 0, a_format, copy);
    va_end(copy);
    if (length < 0)
        return false;
    // One more byte for the terminator, cut off again below: "x=%i" with 12 gives length 4, a
    // buffer of 5 and a string of 4.
    a_out.resize(size_t(length) + 1);
    std::vsnprintf(&a_out[0], a_out.size(), a_format, a_args);
    a_out.resize(size_t(length));
    return true;
}
} // namespace

yqModule g_currentModule = {
    0, "Main Module", &s_defaultErrorHandler, &s_defaultMessageLogger, &s_defaultHeapManager, &s_defaultDeviceFactory,
};

Logger* yqDefaultMessageLogger() { return &s_defaultMessageLogger; }

namespace {
// The message and the location of one report.
struct Report {
    std::string location;
    std::string message;
    bool make(const char* a_fileLine, const char* a_function, const char* a_format, va_list a_args)
    {
        if (!formatMessage(message, a_format, a_args))
            return false;
        location = std::string(a_fileLine) + a_function;
        return true;
    }
};
} // namespace

void yqHandleError(yqResult a_code, const char* a_fileLine, const char* a_function, const char* a_format, ...)
{
    Report report;
    va_list args;
    va_start(args, a_format);
    const bool ok = report.make(a_fileLine, a_function, a_format, args);
    va_end(args);
    // The strings belong to report and end with this call, so a handler that keeps them must copy
    // them.
    if (ok && g_currentModule.errorHandler)
        g_currentModule.errorHandler->handleError(a_code, report.location.c_str(), report.message.c_str());
}

void yqLogMessage(yqLogLevel a_level, const char* a_fileLine, const char* a_function, const char* a_format, ...)
{
    Report report;
    va_list args;
    va_start(args, a_format);
    const bool ok = report.make(a_fileLine, a_function, a_format, args);
    va_end(args);
    if (ok && g_currentModule.messageLogger)
        g_currentModule.messageLogger->logMessage(a_level, report.location.c_str(), report.message.c_str());
}

const char* yqLeaveFormat(yqResult a_code)
{
    switch (a_code) {
    case R_Uninitialized: return "error:   Leave: R_Uninitialized (%i)";
    case R_IndexOutOfRange: return "error:   Leave: R_IndexOutOfRange (%i)";
    // Other codes share this text but keep their number: 7 logs as R_Failure (7).
    default: return "error:   Leave: R_Failure (%i)";
    }
}

void* yqAllocateMemory(size_t a_size) { return g_currentModule.heapManager->malloc(a_size); }
void* yqReallocateMemory(void* a_ptr, size_t a_size) { return g_currentModule.heapManager->realloc(a_ptr, a_size); }
void yqFreeMemory(void* a_ptr) { g_currentModule.heapManager->free(a_ptr); }
void yqConsolePrintString(const char* a_text) { std::fputs(a_text, stderr); }
void yqDebugBreak() {}
