/*
 * Declares the result codes, the replaceable services and the macros that report failures. The
 * macros add file, line and function signature and call yqHandleError or yqLogMessage, which go
 * through the objects g_currentModule points to. YQ_CHECK leads to YQ_FAIL, which reports the
 * failure, logs the code and returns it, so both belong in functions that return yqResult.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// Result codes of the framework.
typedef int32_t yqResult;
enum : yqResult {
    R_Success = 0,
    R_Uninitialized = 2,
    R_IndexOutOfRange = 5,
    R_Failure = 14,
};

typedef int32_t yqLogLevel;
enum : yqLogLevel {
    LL_Error = 0,
    LL_Debug = 3,
};

class ResourceDevice;

class ErrorHandler {
public:
    virtual ~ErrorHandler();
    virtual void handleError(yqResult a_code, const char* a_location, const char* a_message);
};

class Logger {
public:
    Logger();
    virtual ~Logger();
    virtual void logMessage(yqLogLevel a_level, const char* a_location, const char* a_message);
};

// The memory functions use whichever manager is installed at the time, so one put in while blocks
// are live must be able to free those of the one before.
class HeapManager {
public:
    virtual ~HeapManager();
    virtual void* malloc(size_t a_size);
    virtual void* realloc(void* a_ptr, size_t a_size);
    virtual void free(void* a_ptr);
};

class ResourceDeviceFactory {
public:
    virtual ~ResourceDeviceFactory();
    virtual yqResult CreateResourceDevice(const char* a_name, uint32_t a_value, ResourceDevice** a_device);
};

// The pointers do not own their objects: whoever installs one keeps it alive for as long as it is
// set.
struct yqModule {
    int id;
    const char* name;
    ErrorHandler* errorHandler;
    Logger* messageLogger;
    HeapManager* heapManager;
    ResourceDeviceFactory* deviceFactory;
};

extern yqModule g_currentModule;

// The default logger, for putting it back when another one is removed.
Logger* yqDefaultMessageLogger();

// The attribute counts from 1: argument 4 is the format and 5 the first value, so the compiler can
// check them against each other.
void yqHandleError(yqResult a_code, const char* a_fileLine, const char* a_function, const char* a_format, ...)
    __attribute__((format(printf, 4, 5)));
void yqLogMessage(yqLogLevel a_level, const char* a_fileLine, const char* a_function, const char* a_format, ...)
    __attribute__((format(printf, 4, 5)));

void* yqAllocateMemory(size_t a_size);
void* yqReallocateMemory(void* a_ptr, size_t a_size);
void yqFreeMemory(void* a_ptr);
void yqConsolePrintString(const char* a_text);
void yqDebugBreak();

#define YQ_STRINGIFY_(x) #x
#define YQ_STRINGIFY(x) YQ_STRINGIFY_(x)
// The file-and-line prefix of a report: "path(line): ".
#define YQ_FILE_LINE __FILE__ "(" YQ_STRINGIFY(__LINE__) "): "

// Reports with the caller's location and full signature.
#define YQ_LOG_DEBUG(...) yqLogMessage(LL_Debug, YQ_FILE_LINE, __PRETTY_FUNCTION__, __VA_ARGS__)
#define YQ_LOG_ERROR(...) yqLogMessage(LL_Error, YQ_FILE_LINE, __PRETTY_FUNCTION__, __VA_ARGS__)
#define YQ_HANDLE_ERROR(code, ...) yqHandleError(code, YQ_FILE_LINE, __PRETTY_FUNCTION__, __VA_ARGS__)

// YQ_FAIL uses the result as a format with the code as its one value, so each text must hold a
// single %i and no other conversion.
const char* yqLeaveFormat(yqResult a_code);

// The failure exit: report the failure, log the leave line, give the code.
#define YQ_FAIL(code, ...)                                                   \
    do {                                                                     \
        const yqResult yq_code_ = (code);                                    \
        YQ_HANDLE_ERROR(yq_code_, __VA_ARGS__);                              \
        yqLogMessage(LL_Error, YQ_FILE_LINE, __PRETTY_FUNCTION__, yqLeaveFormat(yq_code_), yq_code_); \
        return yq_code_;                                                     \
    } while (0)

// A check whose failure exits with the condition's text as the message.
#define YQ_CHECK(cond, code)                                                 \
    do {                                                                     \
        if (!(cond))                                                         \
            YQ_FAIL(code, "%s", #cond);                                      \
    } while (0)
