// The library calls its own exports through the symbol table: a function of
// ours under one of its names would silently replace it.
#include "text_fixture.h"

#include <set>
#include <sstream>
#include <string>

using namespace textfixture;

namespace {

// Splits each nm line into address, type and name. Lines with fewer fields, such as an archive
// member's heading, fail the extraction and are dropped. U, w and v mark symbols that have no
// definition.
std::set<std::string> definedSymbols(const std::string& nmCommand)
{
    std::set<std::string> names;
    std::istringstream lines(runCommand(nmCommand));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name && type != "U" && type != "w" && type != "v")
            names.insert(name);
    }
    return names;
}

// Asks the loader's listing which file this process uses. The process id is written into the
// command, as /proc/self would name the child that runs it. The path lies between "=> " and " (";
// without such a line the result is empty.
std::string libharuPath()
{
    std::istringstream lines(runCommand("ldd /proc/" + std::to_string(getpid()) + "/exe"));
    std::string line;
    while (std::getline(lines, line)) {
        size_t at = line.find("=> ");
        if (line.find("libhpdf") != std::string::npos && at != std::string::npos)
            return line.substr(at + 3, line.find(" (") - at - 3);
    }
    return std::string();
}

TEST(Symbols, NoFunctionOfOursCarriesALibraryName)
{
    const std::string library = libharuPath();
    ASSERT_FALSE(library.empty());
    const std::set<std::string> exported = definedSymbols("nm -D --defined-only " + library);
    // Guards against an empty list: if nm had failed, the loop below would find no clash and pass.
    ASSERT_GT(exported.count("HPDF_Page_ShowText"), 0u);
    const std::set<std::string> ours = definedSymbols(
        "nm --defined-only --extern-only " TEST_BIN_DIR "/../libtarnivelle_core.a 2>/dev/null");
    int engine = 0;
    for (const std::string& name : ours) {
        EXPECT_EQ(exported.count(name), 0u) << name;
        EXPECT_NE(name.rfind("HPDF_", 0), 0u) << name;
        // Counts the engine's own names so that the floor of 80 below proves the archive was read.
        engine += name.rfind("HPDFX_", 0) == 0;
    }
    EXPECT_GT(engine, 80);
    EXPECT_GT(ours.count("HPDFX_Page_ShowText"), 0u);
}

} // namespace
