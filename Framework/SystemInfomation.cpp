#include "SystemInfomation.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <sys/utsname.h>
#include <unistd.h>

namespace {
const char* const s_memoryUnits[] = {" bytes", " KB", " MB", " GB", " TB"};
const int s_maxDivisions = 4;

uint64_t physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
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
    while (a_bytes > 1024 && divisions < s_maxDivisions) {
        a_bytes /= 1000;
        ++divisions;
    }
    return std::to_string(a_bytes) + s_memoryUnits[divisions];
}

std::string screenText(uint32_t a_width, uint32_t a_height, int a_depth, int a_refreshRate)
{
    return std::to_string(a_width) + "x" + std::to_string(a_height) + " " + std::to_string(a_depth) + "bit @" +
           std::to_string(a_refreshRate) + "Hz";
}

// Linux stands in for the kernel, memory and release name queries of the
// original platform: uname, sysconf and the distribution's own name.
void getSystemInfo(SystemInfo& a_info)
{
    a_info.cpuName = "unknown";
    a_info.platformName = "unknown";
    a_info.platformVersion = "unknown";
    readKernelIdentification(a_info);
    a_info.memorySize = physicalMemory();
    const QString product = QSysInfo::prettyProductName();
    if (!product.isEmpty())
        a_info.platformName = product.toStdString();
    a_info.ramSize = memorySizeText(a_info.memorySize);
    readScreen(a_info);
}
