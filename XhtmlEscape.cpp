#include "XhtmlEscape.h"

#include "StringUtils.h"

#include <cstring>

const char kDroppedMark[] = "\xEF\xBF\xBF";

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";
const size_t kMarkLength = sizeof(kDroppedMark) - 1;

struct ByteTable {
    bool bytes[256];
};

// Bytes that go out as they are: tab, line feed and printable ASCII but for
// the five that XML escapes.
constexpr ByteTable makePlainBytes()
{
    ByteTable table{};
    table.bytes[int('\t')] = table.bytes[int('\n')] = true;
    for (int c = 0x20; c < 0x80; ++c)
        table.bytes[c] = true;
    for (char c : {'&', '<', '>', '"', '\''})
        table.bytes[int(c)] = false;
    return table;
}

constexpr ByteTable kPlain = makePlainBytes();

bool isHrefSafe(unsigned char a_c)
{
    static const char kSafePunctuation[] = "!#$%()*+,-./:;=?@_~";
    return (a_c >= '0' && a_c <= '9') || (a_c >= 'a' && a_c <= 'z') || (a_c >= 'A' && a_c <= 'Z') ||
           (a_c != 0 && std::strchr(kSafePunctuation, a_c) != nullptr);
}

bool isMark(const char* a_text, size_t a_size)
{
    return a_size >= kMarkLength && std::memcmp(a_text, kDroppedMark, kMarkLength) == 0;
}

// The bytes from a_text on that go out unchanged: plain ASCII and
// well-formed characters that XML allows.
size_t plainRun(const unsigned char* a_text, size_t a_size)
{
    size_t end = 0;
    while (end < a_size) {
        if (kPlain.bytes[a_text[end]]) {
            ++end;
            continue;
        }
        if (a_text[end] < 0x80)
            break;
        unsigned codePoint = 0;
        const size_t length = utf8Decode(a_text + end, a_size - end, codePoint);
        if (length == 0 || codePoint == 0xFFFE || codePoint == 0xFFFF)
            break;
        end += length;
    }
    return end;
}

// Writes what stands for the byte or character at a_text, which plainRun
// stopped at; returns the bytes it took.
size_t appendSpecial(std::string& a_out, const char* a_text, size_t a_size)
{
    switch (a_text[0]) {
    case '&': a_out += "&amp;"; return 1;
    case '<': a_out += "&lt;"; return 1;
    case '>': a_out += "&gt;"; return 1;
    case '"': a_out += "&quot;"; return 1;
    case '\'': a_out += "&#39;"; return 1;
    default: break;
    }
    if (isMark(a_text, a_size))
        return kMarkLength;
    // A control character or U+FFFE goes whole; an invalid byte goes alone,
    // so that the rest of a broken sequence is read again.
    unsigned codePoint = 0;
    const size_t length = utf8Decode(reinterpret_cast<const unsigned char*>(a_text), a_size, codePoint);
    a_out += kReplacement;
    return length > 0 ? length : 1;
}

} // namespace

void appendEscaped(std::string& a_out, const char* a_text, size_t a_size)
{
    const unsigned char* text = reinterpret_cast<const unsigned char*>(a_text);
    size_t i = 0;
    while (i < a_size) {
        const size_t run = plainRun(text + i, a_size - i);
        a_out.append(a_text + i, run);
        i += run;
        if (i < a_size)
            i += appendSpecial(a_out, a_text + i, a_size - i);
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
    const char* url = a_url ? a_url : "";
    const size_t size = std::strlen(url);
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (isHrefSafe(c)) {
            a_out += char(c);
        } else if (c == '&') {
            a_out += "&amp;";
        } else if (c == '\'') {
            a_out += "&#x27;";
        } else if (isMark(url + i, size - i)) {
            i += kMarkLength - 1;
        } else {
            a_out += {'%', kHex[c >> 4], kHex[c & 0xF]};
        }
    }
}
