#pragma once

#include <string>

// Number text in files is always C-locale text ("1.5", never "1,5"),
// whatever locale the user runs the program in.

// printf-style formatting of one double, such as yqFormatDouble("%f", 1.5).
std::string yqFormatDouble(const char* a_format, double a_value) __attribute__((format(printf, 1, 0)));

// strtod in the C locale; a_end, when given, receives the end of the number.
double yqStringToDouble(const char* a_text, char** a_end = nullptr);
