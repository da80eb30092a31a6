// Pictures, annotations and shadings of a page.

#include "DocOutput.h"
#include "DocOutputPrivate.h"
#include "hpdfx_graphics.h"
#include "hpdfx_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Keeps a null path away from printf, whose %s must not be given a null pointer.
const char* shown(const char* a_path) { return a_path ? a_path : "null"; }

// An annotation's rectangle and a shading's numbers are PDF objects, which
// the library keeps only within +-32767: one beyond fails the whole save,
// so the object is left out with a line saying so (false).
bool fitsObject(const char* a_what, std::initializer_list<float> a_values)
{
    for (float value : a_values) {
        if (!HPDFX_RealInRange(value)) {
            std::printf("%s lies beyond %d points; it is left out\n", a_what, int(HPDF_LIMIT_MAX_REAL));
            return false;
        }
    }
    return true;
}
} // namespace

bool DocOutputPage::imageSize(const char* a_path, float& a_width, float& a_height)
{
    // Both sizes are cleared first, so every failing return leaves them at 0.
    a_width = 0;
    a_height = 0;
    if (!fileExists(a_path)) {
        std::printf("image file does not exist: %s\n", shown(a_path));
        return false;
    }
    if (!m->usable())
        return false; // the document is gone or failed, which was reported
    bool loaded = false;
    HPDF_Image image = m->device->loadImage(a_path, loaded);
    if (!loaded) {
        std::printf("image file couldn't be loaded: %s\n", a_path);
        return false;
    }
    HPDF_Point size{0, 0};
    if (HPDF_Image_GetSize2(image, &size) != HPDF_OK) {
        // Clears the library's error, as one picture without a readable size would otherwise make
        // the document unusable for all later drawing.
        m->document->recover();
        std::printf("image size couldn't be determined: %s\n", a_path);
        return false;
    }
    a_width = size.x;
    a_height = size.y;
    return true;
}

void DocOutputPage::drawImage(const char* a_path, float a_x, float a_y, float a_width, float a_height)
{
    if (!fileExists(a_path)) {
        std::printf("image file does not exist: %s\n", shown(a_path));
        return;
    }
    bool loaded = false;
    // The device is asked only while the page is usable. Otherwise loaded stays false and the
    // function returns below.
    HPDF_Image image = m->usable() ? m->device->loadImage(a_path, loaded) : nullptr;
    if (!loaded) {
        // Asked again because loading may itself have failed the document; the message is for a
        // picture that failed while the document lives on.
        if (m->usable())
            std::printf("image file couldn't be loaded: %s\n", a_path);
        return;
    }
    // a_y is the picture's top edge, but the library places it by its lower left corner.
    const float bottom = m->flip(a_y) - a_height;
    if (!allFinite({a_x, bottom, a_width, a_height}))
        return;
    m->outsideText([&] { HPDF_Page_DrawImage(m->page, image, a_x, bottom, a_width, a_height); });
}

void DocOutputPage::startLink(const std::string& a_url, float a_x, float a_y)
{
    // A link wrapped over several lines starts once per line: say it once.
    if (a_url.size() > HPDF_LIMIT_MAX_STRING_LEN && a_url != m->linkUrl)
        std::printf("a link address is longer than %u bytes; the link is left out\n",
                    unsigned(HPDF_LIMIT_MAX_STRING_LEN));
    // Replaces the address only after the comparison above. endLink leaves it set, which is how
    // the next line of a wrapped link is recognised as the same one.
    m->linkUrl = a_url;
    m->linkX = a_x;
    m->linkY = a_y;
}

void DocOutputPage::endLink(float a_x, float a_y)
{
    // libharu refuses an empty address or one longer than its strings take,
    // and would fail the whole document; the linked text stays.
    if (m->linkUrl.empty())
        return;
    // An address that is too long was already reported by startLink, so it is dropped silently
    // here.
    if (m->linkUrl.size() > HPDF_LIMIT_MAX_STRING_LEN || !m->usable())
        return;
    // The start point supplies left and bottom, the end point right and top, with both heights
    // flipped.
    const HPDF_Rect rect{m->linkX, m->flip(m->linkY), a_x, m->flip(a_y)};
    if (!allFinite({rect.left, rect.bottom, rect.right, rect.top}) ||
        !fitsObject("a link", {rect.left, rect.bottom, rect.right, rect.top}))
        return;
    m->outsideText([&] { HPDF_Page_CreateURILinkAnnot(m->page, rect, m->linkUrl.c_str()); });
}

