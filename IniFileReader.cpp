/*
 * Reads an INI file line by line into sections of key and value pairs, writes such a structure
 * back as text, and converts it to and from maps. The reader hands each line to a parser whose
 * only state is the section list itself: a value goes to the section added last. Saving builds the
 * whole text in memory first and then passes it on in one call. Malformed lines are reported and
 * skipped, so reading goes on after them.
 */
#include "IniFileReader.h"

#include "FileSave.h"

#include <cstring>
#include <memory>
#include <sstream>

namespace {

const char* const k_blanks = " \t\r\n";
const size_t k_lineBufferSize = 1024;

// unique_ptr calls its deleter only for a non-null pointer, so fclose never gets null here.
struct FileCloser {
    void operator()(FILE* a_file) const { fclose(a_file); }
};
typedef std::unique_ptr<FILE, FileCloser> FilePtr;

std::string trimmed(const std::string& a_text)
{
    const size_t first = a_text.find_first_not_of(k_blanks);
    // Without this, text of blanks only would reach substr with npos as its start, which throws.
    if (first == std::string::npos)
        return std::string();
    const size_t last = a_text.find_last_not_of(k_blanks);
    return a_text.substr(first, last - first + 1);
}

// Fields as a stream reads them with '=' as the delimiter: a trailing empty
// rest is no field.
std::vector<std::string> splitAtEquals(const std::string& a_line)
{
    std::vector<std::string> fields;
    std::istringstream stream(a_line);
    std::string field;
    while (std::getline(stream, field, '='))
        fields.push_back(field);
    return fields;
}

void readLine(IniFile& a_file, const std::string& a_line, int a_lineNumber)
{
    if (trimmed(a_line).empty())
        return;
    // Only a bracket in the first column starts a section; " [a]" is taken as data. Anything after
    // the "]" is dropped.
    if (a_line[0] == '[') {
        const size_t close = a_line.find(']');
        IniSection section;
        // For "[abc]" the "]" is at 4, so 3 characters from index 1 give "abc"; blanks inside the
        // brackets stay in the name.
        section.name = a_line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        a_file.sections.push_back(section);
        return;
    }
    const char* path = a_file.fileName.c_str();
    if (a_file.sections.empty()) {
        printf("Error: %s:%i  section data before section started\n", path, a_lineNumber);
        return;
    }
    const std::vector<std::string> fields = splitAtEquals(a_line);
    // A value cannot hold '=': "a=b=c" gives three fields and is dropped. "key=\n" passes, since
    // the line end kept by fgets is the second field and trims to an empty value.
    if (fields.size() != 2) {
        printf("Error: %s:%i  error parsing line, no '=' in line. -%s-\n", path, a_lineNumber, a_line.c_str());
        return;
    }
    IniSectionAddValue(a_file.sections.back(), trimmed(fields[0]), trimmed(fields[1]));
}

std::string sectionsText(const IniFile& a_file)
{
    std::string text;
    for (const IniSection& section : a_file.sections) {
        text += "\n[" + section.name + "]\n";
        for (const IniValue& value : section.values)
            text += value.key + "=" + value.value + "\n";
    }
    return text;
}

} // namespace

int fopen_s(FILE** a_stream, const char* a_path, const char* a_mode)
{
    *a_stream = fopen(a_path, a_mode);
    return *a_stream != nullptr;
}

IniFile IniFileReader(const std::string& a_path)
{
    IniFile file;
    file.fileName = a_path;
    FILE* raw = nullptr;
    // Binary mode leaves any "\r" in the line; trimming removes it from keys and values.
    fopen_s(&raw, a_path.c_str(), "rb");
    if (!raw) {
        printf("Error, unable to open %s for reading\n", a_path.c_str());
        return file;
    }
    FilePtr in(raw);
    char buffer[k_lineBufferSize];
    int lineNumber = 0;
    // A line longer than the buffer arrives, and is counted, as several pieces.
    while (fgets(buffer, int(sizeof buffer), in.get())) {
        ++lineNumber;
        readLine(file, std::string(buffer, strlen(buffer)), lineNumber);
    }
    return file;
}

bool IniFileWriter(const std::string& a_path, const IniFile& a_file)
{
    // The one writer of the user's files: a failed save leaves the earlier
    // style whole, and a colleague's style keeps its owner and group.
    const std::string text = sectionsText(a_file);
    SaveFailure failure;
    if (writeReplacing(a_path.c_str(), text.data(), text.size(), failure))
        return true;
    if (failure.opening)
        printf("Error, unable to open %s for writing (%s)\n", a_path.c_str(), failure.reason().c_str());
    else
        printf("Error, unable to write %s (%s)\n", a_path.c_str(), failure.reason().c_str());
    return false;
}

IniSectionMap IniSectionAsMap(const IniSection& a_section)
{
    IniSectionMap map;
    // A repeated key keeps its last value.
    for (const IniValue& value : a_section.values)
        map[value.key] = value.value;
    return map;
}

IniFileMap IniFileAsMap(const IniFile& a_file)
{
    IniFileMap map;
    // Of sections sharing a name only the last survives, whole; their values are not merged.
    for (const IniSection& section : a_file.sections)
        map[section.name] = section;
    return map;
}

IniFile IniFileFromMap(const IniFileMap& a_map)
{
    IniFile file;
    // Sections come out sorted by name, not in file order.
    for (const auto& entry : a_map) {
        printf("adding section to ini %s\n", entry.first.c_str());
        IniSection section = entry.second;
        // The map key wins over the name stored in the section.
        section.name = entry.first;
        file.sections.push_back(section);
    }
    return file;
}

void IniSectionAddValue(IniSection& a_section, const std::string& a_key, const std::string& a_value)
{
    a_section.values.push_back(IniValue{a_key, a_value});
}
