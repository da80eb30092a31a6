#pragma once

#include <string>
#include <vector>

// Where a word too wide for its line may be broken.

// The code point of the UTF-8 character at a_pos (a stray byte as itself).
char32_t CodePointAt(const std::string& a_text, size_t a_pos);

// Whether the character belongs to East Asian text, which breaks between
// its characters without a hyphen.
bool IsEastAsian(char32_t a_cp);

// The pieces of a word between which a line may break without a hyphen:
// between East Asian characters where the line-breaking rules allow it (no
// closing mark starts a line, no opening one ends it). Latin letters glued
// together stay in one piece.
std::vector<std::string> WordPieces(const std::string& a_word);
