#pragma once

#include <string>
#include "FileSizeLimit.h"
#include <vector>

std::string dataPath(const std::string& a_relative);
std::string readAll(const std::string& a_path);
void writeAll(const std::string& a_path, const std::string& a_text);
// The file's lines without their line feeds.
std::vector<std::string> readLines(const std::string& a_path);
// The lines of an INI section up to the next empty line.
std::vector<std::string> linesOfSection(const std::vector<std::string>& a_lines, const std::string& a_name);
int countOf(const std::string& a_text, const std::string& a_part);

