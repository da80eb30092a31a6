/*
 * Small file and text helpers for the style and template tests. Files are read and written in
 * binary, so comparisons see the exact bytes.
 */
#include "StylesTestSupport.h"

#include <csignal>
#include <fstream>
#include <sstream>

std::string dataPath(const std::string& a_relative)
{
    return std::string(TEST_DATA_DIR) + "/" + a_relative;
}

// A file that cannot be opened gives an empty string and no error.
std::string readAll(const std::string& a_path)
{
    std::ifstream in(a_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeAll(const std::string& a_path, const std::string& a_text)
{
    std::ofstream(a_path, std::ios::binary) << a_text;
}

// A final line feed adds no empty line: "a\nb\n" and "a\nb" both give two lines.
std::vector<std::string> readLines(const std::string& a_path)
{
    std::istringstream in(readAll(a_path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> linesOfSection(const std::vector<std::string>& a_lines, const std::string& a_name)
{
    std::vector<std::string> section;
    bool inside = false;
    for (const std::string& line : a_lines) {
        if (inside && (line.empty() || line[0] == '['))
            break;
        if (inside)
            section.push_back(line);
        // Tested after the line has been handled, so the section's own header is not collected.
        inside = inside || line == "[" + a_name + "]";
    }
    return section;
}

int countOf(const std::string& a_text, const std::string& a_part)
{
    int count = 0;
    // Moves on by one character, so overlapping matches count: "aaa" holds "aa" twice.
    for (size_t at = a_text.find(a_part); at != std::string::npos; at = a_text.find(a_part, at + 1))
        ++count;
    return count;
}

