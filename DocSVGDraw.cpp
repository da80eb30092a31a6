// Drawing SVG drawings on a PDF page, with the reader's trace.

#include "DocOutput.h"
#include "DocSVG.h"
#include "Numbers.h"
#include "hpdfx_text.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {
using Op = SVGOperation::PathOperation;
using Coordinate = SVGOperation::Coordinate;

// One SVG unit in points.
constexpr double kUnit = 2.82;

std::string real(double a_value) { return yqFormatDouble("%f", a_value); }

// The point a_dx, a_dy away from a_p.
Coordinate offset(const Coordinate& a_p, double a_dx, double a_dy) { return {a_p.x + a_dx, a_p.y + a_dy}; }
} // namespace

// Prints the arguments as stored. WriteTo scales copies, so for a reader's paths these are drawing
// units, not points.
void SVGOperation::dump() const
{
    std::fprintf(stderr, " OP: -%c- ARGS: ", PathOperationChar(operation));
    for (int i = 0; i < getArgCount(); i++)
        std::fprintf(stderr, " -%s- ", real(args[i]).c_str());
    std::fprintf(stderr, "\n");
}

void SVGOperation::output(DocOutputPage& a_page, Coordinate& a_current, bool, PathOperation a_previous,
                          const Coordinate& a_start) const
{
    // The arguments must already be in points. Points are kept with y growing downwards from the
    // top edge and turned only when handed to libharu, whose y grows upwards: on a page 842 high,
    // y 100 becomes 742.
    HPDF_Page page = a_page.page();
    const double H = a_page.height();
    // This must be a copy: the cases below assign a_current inside a call's argument list while
    // other arguments are computed from p, and their order of evaluation is not fixed.
    const Coordinate p = a_current;
    const double* a = args;
    std::fprintf(stderr, "Output:  OP: -%c- ARGS: %s %s \n", PathOperationChar(operation), real(a[0]).c_str(),
                 real(a[1]).c_str());
    // Huge coordinates overflow the float, or give a NaN once added to one
    // another; a segment to such a point is left out.
    auto moveTo = [&](const Coordinate& a_to) {
        // The test comes after narrowing, since a finite double can still overflow a float. The
        // caller has moved a_current by then, so a skipped point still is the base of the next
        // relative command.
        const float x = float(a_to.x), y = float(H - a_to.y);
        if (allFinite({x, y}))
            HPDF_Page_MoveTo(page, x, y);
    };
    auto lineTo = [&](const Coordinate& a_to) {
        const float x = float(a_to.x), y = float(H - a_to.y);
        if (allFinite({x, y}))
            HPDF_Page_LineTo(page, x, y);
    };
    auto curve = [&](const Coordinate& a_c1, const Coordinate& a_c2, const Coordinate& a_end) {
        const float v[6] = {float(a_c1.x), float(H - a_c1.y), float(a_c2.x),
                            float(H - a_c2.y), float(a_end.x), float(H - a_end.y)};
        // One bad coordinate drops the whole curve.
        if (allFinite({v[0], v[1], v[2], v[3], v[4], v[5]}))
            HPDF_Page_CurveTo(page, v[0], v[1], v[2], v[3], v[4], v[5]);
    };
    auto curve2 = [&](const Coordinate& a_c2, const Coordinate& a_end) {
        const float v[4] = {float(a_c2.x), float(H - a_c2.y), float(a_end.x), float(H - a_end.y)};
        // CurveTo2 takes the page's current point as the first control point, so two points are
        // enough.
        if (allFinite({v[0], v[1], v[2], v[3]}))
            HPDF_Page_CurveTo2(page, v[0], v[1], v[2], v[3]);
    };
    // Right after PathStart a relative m or l counts from the page corner. Otherwise "m 5 5" would
    // start from wherever the previous path ended, as a_current is carried over.
    const bool startsPath = a_previous == Op::PathStart;
    switch (operation) {
    case Op::M:
        moveTo(a_current = {a[0], a[1]});
        std::fprintf(stderr, "move to: %s %s\n", real(a_current.x).c_str(), real(a_current.y).c_str());
        break;
    case Op::L:
        lineTo(a_current = {a[0], a[1]});
        std::fprintf(stderr, "line to: %s %s\n", real(a_current.x).c_str(), real(a_current.y).c_str());
        break;
    case Op::H: lineTo(a_current = {a[0], p.y}); break;
    case Op::V: lineTo(a_current = {p.x, a[0]}); break;
    case Op::C: curve({a[0], a[1]}, {a[2], a[3]}, a_current = {a[4], a[5]}); break;
    case Op::S:
    case Op::Q: curve2({a[0], a[1]}, a_current = {a[2], a[3]}); break;
    case Op::Z:
    case Op::z:
        // A closed figure gets its closing segment, stroked or not.
        HPDF_Page_ClosePath(page);
        // Relative commands after a close go on from the start point, not from the last corner.
        a_current = a_start;
        break;
    case Op::m: moveTo(a_current = startsPath ? Coordinate{a[0], a[1]} : offset(p, a[0], a[1])); break;
    case Op::l: lineTo(a_current = startsPath ? Coordinate{a[0], a[1]} : offset(p, a[0], a[1])); break;
    case Op::h: lineTo(a_current = {p.x + a[0], p.y}); break;
    case Op::v: lineTo(a_current = {p.x, p.y + a[0]}); break;
    case Op::c: curve(offset(p, a[0], a[1]), offset(p, a[2], a[3]), a_current = offset(p, a[4], a[5])); break;
    case Op::s: curve2(offset(p, a[0], a[1]), a_current = offset(p, a[2], a[3])); break;
    case Op::q:
    case Op::t:
    case Op::a: std::fprintf(stderr, "TODO: %s %i\n", __FILE__, __LINE__); break;
    default: break;
    }
}

