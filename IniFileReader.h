#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// INI files as plain byte strings; no encoding is assumed or converted.
struct IniValue {
    std::string key;
    std::string value;
};

struct IniSection {
    std::string name;
    std::vector<IniValue> values; // file order; a key may repeat
};

struct IniFile {
    std::string fileName; // empty when built from a map
    std::vector<IniSection> sections; // file order; a name may repeat
};

typedef std::map<std::string, std::string> IniSectionMap;
typedef std::map<std::string, IniSection> IniFileMap;

// Always returns what could be read; problems go to standard output.
IniFile IniFileReader(const std::string& a_path);
// Replaces the file only once everything was written; false when it could not
// be written, and then the old file is left as it was.
bool IniFileWriter(const std::string& a_path, const IniFile& a_file);

IniSectionMap IniSectionAsMap(const IniSection& a_section);
IniFileMap IniFileAsMap(const IniFile& a_file);
IniFile IniFileFromMap(const IniFileMap& a_map);
void IniSectionAddValue(IniSection& a_section, const std::string& a_key, const std::string& a_value);

// Opens with fopen and stores the stream or null; non-zero when opened.
// (Not the C11 bounds-checked function of the same name, which glibc lacks.)
int fopen_s(FILE** a_stream, const char* a_path, const char* a_mode);
