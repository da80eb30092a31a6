#pragma once

// Helpers shared by the fuzz targets: the readers under test take file
// paths, so each input is written to a scratch file of this process first.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>

namespace fuzz {

// The scratch file of this process with that extension, removed at exit.
inline std::string scratchPath(const std::string& a_extension)
{
    static std::set<std::string> s_paths;
    static const bool s_removeAtExit = (std::atexit([] {
                                            for (const std::string& path : s_paths)
                                                std::remove(path.c_str());
                                        }),
                                        true);
    (void)s_removeAtExit;
    const char* folder = std::getenv("TMPDIR");
    const std::string path = std::string(folder && *folder ? folder : "/tmp") + "/tarnivelle-fuzz-" +
                             std::to_string(getpid()) + a_extension;
    s_paths.insert(path);
    return path;
}

// The input as the content of the scratch file; its path.
inline std::string writeInput(const uint8_t* a_data, size_t a_size, const std::string& a_extension)
{
    const std::string path = scratchPath(a_extension);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (a_size > 0 && std::fwrite(a_data, 1, a_size, file) != a_size)
        std::abort();
    std::fclose(file);
    return path;
}

// The readers' trace lines would drown the fuzzer's own output.
inline void silenceStandardOutput()
{
    static const bool s_silenced = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)s_silenced;
}

} // namespace fuzz
