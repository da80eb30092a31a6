// Reading SVG drawings: elements, path data, styles and colours.

#include "DocSVG.h"
#include "Numbers.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
using Op = SVGOperation::PathOperation;

// The order is that of PathOperation, M = 0 up to z = 19: a letter's index is its enum value, and
// kArgCounts is read with the same index. The three must change together.
const char kLetters[] = "MLHVCSQTAZmlhvcsqtaz";
const int kArgCounts[] = {2, 2, 1, 1, 6, 4, 4, 2, 7, 0, 2, 2, 1, 1, 6, 4, 4, 2, 7, 0};

// The longest decimal number at the text (blanks skipped), or false.
bool scanNumber(const char* a_text, double& a_value, const char** a_end)
{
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
    // A lone sign or point holds no digit and is no number; a_value and a_end then keep what the
    // caller put there.
    if (digits == 0)
        return false;
    if (*p == 'e' || *p == 'E') {
        // The exponent is taken only when a digit follows, so "1e3" is 1000, while "2em" gives 2
        // and leaves a_end at the "e".
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-')
            exponent++;
        if (std::isdigit(static_cast<unsigned char>(*exponent))) {
            for (p = exponent; std::isdigit(static_cast<unsigned char>(*p)); p++) {
            }
        }
    }
    // The scanned characters are copied out so that the conversion sees exactly this number and
    // nothing of the text behind it.
    a_value = yqStringToDouble(std::string(start, p).c_str());
    if (!std::isfinite(a_value))
        a_value = 0; // out of range: no drawable coordinate
    *a_end = p;
    return true;
}

// A number attribute: its leading number, 0 without one; "50%" is a half.
float number(const std::string& a_text)
{
    double value = 0;
    const char* end = nullptr;
    if (!scanNumber(a_text.c_str(), value, &end))
        return 0;
    // The percent sign counts only directly after the number. Other trailing text is ignored, so
    // "12px" is 12.
    return float(*end == '%' ? value / 100 : value);
}

