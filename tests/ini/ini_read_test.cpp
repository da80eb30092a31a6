/*
 * Checks the INI reader, the conversions between sections and maps, and fopen_s. The table-driven
 * part writes each case's bytes to a temporary file, reads them back while standard output is
 * caught, and compares the flattened sections and the error text. A bad line is reported and
 * skipped while reading goes on, so a case can expect both data and an error.
 */
#include "IniFileReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A file read back as "[name]key=value;key=value|[name]..." for compact tables.
std::string flatten(const IniFile& a_file)
{
    std::string text;
    for (const IniSection& section : a_file.sections) {
        // Each section adds at least its brackets, so the text is empty only before the first one.
        if (!text.empty())
            text += "|";
        text += "[" + section.name + "]";
        for (size_t i = 0; i < section.values.size(); ++i)
            text += (i ? ";" : "") + section.values[i].key + "=" + section.values[i].value;
    }
    return text;
}

struct ReadCase {
    const char* name;
    std::string content;
    std::string expected;
    std::string output; // what standard output must contain; empty: nothing at all
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in place of the raw
// bytes.
void PrintTo(const ReadCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

// Must stand before the table, which reads it during initialisation in order of definition. After
// "k=", 1021 of the 1500 letters fit into the first piece of 1023 bytes, and 479 are left for the
// second.
const std::string k_longValue(1500, 'v');

// Reported lines keep their own line break, hence the "\n-\n" endings. The case with a zero byte
// passes its length, 13, because a string built from the bare literal would stop at the zero.
const ReadCase k_readCases[] = {
    {"Plain", "[S]\na=1\nb = two words \n", "[S]a=1;b=two words", ""},
    {"EmptyValueWithNewline", "[S]\na=\n", "[S]a=", ""},
    {"EmptyValueAtEndOfFileIsError", "[S]\na=", "[S]", "F:2  error parsing line, no '=' in line. -a=-\n"},
    {"SecondEqualsAtEndOfFile", "[S]\na=b=", "[S]a=b", ""},
    {"SecondEqualsIsError", "[S]\na=b=c\n", "[S]", "F:2  error parsing line, no '=' in line. -a=b=c\n-\n"},
    {"NoEqualsIsError", "[S]\njust text\n", "[S]", "F:2  error parsing line, no '=' in line. -just text\n-\n"},
    {"LeadingEqualsGivesEmptyKey", "[S]\n=v\n", "[S]=v", ""},
    {"DataBeforeSection", "a=1\n\n[S]\nb=2\n", "[S]b=2", "F:1  section data before section started\n"},
    {"BlankBeforeBracketIsNoHeader", "[S]\n [T]\n", "[S]", "F:2  error parsing line, no '=' in line. - [T]\n-\n"},
    {"HeaderWithoutCloseKeepsLineEnd", "[S\r\na=1\r\n", "[S\r\n]a=1", ""},
    {"TextAfterHeaderIgnored", "[S] trailing=x\nk=v\n", "[S]k=v", ""},
    {"HeaderNotTrimmed", "[ S ]\n", "[ S ]", ""},
    {"CommentsAreOrdinaryLines", "[S]\n;c=1\n#d\n", "[S];c=1", "F:3  error parsing line, no '=' in line. -#d\n-\n"},
    {"CrLfTrimmed", "[S]\r\nkey\t=\tvalue\r\n\r\n", "[S]key=value", ""},
    {"BlankLinesSkipped", "\n  \t\r\n[S]\n\n\nk=v\n", "[S]k=v", ""},
    {"RepeatedNamesAndKeysKept", "[S]\nk=1\nk=2\n[S]\nk=3\n", "[S]k=1;k=2|[S]k=3", ""},
    {"CaseSensitive", "[s]\nK=1\n[S]\nk=2\n", "[s]K=1|[S]k=2", ""},
    {"BytesAfterZeroIgnored", std::string("[S]\nk=v\0junk\n", 13), "[S]k=v", ""},
    // 1023 bytes per piece: the key's line ends inside the value and the
    // rest of it arrives as a second, equals-free piece on line 3.
    {"LongLineSplitIntoPieces", "[S]\nk=" + k_longValue + "\nn=1\n", "[S]k=" + std::string(1021, 'v') + ";n=1",
     "F:3  error parsing line, no '=' in line. -" + std::string(479, 'v') + "\n-\n"},
};

class IniRead : public ::testing::TestWithParam<ReadCase> {
protected:
    QTemporaryDir m_dir;
};

} // namespace

TEST_P(IniRead, ReadsAsExpected)
{
    const ReadCase& c = GetParam();
    const std::string path = m_dir.filePath("F").toStdString();
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the reader opens it. Binary mode leaves the line ends as given.
    std::ofstream(path, std::ios::binary) << c.content;

    testing::internal::CaptureStdout();
    const IniFile file = IniFileReader(path);
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(file.fileName, path);
    EXPECT_EQ(flatten(file), c.expected);
    if (c.output.empty())
        EXPECT_EQ(output, "");
    else
        EXPECT_EQ(output, "Error: " + m_dir.path().toStdString() + "/" + c.output);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniRead, ::testing::ValuesIn(k_readCases),
                         [](const ::testing::TestParamInfo<ReadCase>& a_info) { return std::string(a_info.param.name); });

TEST(IniReadMissing, ReportsAndGivesNoSections)
{
    testing::internal::CaptureStdout();
    // A file that can't be opened still gives a result that carries its name, with no sections.
    const IniFile file = IniFileReader("/nonexistent/x.style");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error, unable to open /nonexistent/x.style for reading\n");
    EXPECT_EQ(file.fileName, "/nonexistent/x.style");
    EXPECT_TRUE(file.sections.empty());
}

TEST(IniMaps, LaterKeyAndLaterSectionWin)
{
    IniFile file;
    file.sections = {{"A", {{"k", "1"}, {"j", "x"}, {"k", "2"}}}, {"B", {{"b", "1"}}}, {"A", {{"z", "3"}}}};
    // Key k comes first as 1 and then as 2, and the map keeps 2.
    const IniSectionMap section = IniSectionAsMap(file.sections[0]);
    EXPECT_EQ(section, (IniSectionMap{{"j", "x"}, {"k", "2"}}));

    const IniFileMap map = IniFileAsMap(file);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(IniSectionAsMap(map.at("A")), (IniSectionMap{{"z", "3"}})); // replaced whole, not merged
}

TEST(IniMaps, FromMapOrdersByNameAndRenames)
{
    IniFileMap map;
    // The map key wins over the section's own name, so this one comes out as "b". Keys sort by
    // byte value, which puts "B" before "a".
    map["b"] = IniSection{"ignored", {{"k", "v"}}};
    map["B"] = IniSection{"B", {}};
    map["a"] = IniSection{"a", {}};

    testing::internal::CaptureStdout();
    const IniFile file = IniFileFromMap(map);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "adding section to ini B\nadding section to ini a\nadding section to ini b\n");
    EXPECT_EQ(file.fileName, "");
    EXPECT_EQ(flatten(file), "[B]|[a]|[b]k=v");
}

TEST(IniMaps, AddValueAppendsEvenWhenKeyExists)
{
    IniSection section{"S", {{"k", "1"}}};
    // Nothing is looked up or replaced: the old value stays at index 0 and the new one follows it.
    IniSectionAddValue(section, "k", "2");
    ASSERT_EQ(section.values.size(), 2u);
    EXPECT_EQ(section.values[1].value, "2");
}

TEST(IniFopen, StoresStreamOrNull)
{
    // A non-null start value, never dereferenced, shows that a failed open really stores null.
    FILE* stream = reinterpret_cast<FILE*>(1);
    // This fopen_s returns 0 on failure and nonzero on success, the reverse of the standard
    // function of that name, so callers must test it accordingly.
    EXPECT_EQ(fopen_s(&stream, "/nonexistent/x", "rb"), 0);
    EXPECT_EQ(stream, nullptr);
    EXPECT_NE(fopen_s(&stream, "/dev/null", "rb"), 0);
    ASSERT_NE(stream, nullptr);
    fclose(stream);
}
