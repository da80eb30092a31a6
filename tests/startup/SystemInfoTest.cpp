#include <gtest/gtest.h>

#include "SystemInfomation.h"

namespace {
struct MemoryCase {
    uint64_t bytes;
    const char* text;
};

const uint64_t s_gib = 1024ull * 1024 * 1024;

// The divisor is 1000 while the threshold is 1024, and TB is the last unit.
const MemoryCase s_memoryCases[] = {
    {0, "0 bytes"},
    {1024, "1024 bytes"},
    {1025, "1 KB"},
    {1048576, "1 MB"},
    {1024000, "1024 KB"},
    {8 * s_gib, "8 GB"},
    {16 * s_gib, "17 GB"},
    {32 * s_gib, "34 GB"},
    {1ull << 50, "1125 TB"},
};

TEST(SystemInfo, MemorySizeTexts)
{
    for (const MemoryCase& c : s_memoryCases)
        EXPECT_EQ(memorySizeText(c.bytes), c.text) << c.bytes;
}

TEST(SystemInfo, ScreenText)
{
    EXPECT_EQ(screenText(2560, 1440, 32, 59), "2560x1440 32bit @59Hz");
    EXPECT_EQ(screenText(0, 0, 0, 0), "0x0 0bit @0Hz");
}

TEST(SystemInfo, FillsEveryTextFromTheRunningSystem)
{
    SystemInfo info;
    getSystemInfo(info);
    EXPECT_EQ(info.platformVersion.rfind("Linux ", 0), 0u) << info.platformVersion;
    EXPECT_FALSE(info.cpuName.empty());
    EXPECT_NE(info.cpuName, "unknown");
    EXPECT_GT(info.memorySize, 0u);
    EXPECT_EQ(info.ramSize, memorySizeText(info.memorySize));
    EXPECT_EQ(info.screenResolution.find(std::to_string(info.screenWidth) + "x"), 0u) << info.screenResolution;
}
} // namespace
