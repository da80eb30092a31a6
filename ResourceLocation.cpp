/*
 * Locates the resource folder from an environment variable or, failing that, from the path of the
 * running executable.
 */
#include "ResourceLocation.h"

#include <cstdlib>
#include <unistd.h>

namespace {

std::string executableFolder()
{
    char path[4096];
    // readlink adds no terminating zero, so the returned length marks the end.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    const std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

} // namespace

std::string bundleResourcesLocation()
{
    if (const char* overridden = std::getenv("TARNIVELLE_RESOURCES"); overridden && *overridden)
        return overridden;
    return executableFolder() + "/../Resources";
}
