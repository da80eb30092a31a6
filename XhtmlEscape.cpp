#include "XhtmlEscape.h"

#include <cstring>

namespace {

bool isHrefSafe(unsigned char a_c)
{
    static const char kSafePunctuation[] = "!#$%()*+,-./:;=?@_~";
    return (a_c >= '0' && a_c <= '9') || (a_c >= 'a' && a_c <= 'z') || (a_c >= 'A' && a_c <= 'Z') ||
           (a_c != 0 && std::strchr(kSafePunctuation, a_c) != nullptr);
}

} // namespace

void appendEscaped(std::string& a_out, const char* a_text, size_t a_size)
{
    for (size_t i = 0; i < a_size; ++i) {
        const unsigned char c = static_cast<unsigned char>(a_text[i]);
        switch (c) {
        case '&': a_out += "&amp;"; break;
        case '<': a_out += "&lt;"; break;
        case '>': a_out += "&gt;"; break;
        case '"': a_out += "&quot;"; break;
        case '\'': a_out += "&#39;"; break;
        default:
            // XML allows no other control characters.
            if (c < 0x20 && c != '\t' && c != '\n')
                a_out += "\xEF\xBF\xBD";
            else
                a_out += char(c);
        }
    }
}

void appendEscaped(std::string& a_out, const char* a_text)
{
    if (a_text)
        appendEscaped(a_out, a_text, std::strlen(a_text));
}

void appendHref(std::string& a_out, const char* a_url)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const char* p = a_url ? a_url : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (isHrefSafe(c))
            a_out += char(c);
        else if (c == '&')
            a_out += "&amp;";
        else if (c == '\'')
            a_out += "&#x27;";
        else
            a_out += {'%', kHex[c >> 4], kHex[c & 0xF]};
    }
}
