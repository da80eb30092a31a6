/*
 * Collects a description of the machine into a SystemInfo from the kernel, sysconf, the os-release
 * file and the first screen. getSystemInfo sets placeholder names and then runs the queries, so a
 * failed uname leaves "unknown" in place. The text builders take plain values and make no system
 * calls, which lets them be used apart from the queries.
 */
#include "SystemInfomation.h"

#include <QGuiApplication>
#include <QScreen>
#include <fstream>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace {
const char* const s_memoryUnits[] = {" bytes", " KB", " MB", " GB", " TB"};
// Also the last index of s_memoryUnits, so the two must change together.
const int s_maxDivisions = 4;
const char* const s_osReleaseFiles[] = {"/etc/os-release", "/usr/lib/os-release"};

// The value of KEY=value in an os-release text, without its quotes.
std::string osReleaseValue(const std::string& a_text, const std::string& a_key)
{
    std::istringstream lines(a_text);
    std::string line;
    while (std::getline(lines, line)) {
        // The key must start the line and be followed by "=", so NAME does not match PRETTY_NAME
        // or VERSION_CODENAME.
        if (line.compare(0, a_key.size() + 1, a_key + "=") != 0)
            continue;
        std::string value = line.substr(a_key.size() + 1);
        // Only a matching pair is removed; the size test keeps a lone quote from counting as both
        // ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::string();
}

std::string readOsRelease()
{
    // The first file that opens is used. If neither does, the empty text leads to "Linux Unknown".
    for (const char* path : s_osReleaseFiles) {
        std::ifstream file(path);
        if (file) {
            std::ostringstream text;
            text << file.rdbuf();
            return text.str();
        }
    }
    return std::string();
}

uint64_t physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf reports failure as -1, which must be caught before the casts make it a huge unsigned
    // number.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return uint64_t(pages) * uint64_t(pageSize);
}

void readKernelIdentification(SystemInfo& a_info)
{
    struct utsname name;
    if (uname(&name) != 0)
        return;
    a_info.cpuName = name.machine;
    a_info.platformVersion = std::string(name.sysname) + " " + name.release;
}

void readScreen(SystemInfo& a_info)
{
    int depth = 0;
    int refreshRate = 0;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!screens.isEmpty()) {
        const QScreen* screen = screens.first();
        // The cast drops the fraction, so 59.95 Hz is shown as 59. Without a screen, depth and
        // rate stay 0.
        refreshRate = int(screen->refreshRate());
        depth = screen->depth();
        a_info.screenWidth = uint32_t(screen->geometry().width());
        a_info.screenHeight = uint32_t(screen->geometry().height());
    }
    a_info.screenResolution = screenText(a_info.screenWidth, a_info.screenHeight, depth, refreshRate);
}
} // namespace

std::string memorySizeText(uint64_t a_bytes)
{
    int divisions = 0;
    // 8589934592 bytes shrink to 8589934, 8589 and then 8 in three divisions, giving "8 GB".
    // Exactly 1024 is not divided, and fractions are lost at each step.
    while (a_bytes > 1024 && divisions < s_maxDivisions) {
        a_bytes /= 1000;
        ++divisions;
    }
    return std::to_string(a_bytes) + s_memoryUnits[divisions];
}

std::string platformNameFromOsRelease(const std::string& a_osRelease)
{
    std::string name = osReleaseValue(a_osRelease, "NAME");
    std::string release = osReleaseValue(a_osRelease, "VERSION_CODENAME");
    return (name.empty() ? "Linux" : name) + " " + (release.empty() ? "Unknown" : release);
}

std::string screenText(uint32_t a_width, uint32_t a_height, int a_depth, int a_refreshRate)
{
    return std::to_string(a_width) + "x" + std::to_string(a_height) + " " + std::to_string(a_depth) + "bit @" +
           std::to_string(a_refreshRate) + "Hz";
}

// Linux stands in for the kernel, memory and release name queries of the
// original platform: uname, sysconf and the distribution's os-release.
void getSystemInfo(SystemInfo& a_info)
{
    a_info.cpuName = "unknown";
    a_info.platformName = "unknown";
    a_info.platformVersion = "unknown";
    readKernelIdentification(a_info);
    // Must be set before ramSize, which is built from it.
    a_info.memorySize = physicalMemory();
    a_info.platformName = platformNameFromOsRelease(readOsRelease());
    a_info.ramSize = memorySizeText(a_info.memorySize);
    readScreen(a_info);
}
