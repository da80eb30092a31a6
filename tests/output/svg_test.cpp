/*
 * Checks an SVG reader from its parsing functions up to the finished page. Path data, colours,
 * styles and numbers are parsed directly and compared as values, while whole drawings go through
 * drawSvg into a PDF that is then rendered, extracted or searched as text. Part of the evidence is
 * what the reader prints to stdout and stderr, so those streams are captured before the drawing
 * starts and collected right after it. The robustness tests look for a later shape or text to show
 * that bad input did not stop the page.
 */
#include "DocOutput.h"
#include "DocSVG.h"
#include "DocSVGText.h"
#include "PdfProbe.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <utility>

namespace {
using Op = SVGOperation::PathOperation;

// The operations as letters with their arguments: "M(10,20) L(30,40)".
std::string describe(const std::vector<SVGOperation>& a_operations)
{
    // Turns parsed operations into a text that can be compared in one go and read in a failure
    // message.
    std::string text;
    for (const SVGOperation& operation : a_operations) {
        // The start and end markers are not drawing commands and would only clutter the text; the
        // path test checks them by itself.
        if (operation.operation == Op::PathStart || operation.operation == Op::PathEnd)
            continue;
        text += text.empty() ? "" : " ";
        text += SVGOperation::PathOperationChar(operation.operation);
        // The first argument opens the bracket and later ones get a comma. An operation without
        // arguments stays a bare letter, so a close reads "z". QString::number drops trailing
        // zeros, giving 10 and -5.5.
        for (int i = 0; i < operation.getArgCount(); i++)
            text += (i ? "," : "(") + QString::number(operation.args[i]).toStdString();
        text += operation.getArgCount() ? ")" : "";
    }
    return text;
}

// Draws a test file onto a fresh page, adds a line of text behind it and saves. The text shows
// whether the page can still take text once the drawing is done.
QString drawSvg(const char* a_file, int* a_errors = nullptr)
{
    ErrorCounter errors;
    DocOutputDevice device(ErrorCounter::handler);
    auto page = device.newPage();
    SVGTest((QString(TEST_DATA_DIR "/output/") + a_file).toUtf8().constData(), 0.02, page.get());
    page->drawText(300, 800, "after the drawing");
    page.reset();
    const QString path = tempPdfPath(a_file);
    EXPECT_EQ(device.finalize(path.toUtf8().constData()), HPDF_OK);
    // Read after finalize, so errors raised while saving are counted too.
    if (a_errors)
        *a_errors = ErrorCounter::count;
    return path;
}

// The operations are written as describe gives them; the messages are the exact stderr output,
// empty when the data must be read in silence.
struct PathCase {
    const char* name;
    const char* data;
    const char* operations;
    const char* messages;
};
void PrintTo(const PathCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }
class SvgPathData : public ::testing::TestWithParam<PathCase> {};
} // namespace

TEST_P(SvgPathData, ReadsCommandsAndArguments)
{
    // The parser reports broken data on stderr and not through its result, so both are needed to
    // judge a case.
    testing::internal::CaptureStderr();
    const std::vector<SVGOperation> operations = DocSVG::ParsePath(GetParam().data);
    const std::string messages = testing::internal::GetCapturedStderr();
    // Calling front or back on an empty vector is undefined, so the test stops here if the markers
    // are missing. Broken data must bring them too.
    ASSERT_GE(operations.size(), 2u);
    EXPECT_EQ(operations.front().operation, Op::PathStart);
    EXPECT_EQ(operations.back().operation, Op::PathEnd);
    EXPECT_EQ(describe(operations), GetParam().operations);
    EXPECT_EQ(messages, GetParam().messages);
}

// Further pairs after a move become lines, and lower-case commands stay relative as written. A
// sign or a second dot starts a new number, so ".5.5" is 0.5 twice. A command short of numbers
// ends the path: "M 10 L 5 5" leaves nothing, and a stray 3 after Z leaves just the move, without
// the Z. A number too large for a double reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SvgPathData,
    ::testing::Values(PathCase{"ImplicitLine", "M 10 20 30 40", "M(10,20) L(30,40)", ""},
                      PathCase{"RelativeCommands", "m 10 20 l 5 5", "m(10,20) l(5,5)", ""},
                      PathCase{"SignsSeparateNumbers", "M0,0L10-5.5z", "M(0,0) L(10,-5.5) z", ""},
                      PathCase{"DotsSeparateNumbers", "M.5.5", "M(0.5,0.5)", ""},
                      PathCase{"ExponentAndCurve", "M 1e2 .5 C 1 2 3 4 5 6 Z", "M(100,0.5) C(1,2,3,4,5,6) Z", ""},
                      PathCase{"LineBeforeMove", "L M 3 4", "M(3,4)", ""},
                      PathCase{"MissingNumbers", "M 10 L 5 5", "",
                               "Broken SVG path data, expecting more numbers, got: -L-\n"
                               "Broken SVG path data, expecting more numbers\n"},
                      PathCase{"NumberAfterClose", "M 1 2 Z 3 M 4 5", "M(1,2)",
                               "Broken SVG path data, expecting more numbers, got: -M-\n"
                               "Broken SVG path data, expecting more numbers\n"},
                      PathCase{"HugeNumber", "M 1 1e400", "M(1,0)", ""}),
    [](const ::testing::TestParamInfo<PathCase>& a_info) { return a_info.param.name; });

