#pragma once

#include <string>
#include <sys/resource.h>
#include <vector>

std::string dataPath(const std::string& a_relative);
std::string readAll(const std::string& a_path);
void writeAll(const std::string& a_path, const std::string& a_text);
// The file's lines without their line feeds.
std::vector<std::string> readLines(const std::string& a_path);
// The lines of an INI section up to the next empty line.
std::vector<std::string> linesOfSection(const std::vector<std::string>& a_lines, const std::string& a_name);
int countOf(const std::string& a_text, const std::string& a_part);

// Files larger than the limit cannot be written, as on a full disk (root
// ignores permissions, so a read-only folder would not do).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t a_bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved;
    void (*m_oldHandler)(int);
};