// Splits "a;b;c" into its non-empty parts.
std::vector<std::string> split(const std::string& a_text, char a_separator)
{
    std::vector<std::string> parts;
    size_t begin = 0;
    // Ends because the last part sets begin to one past the size. An empty text makes a single
    // round and adds nothing.
    while (begin <= a_text.size()) {
        size_t end = a_text.find(a_separator, begin);
        if (end == std::string::npos)
            end = a_text.size();
        if (end > begin)
            parts.push_back(a_text.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

// Key and value of "key:value"; false for a declaration without ":".
bool declaration(const std::string& a_text, std::string& a_key, std::string& a_value)
{
    const size_t colon = a_text.find(':');
    if (colon == std::string::npos)
        return false;
    a_key = a_text.substr(0, colon);
    // The value stops at a second colon: "a:b:c" gives key "a" and value "b". Without one, find
    // returns npos and the huge count is cut by substr to the rest of the text. Blanks stay in
    // both parts.
    a_value = a_text.substr(colon + 1, a_text.find(':', colon + 1) - colon - 1);
    return true;
}

struct NamedColor {
    const char* name;
    uint32_t color;
};
// Names are compared exactly, case included. The top byte is alpha, then red, green and blue;
// "none" is the one entry with alpha 0.
const NamedColor kColors[] = {
    {"red", 0xFFFF0000},    {"blue", 0xFF0000FF},  {"green", 0xFF00FF00},   {"yellow", 0xFFFFFF00},
    {"purple", 0xFFE00FE0}, {"cyan", 0xFF00FFFF},  {"magenta", 0xFFFF00FF}, {"black", 0xFF000000},
    {"white", 0xFFFFFFFF},  {"none", 0x00000000},
};

std::string attributeValue(const TiXmlAttribute* a_attribute)
{
    return a_attribute->Value() ? a_attribute->Value() : "";
}
} // namespace

char SVGOperation::PathOperationChar(PathOperation a_operation)
{
    const int code = int(a_operation);
    return code >= 0 && code < 20 ? kLetters[code] : ' ';
}

// The markers None, PathStart and PathEnd lie above 19 and take no arguments, so scale and dump
// loop zero times over them.
int SVGOperation::PathOperationArgs(PathOperation a_operation)
{
    const int code = int(a_operation);
    return code >= 0 && code < 20 ? kArgCounts[code] : 0;
}

SVGOperation::PathOperation SVGOperation::getOperationForChar(char a_letter)
{
    // Zero is ruled out first because strchr would match the terminator of kLetters. For example
    // 'h' is found at index 12, which is Op::h.
    const char* found = a_letter ? std::strchr(kLetters, a_letter) : nullptr;
    return found ? PathOperation(found - kLetters) : PathOperation::None;
}

void SVGOperation::scale(double a_factor)
{
    for (int i = 0; i < getArgCount(); i++)
        args[i] *= a_factor;
}

// Turns path data into a list of commands framed by PathStart and PathEnd. Numbers collect in
// current until it has as many as its letter needs, then a copy is appended. The same letter goes
// on collecting, so "L1 2 3 4" gives two L commands. An empty text gives just the two markers.
std::vector<SVGOperation> DocSVG::ParsePath(const std::string& a_text)
{
    std::vector<SVGOperation> result(1);
    result[0].operation = Op::PathStart;
    SVGOperation current;
    current.operation = Op::M;
    int pending = 0;
    const char* text = a_text.c_str();
    const char* end = text + a_text.size();
    for (const char* p = text; p < end;) {
        double value = 0;
        const char* after = nullptr;
        if (scanNumber(p, value, &after)) {
            // The count may run past the seven slots, as when numbers follow Z, which takes none
            // and so never completes; the extra ones are counted but not stored.
            if (pending < 7)
                current.args[pending] = value;
            pending++;
            if (pending == current.getArgCount()) {
                result.push_back(current);
                pending = 0;
                // Further pairs after a move are lines: "M1 1 5 5" becomes M 1 1 and L 5 5, and a
                // relative m goes on as l.
                if (current.operation == Op::M || current.operation == Op::m)
                    current.operation = current.operation == Op::M ? Op::L : Op::l;
            }
            p = after;
            continue;
        }
        // The number is tried first, so a letter gets here only between numbers. Commas and
        // unknown characters match neither and are stepped over one at a time.
        const Op letter = SVGOperation::getOperationForChar(*p);
        if (letter != Op::None) {
            // A new letter while arguments are still missing ends the reading. Commands completed
            // before it are kept, and PathEnd is still appended below.
            if (pending > 0) {
                std::fprintf(stderr, "Broken SVG path data, expecting more numbers, got: -%c-\n", *p);
                break;
            }
            // Z takes no numbers and so is never appended by the number branch; it is appended
            // once the next letter shows up, or after the loop when it is the last command.
            if (current.getArgCount() == 0)
                result.push_back(current);
            current = SVGOperation();
            current.operation = letter;
        }
        p++;
    }
    // With nothing pending this holds only for a closing Z, since 0 equals its argument count. For
    // any other last command, full sets were appended in the loop and a remainder is reported and
    // dropped.
    if (pending == current.getArgCount())
        result.push_back(current);
    else if (pending > 0)
        std::fprintf(stderr, "Broken SVG path data, expecting more numbers\n");
    result.emplace_back();
    result.back().operation = Op::PathEnd;
    return result;
}

// Tries the colour names, then reads leading hex digits with or without "#". Text with no hex
// digit at its start, such as "url(#a)", ends up as opaque black.
uint32_t DocSVG::parseColor(const std::string& a_text)
{
    for (const NamedColor& named : kColors) {
        if (a_text == named.name)
            return named.color;
    }
    const size_t first = !a_text.empty() && a_text[0] == '#' ? 1 : 0;
    size_t digits = 0;
    // At most eight digits are read, so the value fits 32 bits.
    while (first + digits < a_text.size() && digits < 8 && std::isxdigit(static_cast<unsigned char>(a_text[first + digits])))
        digits++;
    uint32_t value = digits ? uint32_t(std::strtoul(a_text.substr(first, digits).c_str(), nullptr, 16)) : 0;
    // "#f00" is the short form of "#ff0000".
    if (first == 1 && digits == 3 && a_text.size() == 4)
        value = ((value >> 8) & 0xF) * 0x110000 | ((value >> 4) & 0xF) * 0x1100 | (value & 0xF) * 0x11;
    // Whatever the digits said, a hex colour comes out opaque: only the low 24 bits are kept.
    // "#abc" has by now become 0xAABBCC and returns 0xFFAABBCC.
    return 0xFF000000 | (value & 0xFFFFFF);
}

int DocSVG::parseLineCap(const std::string& a_text)
{
    // The index in this list is the result, so the order must stay. An unknown name is reported
    // and gives -1, which callers must expect in the style; parseLineJoin works alike.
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
    // The default "none" is removed, so after parsing an empty text means the style did not
    // mention that paint, and "none" means it was turned off.
    style.fill.clear();
    style.stroke.clear();
    std::string key, value;
    // Declarations are applied in order, so a repeated key keeps its last value. Unknown keys are
    // passed over.
    for (const std::string& part : split(a_text, ';')) {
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
    return style;
}

DocSVG::DocSVG(double a_scale) : m_scale(a_scale) {}
DocSVG::~DocSVG() = default;

// Returning true keeps TinyXML walking to children and siblings. The data is gathered on entering
// an element; the other callbacks have nothing to do.
bool DocSVG::VisitEnter(const TiXmlDocument&) { return true; }
bool DocSVG::VisitExit(const TiXmlDocument&) { return true; }
bool DocSVG::VisitExit(const TiXmlElement&) { return true; }
bool DocSVG::Visit(const TiXmlDeclaration&) { return true; }
bool DocSVG::Visit(const TiXmlText&) { return true; }
bool DocSVG::Visit(const TiXmlComment&) { return true; }
bool DocSVG::Visit(const TiXmlUnknown&) { return true; }

// Needs m_currentGradient set, which VisitEnter checks before the call. Offset comes from its own
// attribute, colour and opacity from the style text.
void DocSVG::readStop(const TiXmlAttribute* a_attribute)
{
    SVGColorStop stop;
    for (; a_attribute; a_attribute = a_attribute->Next()) {
        const std::string name = a_attribute->Name();
        if (name == "offset")
            stop.offset = number(attributeValue(a_attribute));
        if (name != "style")
            continue;
        std::string key, value;
        for (const std::string& part : split(attributeValue(a_attribute), ';')) {
            if (!declaration(part, key, value))
                continue;
            if (key == "stop-color")
                stop.color = parseColor(value);
            else if (key == "stop-opacity")
                stop.opacity = number(value);
        }
    }
    // Stops are kept in document order, behind those copied from a referenced gradient.
    m_currentGradient->stops.push_back(stop);
}

// Builds the gradient in a local first, because its id may come after other attributes. A
// reference "#a" drops its first character and copies the stops that "a" has at this moment, so
// "a" must stand earlier in the drawing; its coordinates are not taken over.
void DocSVG::readGradient(const TiXmlAttribute* a_attribute)
{
    SVGGradient gradient;
    for (; a_attribute; a_attribute = a_attribute->Next()) {
        const std::string name = a_attribute->Name();
        const std::string value = attributeValue(a_attribute);
        if (name == "id")
            gradient.id = value;
        else if (name == "xlink:href" && value.size() > 1)
            gradient.stops = m_gradients[value.substr(1)].stops;
        else if (name == "x1")
            gradient.x1 = number(value);
        else if (name == "y1")
            gradient.y1 = number(value);
        else if (name == "x2")
            gradient.x2 = number(value);
        else if (name == "y2")
            gradient.y2 = number(value);
    }
    // A second gradient with the same id replaces the first. The pointer stays good while more
    // gradients are added, since a std::map does not move its entries.
    SVGGradient& stored = m_gradients[gradient.id];
    stored = gradient;
    m_currentGradient = &stored;
}

void DocSVG::readPaint(SVGPath& a_path, const std::string& a_name, const std::string& a_value)
{
    // A style attribute replaces the whole style, including what earlier attributes set; those
    // after it change single fields.
    if (a_name == "style")
        a_path.style = parseStyle(a_value);
    else if (a_name == "fill")
        a_path.style.fillColor = parseColor(a_value);
    else if (a_name == "stroke")
        a_path.style.strokeColor = parseColor(a_value);
    else if (a_name == "stroke-width")
        a_path.style.strokeWidth = number(a_value);
}

// Turns the rectangle into the same command list a path has, so drawing needs no case for it.
// Attributes other than the geometry go to readPaint.
void DocSVG::readRect(SVGPath& a_path, const TiXmlAttribute* a_attribute)
{
    float x = 0, y = 0, width = 0, height = 0;
    for (; a_attribute; a_attribute = a_attribute->Next()) {
        const std::string name = a_attribute->Name();
        const std::string value = attributeValue(a_attribute);
        if (name == "x")
            x = number(value);
        else if (name == "y")
            y = number(value);
        else if (name == "width")
            width = number(value);
        else if (name == "height")
            height = number(value);
        else
            readPaint(a_path, name, value);
    }
    // Three sides are drawn and Z closes the fourth. With x 10, y 20, width 30 and height 5 the
    // pen goes to (10,20), (40,20), (40,25), (10,25) and back. The markers frame it as in
    // ParsePath.
    const struct {
        Op operation;
        double a0, a1;
    } outline[] = {{Op::PathStart, 0, 0}, {Op::M, x, y},      {Op::h, width, 0}, {Op::v, height, 0},
                   {Op::h, -width, 0},    {Op::Z, 0, 0},      {Op::PathEnd, 0, 0}};
    for (const auto& step : outline) {
        SVGOperation operation;
        operation.operation = step.operation;
        operation.args[0] = step.a0;
        operation.args[1] = step.a1;
        a_path.operations.push_back(operation);
    }
}

bool DocSVG::VisitEnter(const TiXmlElement& a_element, const TiXmlAttribute* a_firstAttribute)
{
    SVGPath path;
    const std::string element = a_element.Value() ? a_element.Value() : "";
    // A stop belongs to the gradient entered last; one that comes before any gradient is ignored.
    if (element == "stop" && m_currentGradient) {
        readStop(a_firstAttribute);
    } else if (element == "linearGradient") {
        readGradient(a_firstAttribute);
    } else if (element == "path") {
        for (const TiXmlAttribute* attribute = a_firstAttribute; attribute; attribute = attribute->Next()) {
            const std::string name = attribute->Name();
            if (name == "d")
                path.operations = ParsePath(attributeValue(attribute));
            else
                readPaint(path, name, attributeValue(attribute));
        }
    } else if (element == "rect") {
        readRect(path, a_firstAttribute);
    }
    // Each element adds an entry, gradients and groups too; theirs has no operations. Returning
    // true is what leads TinyXML on to the children, such as the stops of a gradient.
    m_paths.push_back(path);
    return true;
}
