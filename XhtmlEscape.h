#pragma once

#include <cstddef>
#include <string>

// Text and attribute values for XHTML: the five XML escapes, and no control
// character that XML forbids.
void appendEscaped(std::string& a_out, const char* a_text, size_t a_size);
void appendEscaped(std::string& a_out, const char* a_text);

// An address for an href or src attribute: unsafe bytes become %XX.
void appendHref(std::string& a_out, const char* a_url);