TEST(SvgReader, ColoursByNameAndHexadecimal)
{
    // Colours are 0xAARRGGBB. "none" is 0, fully transparent, while text that is not understood
    // gives opaque black; names are case-sensitive, so "Red" is among those. Three digits are
    // doubled one by one (#1a2 is 11AA22), the hash may be missing, and four digits are read as
    // one number: fff0 becomes 00FFF0.
    const struct {
        const char* text;
        uint32_t color;
    } cases[] = {
        {"red", 0xFFFF0000},     {"purple", 0xFFE00FE0}, {"none", 0},           {"#00ff80", 0xFF00FF80},
        {"#f00", 0xFFFF0000},    {"#1a2", 0xFF11AA22},   {"00ff80", 0xFF00FF80}, {"url(#g)", 0xFF000000},
        {"rgb(1,2,3)", 0xFF000000}, {"Red", 0xFF000000}, {"", 0xFF000000},      {"#fff0", 0xFF00FFF0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocSVG::parseColor(c.text), c.color) << c.text;
}

TEST(SvgReader, StyleDeclarations)
{
    testing::internal::CaptureStdout();
    // The text mixes good declarations with an empty one, an unknown property, a bad value and a
    // last one without colon or value. The last must not disturb the fill-opacity of 0.5 set
    // earlier.
    const DocSVG::SVGStyle style =
        DocSVG::parseStyle("fill:#ff0000;fill-opacity:0.5;;opacity:0.5;stroke:none;stroke-width:2;"
                           "stroke-linecap:round;stroke-linejoin:odd;unknown:1;fill-opacity");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown line-join: odd\n");
    EXPECT_EQ(style.fill, "#ff0000");
    EXPECT_EQ(style.fillColor, 0xFFFF0000u);
    // The two opacities are kept side by side here, not yet multiplied into 0.25.
    EXPECT_FLOAT_EQ(style.fillOpacity, 0.5f);
    EXPECT_FLOAT_EQ(style.opacity, 0.5f);
    EXPECT_EQ(style.stroke, "none");
    EXPECT_FLOAT_EQ(style.strokeWidth, 2);
    EXPECT_EQ(style.lineCap, 1);
    // A join that is not recognised is reported and left at -1, while the valid round cap before
    // it gives 1.
    EXPECT_EQ(style.lineJoin, -1);
    EXPECT_FLOAT_EQ(style.strokeOpacity, 0);

    const DocSVG::SVGStyle bare = DocSVG::parseStyle("");
    EXPECT_EQ(bare.fill, "") << "a style without fill asks for a black fill";
    EXPECT_EQ(bare.stroke, "");
}

TEST(SvgReader, ShapesLandScaledFromTheTopLeftWithTheirAlpha)
{
    // GoogleTest allows one capture per stream at a time, so each capture has to be collected
    // before another test starts its own.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const QString path = drawSvg("shapes.svg");
    const std::string trace = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(trace.find("move to: 28.200000 56.400000\n"), std::string::npos);
    EXPECT_NE(trace.find(" OP: -h- ARGS:  -30.000000- \n"), std::string::npos);
    EXPECT_NE(out.find("GRADIENT NOT FOUND: --0--\n"), std::string::npos) << "a plain colour is no gradient";

    const QImage image = renderPage(path);
    // Points inside and outside the shapes: (30,58) is red while (26,58), four pixels to the left,
    // is still white. The pale red at (200,100) is red at a quarter opacity over white, as 255 x
    // 0.75 is 191.
    struct Probe {
        int x, y;
        QRgb color;
    } probes[] = {
        {30, 58, qRgb(255, 0, 0)},      {110, 167, qRgb(255, 0, 0)},    {26, 58, qRgb(255, 255, 255)},
        {115, 58, qRgb(255, 255, 255)}, {200, 100, qRgb(255, 191, 191)}, {350, 100, qRgb(255, 255, 255)},
        {60, 250, qRgb(0, 0, 255)},
    };
    // Colours are compared within 10 a channel to leave room for the renderer's rounding. A
    // failure prints the pixel in hexadecimal.
    for (const Probe& probe : probes)
        EXPECT_TRUE(nearColor(image.pixel(probe.x, probe.y), probe.color, 10))
            << probe.x << "," << probe.y << " is " << std::hex << image.pixel(probe.x, probe.y);
    EXPECT_TRUE(runTool("pdftotext", {path, "-"}).contains("after the drawing")) << "the text object reopens";
}

TEST(SvgReader, GradientFillInheritsStopsAndFollowsItsAxis)
{
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const QString path = drawSvg("gradient.svg");
    // The trace is not checked, but the capture has to be ended.
    testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("found gradient: -axis-\n"), std::string::npos) << out;

    int status = 0;
    runTool("qpdf", {"--check", path}, &status);
    EXPECT_EQ(status, 0);
    const QImage image = renderPage(path);
    // The probes lie near the two ends and exactly between them: (30 + 308) / 2 is 169. The ends
    // already hold a little of the other colour, hence the tolerance of 16.
    EXPECT_TRUE(nearColor(image.pixel(30, 50), qRgb(255, 0, 0), 16));
    EXPECT_TRUE(nearColor(image.pixel(308, 50), qRgb(0, 0, 255), 16));
    const QRgb middle = image.pixel(169, 50);
    // Halfway from red to blue both channels should be about 127; the limits of 90 and 165 rule
    // out either plain colour.
    EXPECT_TRUE(qRed(middle) > 90 && qRed(middle) < 165 && qBlue(middle) > 90 && qBlue(middle) < 165)
        << std::hex << middle;
    EXPECT_TRUE(nearColor(image.pixel(169, 95), qRgb(255, 255, 255))) << "clipped to the rectangle";
}

