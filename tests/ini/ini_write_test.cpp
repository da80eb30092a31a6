/*
 * Writes IniFile values with IniFileWriter into a temporary folder, then checks either the exact
 * bytes on disk or what IniFileReader makes of them. Successful writes pin down the layout and the
 * round trip, including values that come back changed or not at all. Failing writes must return
 * false, print one exact message to standard output and, where a file already existed, leave its
 * bytes alone.
 */
#include "FileSizeLimit.h"
#include "IniFileReader.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

namespace {

// An unopenable file gives "" just as an empty one does, so callers check the writer's result
// first.
std::string readAll(const std::string& a_path)
{
    std::ifstream in(a_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// GoogleTest builds a new fixture for every test, so each gets an empty folder of its own, removed
// with the fixture.
class IniWrite : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    std::string path(const char* a_name) const { return m_dir.filePath(a_name).toStdString(); }
};


} // namespace

TEST_F(IniWrite, LayoutHasEmptyLineBeforeEachHeader)
{
    // The file name given here must not show up in the output, and an empty value still gets its
    // "Palette=" line.
    IniFile file{"ignored", {{"Style", {{"Name", "Plain"}, {"Palette", ""}}}, {"Normal", {{"size", "12"}}}}};
    ASSERT_TRUE(IniFileWriter(path("a.style"), file));
    EXPECT_EQ(readAll(path("a.style")), "\n[Style]\nName=Plain\nPalette=\n\n[Normal]\nsize=12\n");
}

TEST_F(IniWrite, NoSectionsGivesEmptyFile)
{
    ASSERT_TRUE(IniFileWriter(path("e.style"), IniFile()));
    EXPECT_EQ(readAll(path("e.style")), "");
}

TEST_F(IniWrite, RoundTripKeepsOrderRepeatsAndBytes)
{
    // The repeated key, the repeated section "S" and the "s" differing only in case would expose
    // any merging or sorting.
    IniFile file{"", {{"S", {{"k", "1"}, {"k", "2"}, {"utf8", "\xc3\xa4\xe2\x82\xac"}}}, {"s", {}}, {"S", {{"x", "-1.5"}}}}};
    const std::string target = path("r.style");
    ASSERT_TRUE(IniFileWriter(target, file));
    const IniFile back = IniFileReader(target);
    EXPECT_EQ(back.fileName, target);
    ASSERT_EQ(back.sections.size(), 3u);
    for (size_t i = 0; i < file.sections.size(); ++i) {
        EXPECT_EQ(back.sections[i].name, file.sections[i].name);
        ASSERT_EQ(back.sections[i].values.size(), file.sections[i].values.size());
        for (size_t j = 0; j < file.sections[i].values.size(); ++j) {
            EXPECT_EQ(back.sections[i].values[j].key, file.sections[i].values[j].key);
            EXPECT_EQ(back.sections[i].values[j].value, file.sections[i].values[j].value);
        }
    }
}

TEST_F(IniWrite, ValuesThatDoNotSurviveRoundTrip)
{
    // With valuesBack 0 the section returns empty and valueBack is not compared: "a=b" is written
    // as "k=a=b".
    struct Case {
        const char* value;
        size_t valuesBack;
        const char* valueBack;
    } cases[] = {
        {"  padded  ", 1, "padded"},
        {"a=b", 0, ""},      // a second "=" makes an error line
        {"one\ntwo", 1, "one"}, // "two" becomes an error line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(IniFileWriter(path("v.style"), IniFile{"", {{"S", {{"k", c.value}}}}}));
        testing::internal::CaptureStdout();
        const IniFile back = IniFileReader(path("v.style"));
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(back.sections.size(), 1u);
        ASSERT_EQ(back.sections[0].values.size(), c.valuesBack);
        if (c.valuesBack) {
            EXPECT_EQ(back.sections[0].values[0].value, c.valueBack);
        }
    }
}

TEST_F(IniWrite, UnopenablePathReportsAndFails)
{
    const std::string target = path("missing/dir/x.style");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(IniFileWriter(target, IniFile{"", {{"S", {}}}}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error, unable to open " + target +
                                                          " for writing (making a file in the folder: " +
                                                          std::strerror(ENOENT) + ")\n");
}

TEST_F(IniWrite, FailedWriteLeavesOldFile)
{
    const std::string target = path("old.style");
    const std::string oldText = "\n[Style]\nName=Old\n";
    // The unnamed stream closes at the end of this statement, so the old text is on disk before
    // the writer runs.
    std::ofstream(target, std::ios::binary) << oldText;

    IniSection big{"Big", {}};
    // Every line takes at least 46 bytes ("key0=", 40 letters, newline), so the text passes 92000
    // bytes, far beyond the limit of 4096.
    for (int i = 0; i < 2000; ++i)
        IniSectionAddValue(big, "key" + std::to_string(i), std::string(40, 'x'));
    bool written = true;
    testing::internal::CaptureStdout();
    {
        // The limit lives just for this block, ending before the output and files are examined.
        FileSizeLimit limit(4096);
        written = IniFileWriter(target, IniFile{"", {big}});
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(written);
    EXPECT_EQ(output, "Error, unable to write " + target + " (writing: " + std::strerror(EFBIG) + ")\n");
    EXPECT_EQ(readAll(target), oldText);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"old.style"}); // no temporary left behind
}
