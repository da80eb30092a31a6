#pragma once

#include <string>

// Parses XHTML the way the layout does (white space kept); returns the
// parser's error text, or what breaks the characters' well-formedness (bytes
// that are no UTF-8, characters XML does not allow), which TinyXML passes
// over; empty when the text is well-formed or empty.
std::string xhtmlParseError(const std::string& a_xhtml);

// All character data of the parsed XHTML, entities resolved.
std::string xhtmlText(const std::string& a_xhtml);
