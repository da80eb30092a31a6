#pragma once

// Number and declaration syntax shared by the SVG reader's parts.

#include <string>
#include <vector>

namespace svgtext {
// The longest decimal number at the text (blanks skipped), or false; a
// number out of range reads as 0.
bool scanNumber(const char* a_text, double& a_value, const char** a_end);
// A number attribute: its leading number, 0 without one; "50%" is a half.
float number(const std::string& a_text);
// The non-empty parts between the separators.
std::vector<std::string> split(const std::string& a_text, char a_separator);
// Key and value of "key:value"; false for a declaration without ":".
bool declaration(const std::string& a_text, std::string& a_key, std::string& a_value);
} // namespace svgtext
