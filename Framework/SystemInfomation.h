#pragma once

#include <cstdint>
#include <string>

// A short description of the machine, shown in the bug report.
struct SystemInfo {
    std::string cpuName;
    std::string platformName;
    std::string platformVersion;
    std::string ramSize;
    std::string screenResolution;
    uint64_t memorySize = 0;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
};

void getSystemInfo(SystemInfo& a_info);

// "1024 bytes", "1 KB", ... : divides by 1000 while above 1024, at most to TB.
std::string memorySizeText(uint64_t a_bytes);

// The distribution's name and its release name from an os-release text,
// "Debian GNU/Linux bookworm"; a missing part reads "Linux" or "Unknown".
std::string platformNameFromOsRelease(const std::string& a_osRelease);

// "2560x1440 32bit @59Hz".
std::string screenText(uint32_t a_width, uint32_t a_height, int a_depth, int a_refreshRate);
