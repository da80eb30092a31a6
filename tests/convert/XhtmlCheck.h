#pragma once

#include <string>

// Parses XHTML the way the layout does (white space kept); returns the
// parser's error text, empty when the text is well-formed or empty.
std::string xhtmlParseError(const std::string& a_xhtml);

// All character data of the parsed XHTML, entities resolved.
std::string xhtmlText(const std::string& a_xhtml);
