#pragma once

#include <string>
#include <type_traits>
#include <vector>

// Byte-string helpers shared by the engine and the shell.

// The pieces of a_text between delimiters; characters after the last
// delimiter make a last piece only when there are some (as getline reads).
std::vector<std::string> split(const std::string& a_text, char a_delimiter);

// a_text without blanks, tabs, carriage returns and line feeds at its ends.
std::string trim(std::string a_text);

// Two upper-case hexadecimal digits per byte of T, leading zeros kept.
template <typename T>
std::string int2hex(const T& a_value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    typename std::make_unsigned<T>::type bits = static_cast<typename std::make_unsigned<T>::type>(a_value);
    std::string text(2 * sizeof(T), '0');
    for (size_t i = text.size(); i-- > 0;) {
        text[i] = kDigits[bits & 0xF];
        bits = static_cast<decltype(bits)>(bits >> 4);
    }
    return text;
}

// The length of the well-formed UTF-8 character at the start of a_text
// (a_size bytes) with its code point in a_codePoint; 0 when none starts
// there: a stray byte, a cut-off or overlong form, a surrogate or a code
// point past U+10FFFF.
size_t utf8Decode(const unsigned char* a_text, size_t a_size, unsigned& a_codePoint);

// The bytes of the UTF-8 character that starts at a_pos (1 for a stray byte).
size_t utf8CharLength(const std::string& a_text, size_t a_pos);

// The longest length of at most a_limit bytes of a_text (a_length bytes)
// that ends before a character's first byte; a_limit itself when the text
// is not UTF-8 there.
size_t utf8Prefix(const char* a_text, size_t a_length, size_t a_limit);