TEST(SvgReader, BrokenInputDrawsWhatItCan)
{
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int errors = -1;
    const QString path = drawSvg("robust.svg", &errors);
    testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(errors, 0);
    // An unknown line cap and a gradient short of stops are reported as text and do not count as
    // device errors.
    EXPECT_NE(out.find("Unknown line-cap: odd"), std::string::npos);
    EXPECT_NE(out.find("not enough stops for gradient: -lonely-"), std::string::npos);
    int status = 0;
    runTool("qpdf", {"--check", path}, &status);
    EXPECT_EQ(status, 0);
    // A green pixel shows that drawing went on in spite of the faulty elements.
    EXPECT_TRUE(nearColor(renderPage(path).pixel(100, 465), qRgb(0, 255, 0), 10));

    DocOutputDevice device;
    auto page = device.newPage();
    // A file that does not exist and a null name must both leave the device usable, without an
    // error on it.
    SVGTest("/no/such/drawing.svg", 0.02, page.get());
    SVGTest(nullptr, 0.02, page.get());
    EXPECT_FALSE(device.failed());
}

// Numbers beyond a float read as 0, as those beyond a double do; path
// points that overflow in the scaling, or give a NaN once added to one
// another, are left out of the path and the rest of the page stays.
TEST(SvgReader, HugeNumbersLeaveThePageReadable)
{
    // A float ends near 3.4028e38, so 1e39 reads as 0 and 3.4e38 survives. The percent sign is
    // applied before the value is narrowed to a float, which is why 1e39% still gives 1e37.
    const std::pair<const char*, float> numbers[] = {
        {"1e39", 0}, {"-1e39", 0}, {"1e400", 0}, {"1e39%", 1e37f}, {"3.4e38", 3.4e38f}, {"50%", 0.5f},
    };
    for (const auto& c : numbers)
        EXPECT_EQ(svgtext::number(c.first), c.second) << c.first;

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int errors = -1;
    const QString path = drawSvg("huge.svg", &errors);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(qpdfCheck(path), "");
    const QString content = qdfText(path);
    // The words count only at the start or after white space or an opening bracket, with or
    // without a sign, so that a name such as /Info does not match.
    EXPECT_FALSE(content.contains(QRegularExpression("(^|[\\s\\[])[-+]?(nan|inf)",
                                                     QRegularExpression::CaseInsensitiveOption)));
    EXPECT_FALSE(content.contains("32767")) << "an overflow written as the library's largest number";
    EXPECT_TRUE(nearColor(renderPage(path).pixel(100, 465), qRgb(0, 255, 0), 10)) << "the shape after the path";
    EXPECT_TRUE(runTool("pdftotext", {path, "-"}).contains("after the drawing"));
}

TEST(SvgReader, EveryElementAddsAPath)
{
    TiXmlDocument document;
    document.Parse("<svg><g><defs/><rect x='1' y='2' width='3' height='4'/></g></svg>");
    DocSVG reader(0.02);
    // Accept walks the tree in document order and visits each element: svg, g, defs and rect make
    // four paths, with the rectangle last at index 3.
    document.Accept(&reader);
    ASSERT_EQ(reader.paths().size(), 4u);
    EXPECT_TRUE(reader.paths()[0].operations.empty());
    // The svg element has no shape, and its fill of none keeps the empty path from asking for
    // paint.
    EXPECT_EQ(reader.paths()[0].style.fill, "none");
    // A rectangle is written as a move and three relative sides; the closing Z draws the fourth.
    EXPECT_EQ(describe(reader.paths()[3].operations), "M(1,2) h(3) v(4) h(-3) Z");
}