void DocOutputPage::drawCheckBox(bool a_checked, float a_x, float a_y, float a_width, float a_height)
{
    if (!m->usable())
        return;
    const HPDF_Rect rect{a_x, m->flip(a_y), a_x + a_width, m->flip(a_y + a_height)};
    // Width and height are checked as well as the edges, since two edges within range can lie too
    // far apart: -20000 and 20000 are 40000 from each other.
    if (!allFinite({rect.left, rect.bottom, rect.right, rect.top}) ||
        !fitsObject("a check box", {rect.left, rect.bottom, rect.right, rect.top, std::fabs(rect.right - rect.left),
                                    std::fabs(rect.top - rect.bottom)}))
        return;
    m->outsideText([&] {
        HPDF_Annotation box = HPDFX_Page_CreateCheckBoxAnnot(m->page, a_checked ? HPDF_TRUE : HPDF_FALSE, rect);
        // The annotation is also entered in the document as a form field, which is possible only
        // if it was created.
        if (box)
            HPDFX_Doc_AddCheckBoxField(m->document->pdf, box);
    });
}

void DocOutputPage::setGradient(const HPDF_GradientStop* a_stops, unsigned a_count, float a_x0, float a_y0,
                                float a_x1, float a_y1)
{
    // Unlike the points of drawLine, the two axis points go to the library without flip, so they
    // count y upward from the bottom. The text object is left as the caller has it, since
    // outsideText is not used here.
    if (!m->usable() || !a_stops || !allFinite({a_x0, a_y0, a_x1, a_y1}))
        return;
    // All offsets must be finite, the first and last included, although the range check further
    // down covers only those between them.
    for (unsigned i = 0; i < a_count; i++)
        if (!std::isfinite(a_stops[i].offset))
            return;
    if (a_count < 2)
        return; // no shading is made
    if (!fitsObject("a gradient", {a_x0, a_y0, a_x1, a_y1}))
        return;
    // The offsets between the first and the last stop bound its colour steps.
    for (unsigned i = 1; i + 1 < a_count; i++)
        if (!fitsObject("a gradient", {a_stops[i].offset}))
            return;
    HPDF_Shading shading = HPDFX_LinearGradient_New(m->document->pdf, a_stops, a_count, a_x0, a_y0, a_x1, a_y1);
    if (shading)
        HPDFX_Page_SetShading(m->page, shading);
}

void DocOutputPage::drawTriangles(const float* a_points, int a_count, const unsigned char* a_colors, int a_stride)
{
    // A mesh needs at least one whole triangle. a_points holds 2 * a_count floats, passed on
    // without flip.
    if (!m->usable() || !a_points || !a_colors || a_count < 3)
        return;
    for (int i = 0; i < 2 * a_count; i++)
        if (!std::isfinite(a_points[i]))
            return;
    // Finds the bounding box, which the shading is created with as its coordinate range. NaN was
    // ruled out above, as it would make min and max depend on the order of the points.
    float xMin = a_points[0], xMax = a_points[0], yMin = a_points[1], yMax = a_points[1];
    for (int i = 1; i < a_count; i++) {
        xMin = std::min(xMin, a_points[2 * i]);
        xMax = std::max(xMax, a_points[2 * i]);
        yMin = std::min(yMin, a_points[2 * i + 1]);
        yMax = std::max(yMax, a_points[2 * i + 1]);
    }
    // Checking the four extremes is enough, as all other coordinates lie between them.
    if (!fitsObject("a triangle mesh", {xMin, xMax, yMin, yMax}))
        return;
    // Saves the graphics state so that what the shading changes ends with this mesh. The matching
    // restore below also runs when no shading could be made, which keeps the pair balanced.
    HPDFX_Page_GSave(m->page);
    HPDF_Shading shading = HPDFX_Shading_New(m->document->pdf, HPDFX_SHADING_FREE_FORM_TRIANGLE_MESH,
                                             HPDF_CS_DEVICE_RGB, xMin, xMax, yMin, yMax);
    for (int i = 0; shading && i < a_count; i++) {
        // a_stride is the distance in bytes between the colours of two vertices, of which three
        // are read. With a stride of 4, vertex 2 reads bytes 8 to 10 and byte 11 is skipped.
        const unsigned char* rgb = a_colors + i * a_stride;
        // The first three vertices form a triangle; each later one joins the first and last
        // corners of the triangle before it. The points are thus a fan around vertex 0: five of
        // them give 0-1-2, 0-2-3 and 0-3-4.
        const auto flag = i < 3 ? HPDFX_FREE_FORM_TRI_MESH_EDGEFLAG_NO_CONNECTION : HPDFX_FREE_FORM_TRI_MESH_EDGEFLAG_AC;
        HPDFX_Shading_AddVertexRGB(shading, flag, a_points[2 * i], a_points[2 * i + 1], rgb[0], rgb[1], rgb[2]);
    }
    if (shading)
        HPDFX_Page_SetShading(m->page, shading);
    // A library error in the steps above makes the document unusable, and then no further operator
    // is written.
    if (m->usable())
        HPDFX_Page_GRestore(m->page);
}
