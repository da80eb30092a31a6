/*
 * Splits and trims byte strings and finds character boundaries in UTF-8 text, without any shared
 * state. utf8Decode validates a character strictly, while utf8CharLength and utf8Prefix look only
 * at continuation bytes.
 */
#include "StringUtils.h"

std::vector<std::string> split(const std::string& a_text, char a_delimiter)
{
    std::vector<std::string> pieces;
    size_t pos = 0;
    // "a,,b" gives "a", "" and "b"; "a," gives only "a"; an empty text gives no pieces.
    while (pos < a_text.size()) {
        const size_t end = a_text.find(a_delimiter, pos);
        if (end == std::string::npos) {
            pieces.push_back(a_text.substr(pos));
            break;
        }
        pieces.push_back(a_text.substr(pos, end - pos));
        pos = end + 1;
    }
    return pieces;
}

std::string trim(std::string a_text)
{
    static const char kWhite[] = " \t\r\n";
    const size_t last = a_text.find_last_not_of(kWhite);
    if (last == std::string::npos)
        return std::string();
    a_text.erase(last + 1);
    a_text.erase(0, a_text.find_first_not_of(kWhite));
    return a_text;
}

namespace {
bool isContinuation(char a_byte)
{
    return (static_cast<unsigned char>(a_byte) & 0xC0) == 0x80;
}
} // namespace

size_t utf8Decode(const unsigned char* a_text, size_t a_size, unsigned& a_codePoint)
{
    const unsigned lead = a_size > 0 ? a_text[0] : 0;
    size_t length = 0;
    unsigned codePoint = 0;
    // Other lead bytes leave length at 0. 0xC0 and 0xC1 are among them, as they could only start
    // overlong forms.
    if (lead < 0x80) { length = 1; codePoint = lead; }
    else if (lead >= 0xC2 && lead <= 0xDF) { length = 2; codePoint = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; codePoint = lead & 0x0F; }
    else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; codePoint = lead & 0x07; }
    if (length == 0 || a_size < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if (!isContinuation(char(a_text[i])))
            return 0;
        // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (a_text[i] & 0x3F);
    }
    const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    if (overlong || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    a_codePoint = codePoint;
    return length;
}

size_t utf8CharLength(const std::string& a_text, size_t a_pos)
{
    size_t n = 1;
    while (a_pos + n < a_text.size() && isContinuation(a_text[a_pos + n]))
        ++n;
    return n;
}

size_t utf8Prefix(const char* a_text, size_t a_length, size_t a_limit)
{
    if (a_length <= a_limit)
        return a_length;
    size_t cut = a_limit;
    // A character has at most three continuation bytes. For 61 E2 82 AC and a limit of 3, cut
    // moves from 3 to 1, before E2.
    for (int back = 0; back < 3 && cut > 0 && isContinuation(a_text[cut]); ++back)
        --cut;
    return isContinuation(a_text[cut]) || cut == 0 ? a_limit : cut;
}
