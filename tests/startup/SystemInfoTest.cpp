/*
 * Checks the texts that describe the machine, first with fixed tables and then on the running
 * system. The helpers take plain values, so unusual memory sizes, screens and release files can be
 * tried without such a machine. The last test can only check rules that hold whatever the hardware
 * is.
 */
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

// Traced by the table: 1024000 divided once is 1024, which is not above the threshold, so it stays
// in KB. 16 GiB is 17179869184, and three divisions leave 17. Remainders are dropped, as 1025
// gives 1 KB.
TEST(SystemInfo, MemorySizeTexts)
{
    for (const MemoryCase& c : s_memoryCases)
        EXPECT_EQ(memorySizeText(c.bytes), c.text) << c.bytes;
}

struct ScreenCase {
    uint32_t width;
    uint32_t height;
    int depth;
    double refreshRate;
    const char* text;
};

// The refresh rate is cut toward zero; no screen gives zeros.
const ScreenCase s_screenCases[] = {
    {2560, 1440, 32, 59.95, "2560x1440 32bit @59Hz"},
    {1920, 1080, 24, 60.0, "1920x1080 24bit @60Hz"},
    {800, 600, 16, 0.5, "800x600 16bit @0Hz"},
    {0, 0, 0, 0.0, "0x0 0bit @0Hz"},
};

// The cast cuts the rate before the call, so 59.95 reaches screenText as 59.
TEST(SystemInfo, ScreenTexts)
{
    for (const ScreenCase& c : s_screenCases)
        EXPECT_EQ(screenText(c.width, c.height, c.depth, int(c.refreshRate)), c.text) << c.text;
}

struct OsReleaseCase {
    const char* osRelease;
    const char* platformName;
};

// The name comes from NAME, in either kind of quotes, and not from PRETTY_NAME or ID. A missing or
// empty VERSION_CODENAME gives "Unknown", even when VERSION_ID is there.
const OsReleaseCase s_osReleaseCases[] = {
    {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_CODENAME=bookworm\n",
     "Debian GNU/Linux bookworm"},
    {"NAME='Fedora Linux'\nVERSION_ID=39\n", "Fedora Linux Unknown"},
    {"ID=alpine\nVERSION_CODENAME=\n", "Linux Unknown"},
    {"", "Linux Unknown"},
};

TEST(SystemInfo, PlatformNameIsTheDistributionAndItsReleaseName)
{
    for (const OsReleaseCase& c : s_osReleaseCases)
        EXPECT_EQ(platformNameFromOsRelease(c.osRelease), c.platformName) << c.osRelease;
}

TEST(SystemInfo, FillsEveryTextFromTheRunningSystem)
{
    SystemInfo info;
    getSystemInfo(info);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(info.platformVersion.rfind("Linux ", 0), 0u) << info.platformVersion;
    EXPECT_NE(info.platformName, "unknown");
    EXPECT_FALSE(info.cpuName.empty());
    EXPECT_NE(info.cpuName, "unknown");
    EXPECT_GT(info.memorySize, 0u);
    EXPECT_EQ(info.ramSize, memorySizeText(info.memorySize));
    // Also holds without a screen, where the width 0 has to match a text that begins with "0x".
    EXPECT_EQ(info.screenResolution.find(std::to_string(info.screenWidth) + "x"), 0u) << info.screenResolution;
}
} // namespace
