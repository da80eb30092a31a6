// Reading SVG drawings: numbers, declarations, colours and styles.

#include "DocSVG.h"
#include "DocSVGText.h"
#include "Numbers.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace svgtext {
bool scanNumber(const char* a_text, double& a_value, const char** a_end)
{
    // The text must end with a zero: each loop stops there because zero is neither blank nor
    // digit. No length is checked.
    const char* p = a_text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        p++;
    const char* start = p;
    if (*p == '+' || *p == '-')
        p++;
    int digits = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); p++)
        digits++;
    if (*p == '.') {
        for (p++; std::isdigit(static_cast<unsigned char>(*p)); p++)
            digits++;
    }
    // Digits on either side of the point will do, so "5." and ".5" are numbers but "+." is not.
    if (digits == 0)
        return false;
    if (*p == 'e' || *p == 'E') {
        // p moves only once a digit is seen behind the "e" and its sign; "3e+" stays 3 with the
        // rest unread.
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-')
            exponent++;
        if (std::isdigit(static_cast<unsigned char>(*exponent))) {
            for (p = exponent; std::isdigit(static_cast<unsigned char>(*p)); p++) {
            }
        }
    }
    // A value like "1e999" overflows the double and is taken as 0, yet still counts as a number,
    // so a_end moves on.
    a_value = yqStringToDouble(std::string(start, p).c_str());
    if (!std::isfinite(a_value))
        a_value = 0; // out of range: no drawable coordinate
    *a_end = p;
    return true;
}

float number(const std::string& a_text)
{
    double value = 0;
    const char* end = nullptr;
    if (!scanNumber(a_text.c_str(), value, &end))
        return 0;
    // The division is done in double before narrowing, so "25%" is 0.25. A value such as "1e39"
    // fits a double but not a float, hence the second check.
    const float narrowed = float(*end == '%' ? value / 100 : value);
    return std::isfinite(narrowed) ? narrowed : 0; // beyond a float's range, as beyond a double's
}

std::vector<std::string> split(const std::string& a_text, char a_separator)
{
    std::vector<std::string> parts;
    size_t begin = 0;
    while (begin <= a_text.size()) {
        size_t end = a_text.find(a_separator, begin);
        if (end == std::string::npos)
            end = a_text.size();
        // Empty parts are dropped: "a;;b;" gives "a" and "b".
        if (end > begin)
            parts.push_back(a_text.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

bool declaration(const std::string& a_text, std::string& a_key, std::string& a_value)
{
    const size_t colon = a_text.find(':');
    if (colon == std::string::npos)
        return false;
    a_key = a_text.substr(0, colon);
    // The count is the distance between the first two colons less one. In "fill:red" there is no
    // second, and substr shortens the oversized count to what is left.
    a_value = a_text.substr(colon + 1, a_text.find(':', colon + 1) - colon - 1);
    return true;
}

} // namespace svgtext

using namespace svgtext;

namespace {
struct NamedColor {
    const char* name;
    uint32_t color;
};
// parseColor searches from the top and returns an entry unchanged, so "none" keeps its zero alpha,
// which hex colours cannot have.
const NamedColor kColors[] = {
    {"red", 0xFFFF0000},    {"blue", 0xFF0000FF},  {"green", 0xFF00FF00},   {"yellow", 0xFFFFFF00},
    {"purple", 0xFFE00FE0}, {"cyan", 0xFF00FFFF},  {"magenta", 0xFFFF00FF}, {"black", 0xFF000000},
    {"white", 0xFFFFFFFF},  {"none", 0x00000000},
};

} // namespace

uint32_t DocSVG::parseColor(const std::string& a_text)
{
    for (const NamedColor& named : kColors) {
        if (a_text == named.name)
            return named.color;
    }
    // The "#" is optional for hex digits, but the short three-digit form needs it: "#0f8" is
    // widened to 0x00FF88, while "0f8" stays 0x0000F8.
    const size_t first = !a_text.empty() && a_text[0] == '#' ? 1 : 0;
    size_t digits = 0;
    while (first + digits < a_text.size() && digits < 8 && std::isxdigit(static_cast<unsigned char>(a_text[first + digits])))
        digits++;
    uint32_t value = digits ? uint32_t(std::strtoul(a_text.substr(first, digits).c_str(), nullptr, 16)) : 0;
    // "#f00" is the short form of "#ff0000".
    if (first == 1 && digits == 3 && a_text.size() == 4)
        value = ((value >> 8) & 0xF) * 0x110000 | ((value >> 4) & 0xF) * 0x1100 | (value & 0xF) * 0x11;
    return 0xFF000000 | (value & 0xFFFFFF);
}

int DocSVG::parseLineCap(const std::string& a_text)
{
    // The position found is stored as the style's lineCap, so new names belong at the end.
    const char* const names[] = {"butt", "round", "square"};
    for (int i = 0; i < 3; i++) {
        if (a_text == names[i])
            return i;
    }
    std::printf("Unknown line-cap: %s\n", a_text.c_str());
    return -1;
}

int DocSVG::parseLineJoin(const std::string& a_text)
{
    // Numbered separately from the caps: "round" is 0 here and 1 there.
    const char* const names[] = {"round", "bevel", "miter"};
    for (int i = 0; i < 3; i++) {
        if (a_text == names[i])
            return i;
    }
    std::printf("Unknown line-join: %s\n", a_text.c_str());
    return -1;
}

DocSVG::SVGStyle DocSVG::parseStyle(const std::string& a_text)
{
    SVGStyle style;
    // SVGStyle starts with "none" for both paints. Clearing them lets writePath, which compares
    // with "none", tell a declared "none" from a paint the style left out.
    style.fill.clear();
    style.stroke.clear();
    std::string key, value;
    for (const std::string& part : split(a_text, ';')) {
        // A part without a colon is skipped and the rest of the style still counts.
        if (!declaration(part, key, value))
            continue;
        if (key == "opacity")
            style.opacity = number(value);
        else if (key == "fill-opacity")
            style.fillOpacity = number(value);
        else if (key == "stroke-opacity")
            style.strokeOpacity = number(value);
        else if (key == "stroke-width")
            style.strokeWidth = number(value);
        else if (key == "fill")
            style.fill = value, style.fillColor = parseColor(value);
        else if (key == "stroke")
            style.stroke = value, style.strokeColor = parseColor(value);
        else if (key == "stroke-linecap")
            style.lineCap = parseLineCap(value);
        else if (key == "stroke-linejoin")
            style.lineJoin = parseLineJoin(value);
    }
    // Both the text and the colour of a paint are returned: writePath takes a gradient's id from
    // the text and the plain colour from the number.
    return style;
}

