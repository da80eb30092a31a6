#pragma once

// The text routines of the template file reader and writer. Kept in their
// own namespace: other sources have file-local helpers of the same names.

#include "DocTemplate.h"
#include "StringUtils.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TemplateSyntax {

// Runs from the last byte back to the first; the empty text gives 5381.
uint32_t hashString(const std::string& a_text, int a_start);
std::string str2lower(const std::string& a_text);
// The shared byte-string helpers: a delimiter at the very end adds no empty
// piece; trimming strips " \t\r\n" from both ends.
using ::int2hex;
using ::split;
using ::trim;
// True when the word is spelled exactly as the listed one.
bool sameWord(const std::string& a_word, const char* a_listed);

Point str2pos(const std::string& a_text);
std::vector<Point> str2pointList(const std::string& a_text);
Align str2align(const std::string& a_text);
PenStyle str2style(const std::string& a_text);
uint32_t str2col(const std::string& a_text);
float str2float(const std::string& a_text);

// Appends the item's section: its header and the keys whose values differ
// from the reference item.
void WriteItemToFile(std::string& a_out, const DocTemplateItem& a_item, const DocTemplateItem& a_reference);

} // namespace TemplateSyntax