void DocSVG::DumpOperations() const
{
    for (const SVGPath& path : m_paths) {
        for (const SVGOperation& operation : path.operations)
            operation.dump();
    }
}

void DocSVG::writePath(DocOutputPage& a_page, const SVGPath& a_path, Coordinate& a_current) const
{
    HPDF_Page page = a_page.page();
    const float H = a_page.height();
    const SVGStyle& style = a_path.style;
    const bool stroked = style.stroke != "none";
    const bool filled = style.fill != "none";
    // Takes the id out of "url(#grad)": five characters in front and one behind are cut, here
    // substr(5, 4), which is "grad". The length check keeps size() - 6 from wrapping below zero. A
    // plain colour yields a meaningless remainder, "0" for "#ff0000", which normally matches no
    // gradient.
    const std::string name =
        !filled ? style.fill : style.fill.size() >= 6 ? style.fill.substr(5, style.fill.size() - 6) : std::string();
    const auto gradient = m_gradients.find(name);
    // This is only a message; the path is then filled with its plain colour below.
    if (filled && gradient == m_gradients.end())
        std::printf("GRADIENT NOT FOUND: --%s--\n", name.c_str());

    // Colours, width, alpha and above all the clip must end with this path. PDF can widen a clip
    // again only by restoring a saved state, so each way through must reach the restore at the
    // end.
    HPDFX_Page_GSave(page);
    // The alpha byte is masked off; opacity goes through setAlphaPenFill, as a product: 0.5 and
    // 0.5 give 0.25.
    a_page.setFillColor(style.fillColor & 0xFFFFFF);
    a_page.setPenColor(style.strokeColor & 0xFFFFFF);
    a_page.setPenWidth(float(style.strokeWidth * kUnit));
    a_page.setAlphaPenFill(stroked ? style.opacity * style.strokeOpacity : 0,
                           filled ? style.opacity * style.fillOpacity : 0);
    // Opens a path at the top-left corner even for an entry without operations, because libharu
    // accepts the calls that end a path only while one is open.
    HPDF_Page_MoveTo(page, 0, H);
    Coordinate start = a_current;
    Op previous = Op::None;
    for (const SVGOperation& source : a_path.operations) {
        // A copy is scaled, so the stored drawing stays in its own units and can be drawn again.
        // An argument of 10 becomes 28.2 points.
        SVGOperation operation = source;
        operation.scale(kUnit);
        operation.output(a_page, a_current, false, previous, start);
        // True for the first command after PathStart, which has just moved the point; Z returns
        // there.
        if (previous == Op::PathStart)
            start = a_current;
        previous = operation.operation;
    }
    std::printf("looking for gradient: -%s-\n", name.c_str());
    if (gradient != m_gradients.end()) {
        const SVGGradient& found = gradient->second;
        std::printf("found gradient: -%s-\n", name.c_str());
        // In PDF a clip takes effect only with the operator that ends the path, so the stroke or
        // EndPath must follow at once. The gradient set afterwards is then confined to the shape.
        HPDF_Page_Clip(page);
        stroked ? HPDF_Page_Stroke(page) : HPDF_Page_EndPath(page);
        // With fewer than two stops there is nothing to blend, and the shape gets no fill.
        if (found.stops.size() < 2) {
            std::printf("not enough stops for gradient: -%s-\n", name.c_str());
        } else {
            std::vector<HPDF_GradientStop> stops;
            for (const SVGColorStop& stop : found.stops)
                stops.push_back({HPDF_INT32(stop.color), stop.opacity, stop.offset});
            // The end points are scaled and turned upside down just as the path's points are.
            a_page.setGradient(stops.data(), unsigned(stops.size()), float(found.x1 * kUnit),
                               float(H - found.y1 * kUnit), float(found.x2 * kUnit), float(H - found.y2 * kUnit));
        }
    } else if (filled && stroked) {
        HPDF_Page_ClosePathFillStroke(page);
    } else if (stroked) {
        HPDF_Page_Stroke(page);
    } else if (filled) {
        HPDF_Page_Fill(page);
    } else {
        // A path that is neither filled nor stroked must still be ended before the state is
        // restored.
        HPDF_Page_EndPath(page);
    }
    HPDFX_Page_GRestore(page);
}

void DocSVG::WriteTo(DocOutputPage& a_page) const
{
    if (!a_page.usable())
        return;
    // PDF allows no path drawing inside a text object, so text is closed for the drawing and
    // reopened after it. Callers must have the page in text mode.
    a_page.endText();
    // One pen position in points serves all paths, each going on from where the last one ended.
    Coordinate current{10, 10};
    for (const SVGPath& path : m_paths) {
        if (!a_page.usable())
            return; // the document failed; the error was reported
        writePath(a_page, path, current);
    }
    a_page.beginText();
}

bool ReadInWholeFile(const char* a_path, std::string& a_contents)
{
    a_contents.clear();
    // A null path becomes an empty name, which fails to open. Binary mode keeps the bytes as they
    // are.
    std::ifstream file(a_path ? a_path : "", std::ios::binary);
    if (!file)
        return false;
    a_contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

void SVGTest(const char* a_path, double a_scale, DocOutputPage* a_page)
{
    std::string contents;
    if (!a_page || !ReadInWholeFile(a_path, contents))
        return;
    TiXmlDocument document;
    // The order matters: parsing builds the tree, Accept walks it and fills the reader's paths and
    // gradients, and only then is there something to dump and draw. Parse takes a C string, so the
    // text ends at its first zero byte.
    document.Parse(contents.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    DocSVG reader(a_scale);
    document.Accept(&reader);
    reader.DumpOperations();
    reader.WriteTo(*a_page);
}
