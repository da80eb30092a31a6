// Reading SVG drawings: elements and path data.

#include "DocSVG.h"
#include "DocSVGText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace svgtext;

namespace {
using Op = SVGOperation::PathOperation;

const char kLetters[] = "MLHVCSQTAZmlhvcsqtaz";
const int kArgCounts[] = {2, 2, 1, 1, 6, 4, 4, 2, 7, 0, 2, 2, 1, 1, 6, 4, 4, 2, 7, 0};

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

int SVGOperation::PathOperationArgs(PathOperation a_operation)
{
    const int code = int(a_operation);
    return code >= 0 && code < 20 ? kArgCounts[code] : 0;
}

SVGOperation::PathOperation SVGOperation::getOperationForChar(char a_letter)
{
    const char* found = a_letter ? std::strchr(kLetters, a_letter) : nullptr;
    return found ? PathOperation(found - kLetters) : PathOperation::None;
}

void SVGOperation::scale(double a_factor)
{
    for (int i = 0; i < getArgCount(); i++)
        args[i] *= a_factor;
}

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
            if (pending < 7)
                current.args[pending] = value;
            pending++;
            if (pending == current.getArgCount()) {
                result.push_back(current);
                pending = 0;
                if (current.operation == Op::M || current.operation == Op::m)
                    current.operation = current.operation == Op::M ? Op::L : Op::l;
            }
            p = after;
            continue;
        }
        const Op letter = SVGOperation::getOperationForChar(*p);
        if (letter != Op::None) {
            if (pending > 0) {
                std::fprintf(stderr, "Broken SVG path data, expecting more numbers, got: -%c-\n", *p);
                break;
            }
            if (current.getArgCount() == 0)
                result.push_back(current);
            current = SVGOperation();
            current.operation = letter;
        }
        p++;
    }
    if (pending == current.getArgCount())
        result.push_back(current);
    else if (pending > 0)
        std::fprintf(stderr, "Broken SVG path data, expecting more numbers\n");
    result.emplace_back();
    result.back().operation = Op::PathEnd;
    return result;
}

DocSVG::DocSVG(double a_scale) : m_scale(a_scale) {}
DocSVG::~DocSVG() = default;

bool DocSVG::VisitEnter(const TiXmlDocument&) { return true; }
bool DocSVG::VisitExit(const TiXmlDocument&) { return true; }
bool DocSVG::VisitExit(const TiXmlElement&) { return true; }
bool DocSVG::Visit(const TiXmlDeclaration&) { return true; }
bool DocSVG::Visit(const TiXmlText&) { return true; }
bool DocSVG::Visit(const TiXmlComment&) { return true; }
bool DocSVG::Visit(const TiXmlUnknown&) { return true; }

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
    m_currentGradient->stops.push_back(stop);
}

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
    SVGGradient& stored = m_gradients[gradient.id];
    stored = gradient;
    m_currentGradient = &stored;
}

void DocSVG::readPaint(SVGPath& a_path, const std::string& a_name, const std::string& a_value)
{
    if (a_name == "style")
        a_path.style = parseStyle(a_value);
    else if (a_name == "fill")
        a_path.style.fillColor = parseColor(a_value);
    else if (a_name == "stroke")
        a_path.style.strokeColor = parseColor(a_value);
    else if (a_name == "stroke-width")
        a_path.style.strokeWidth = number(a_value);
}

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
    m_paths.push_back(path);
    return true;
}
