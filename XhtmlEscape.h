#pragma once

#include <cstddef>
#include <string>

// U+FFFF, which no prepared markdown holds (MarkdownSource::sanitize replaces
// it): the preparation puts it where a character must break up what the
// parser reads, and the escapes below drop it.
extern const char kDroppedMark[];

// Text and attribute values for XHTML: the five XML escapes, and always
// well-formed UTF-8 of characters XML allows. An invalid byte, a control
// character other than tab and line feed, and U+FFFE become U+FFFD (poppler
// shows no text for U+FFFE, while other non-characters such as U+FDD0 or
// U+10FFFF are XML characters that TinyXML and poppler read, so they stay).
void appendEscaped(std::string& a_out, const char* a_text, size_t a_size);
void appendEscaped(std::string& a_out, const char* a_text);

// An address for an href or src attribute: unsafe bytes become %XX.
void appendHref(std::string& a_out, const char* a_url);
