#pragma once

// The text routines of the template file reader and writer. Kept in their
// own namespace: other sources have file-local helpers of the same names.

#include "DocTemplate.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace TemplateSyntax {

// Runs from the last byte back to the first; the empty text gives 5381.
uint32_t hashString(const std::string& a_text, int a_start);
std::string str2lower(const std::string& a_text);
// A delimiter at the very end adds no empty piece; "" gives no pieces.
std::vector<std::string> split(const std::string& a_text, char a_delimiter);
// Strips " \t\r\n" from both ends.
std::string trim(std::string a_text);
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

// Two upper-case hexadecimal digits per byte, most significant first.
template <typename T>
std::string int2hex(const T& a_value)
{
    static const char k_digits[] = "0123456789ABCDEF";
    typedef typename std::make_unsigned<T>::type Unsigned;
    Unsigned value = Unsigned(a_value);
    std::string text(2 * sizeof(T), '0');
    for (size_t i = text.size(); i-- > 0; value = Unsigned(value >> 4))
        text[i] = k_digits[value & 0xF];
    return text;
}

} // namespace TemplateSyntax
