/*
 * Draws text and vector figures on one PDF page through libharu, and turns the caller's y, counted
 * down from the top edge, into the library's upward y with flip. The constructor adds the page and
 * begins a text object that stays open between calls; figures run inside outsideText, which ends
 * it, draws and begins it again. Text is measured and drawn in the font applyFont last set, so
 * that call comes first. Drawing does nothing once the document has failed or been closed, and
 * coordinates that are not finite are dropped. The destructor ends the text and hands the page to
 * the document for finishing.
 */
#include "DocOutput.h"
#include "DocOutputPrivate.h"
#include "StringUtils.h"
#include "hpdfx_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
// The library refuses sizes outside 0 to 300 and would fail the document.
constexpr float kLargestFontSize = 300;
// The library refuses texts of 64 KiB or more; longer ones go in pieces.
constexpr size_t kLongestPiece = 16384;

// Calls a_each(piece, last) for each piece of a text in order.
template <typename Each>
void forEachPiece(const char* a_text, Each a_each)
{
    size_t length = std::strlen(a_text);
    // A text of up to 16384 bytes is passed on without a copy. An empty text also takes this way
    // and gives one call with last true.
    if (length <= kLongestPiece)
        return a_each(a_text, true);
    for (const char* at = a_text; length > 0;) {
        const size_t n = utf8Prefix(at, length, kLongestPiece);
        // The temporary string ends the piece with a null byte and lives only for this call, so
        // a_each must not keep the pointer. If each cut takes the full limit, 40000 bytes go as
        // 16384, 16384 and 7232, with last true for the third.
        a_each(std::string(at, n).c_str(), n == length);
        at += n;
        length -= n;
    }
}
} // namespace

bool allFinite(std::initializer_list<float> a_values)
{
    for (float value : a_values)
        if (!std::isfinite(value))
            return false;
    return true;
}

void DocOutputPage::Pimpl::applyFont(FontType a_type)
{
    // Measuring and drawing both pass through here, so a size of 400 is measured as well as drawn
    // at 300.
    const float size = std::min(fontSize, kLargestFontSize);
    // The applied values start at -1, which matches no type, so the first call on a page sets the
    // font.
    if (int(a_type) == appliedFontType && size == appliedFontSize)
        return;
    HPDFX_Page_SetFontAndSize(page, document->font(a_type), size);
    appliedFontType = int(a_type);
    appliedFontSize = size;
}

// Courier shows only its single-byte encoding; other characters are drawn
// and measured in the body face rather than as whatever glyph their bytes name.
float DocOutputPage::Pimpl::monospaceWidth(const char* a_text)
{
    float width = 0;
    for (const MonospaceRun& run : splitMonospaceText(*document, a_text)) {
        applyFont(run.encoded ? FontType::Monospace : FontType::Regular);
        // The run is measured while its own font is applied. Afterwards the last run's font stays
        // set, which is harmless to later text, as that applies its font again.
        width += plainWidth(run.bytes.c_str());
    }
    return width;
}

void DocOutputPage::Pimpl::drawMonospace(float a_x, float a_y, const char* a_text)
{
    for (const MonospaceRun& run : splitMonospaceText(*document, a_text)) {
        applyFont(run.encoded ? FontType::Monospace : FontType::Regular);
        plainDraw(a_x, a_y, run.bytes.c_str());
        // The next run starts where this one ends. The width has to be taken before the next
        // applyFont changes the font.
        a_x += plainWidth(run.bytes.c_str());
    }
}

float DocOutputPage::Pimpl::plainWidth(const char* a_text)
{
    float width = 0;
    forEachPiece(a_text, [&](const char* a_piece, bool) { width += HPDFX_Page_TextWidth(page, a_piece); });
    return width;
}

void DocOutputPage::Pimpl::plainDraw(float a_x, float a_y, const char* a_text)
{
    forEachPiece(a_text, [&](const char* a_piece, bool a_last) {
        HPDFX_Page_TextOut(page, a_x, a_y, a_piece);
        // a_x is the by-value parameter captured by reference, so it carries the position from
        // piece to piece. The last piece needs no measuring, as nothing follows it.
        if (!a_last)
            a_x += HPDFX_Page_TextWidth(page, a_piece);
    });
}

DocOutputPage::DocOutputPage(DocOutputDevice& a_device) : m(new Pimpl)
{
    m->device = &a_device;
    m->document = a_device.m->document;
    // The page stays null, so usable() is false and later drawing calls return early.
    if (!m->document->usable())
        return; // a failed document gets no further pages
    m->page = HPDF_AddPage(m->document->pdf);
    if (m->page)
        HPDFX_Page_BeginText(m->page);
}

DocOutputPage::~DocOutputPage()
{
    if (!m->usable())
        return;
    // The text object is ended before finishPage, since the page's contents are compressed there
    // and nothing may be added afterwards.
    HPDFX_Page_EndText(m->page);
    m->document->finishPage(m->page);
}

HPDF_Doc DocOutputPage::doc() const { return m->document->pdf; }
// The library frees its pages with the document, so after close() the stored handle must not be
// given out.
HPDF_Page DocOutputPage::page() const { return m->document->pdf ? m->page : nullptr; }
// Only a closed document or a missing page gives the fixed size. A document that has failed but is
// still open reports its real one.
float DocOutputPage::width() const { return m->document->pdf && m->page ? HPDF_Page_GetWidth(m->page) : 595; }
float DocOutputPage::height() const { return m->document->pdf && m->page ? HPDF_Page_GetHeight(m->page) : 841; }
bool DocOutputPage::usable() const { return m->usable(); }

void DocOutputPage::setFontType(FontType a_type)
{
    if (int(a_type) >= 0 && int(a_type) < FontTypeCount)
        m->fontType = a_type;
}

// Any value is stored. textWidth and drawText test !(fontSize > 0), which turns away zero,
// negative sizes and NaN alike.
void DocOutputPage::setFontSize(float a_size) { m->fontSize = a_size; }

float DocOutputPage::textWidth(const char* a_text)
{
    if (!a_text || !m->usable() || !(m->fontSize > 0))
        return 0;
    if (m->fontType == FontType::Monospace)
        return m->monospaceWidth(a_text);
    m->updateFont();
    // The key holds the applied type and size, so updateFont must come first. Requests for sizes
    // 300 and 400 therefore share one table.
    std::unordered_map<std::string, float>& widths = m->document->widths[{m->appliedFontType, m->appliedFontSize}];
    auto found = widths.find(a_text);
    if (found == widths.end())
        found = widths.emplace(a_text, m->plainWidth(a_text)).first;
    return found->second;
}

void DocOutputPage::drawText(float a_x, float a_y, const char* a_text)
{
    if (!a_text || !m->usable() || !(m->fontSize > 0))
        return;
    // flip reads the page height from the library, so it may run only after the usable() check.
    const float y = m->flip(a_y);
    if (!allFinite({a_x, y}))
        return;
    if (m->fontType == FontType::Monospace)
        return m->drawMonospace(a_x, y, a_text);
    m->updateFont();
    m->plainDraw(a_x, y, a_text);
}

// Each channel is scaled from 0..255 to 0..1: in 0x336699 red is 0x33, or 51, which gives 0.2.
static float red(unsigned a_rgb) { return float((a_rgb >> 16) & 0xFF) / 255.0f; }
static float green(unsigned a_rgb) { return float((a_rgb >> 8) & 0xFF) / 255.0f; }
static float blue(unsigned a_rgb) { return float(a_rgb & 0xFF) / 255.0f; }

// Styles set colours and widths before every run; an operator that repeats
// the current state only makes the page longer.
static bool sameColor(HPDF_ColorSpace a_space, HPDF_RGBColor a_color, unsigned a_rgb)
{
    // Exact float comparison suffices because the setters pass values from these same helpers. The
    // colour space is compared too, as the RGB values say nothing about a colour set in another
    // space.
    return a_space == HPDF_CS_DEVICE_RGB && a_color.r == red(a_rgb) && a_color.g == green(a_rgb) &&
           a_color.b == blue(a_rgb);
}

void DocOutputPage::setFillColor(unsigned a_rgb)
{
    if (m->usable() && !sameColor(HPDF_Page_GetFillingColorSpace(m->page), HPDF_Page_GetRGBFill(m->page), a_rgb))
        HPDF_Page_SetRGBFill(m->page, red(a_rgb), green(a_rgb), blue(a_rgb));
}

void DocOutputPage::setPenColor(unsigned a_rgb)
{
    if (m->usable() && !sameColor(HPDF_Page_GetStrokingColorSpace(m->page), HPDF_Page_GetRGBStroke(m->page), a_rgb))
        HPDF_Page_SetRGBStroke(m->page, red(a_rgb), green(a_rgb), blue(a_rgb));
}

void DocOutputPage::setPenWidth(float a_width)
{
    if (!std::isfinite(a_width))
        return;
    const float width = std::max(a_width, 0.0f);
    if (m->usable() && HPDF_Page_GetLineWidth(m->page) != width)
        HPDF_Page_SetLineWidth(m->page, width);
}

void DocOutputPage::setPenStyle(unsigned) {}

void DocOutputPage::setAlpha(float a_alpha)
{
    // The text object is already ended when setAlphaPenFill runs, so it takes its direct branch
    // and does not end the text a second time.
    m->outsideText([&] { setAlphaPenFill(a_alpha, a_alpha); });
}

void DocOutputPage::setAlphaPenFill(float a_strokeAlpha, float a_fillAlpha)
{
    if (!m->usable())
        return;
    // NaN fails both comparisons and becomes 0, so 1.5 gives 1, -0.2 gives 0 and NaN gives 0.
    auto clamp = [](float a_alpha) { return a_alpha >= 0 && a_alpha <= 1 ? a_alpha : a_alpha > 1 ? 1.0f : 0.0f; };
    HPDF_ExtGState state = m->document->alphaState(clamp(a_strokeAlpha), clamp(a_fillAlpha));
    if (!state)
        return;
    // The library takes graphics states only outside a text object.
    if (HPDF_Page_GetGMode(m->page) == HPDF_GMODE_TEXT_OBJECT)
        m->outsideText([&] { HPDF_Page_SetExtGState(m->page, state); });
    else
        HPDF_Page_SetExtGState(m->page, state);
}

void DocOutputPage::drawLine(float a_x1, float a_y1, float a_x2, float a_y2)
{
    if (!m->usable())
        return;
    const float y1 = m->flip(a_y1), y2 = m->flip(a_y2);
    if (!allFinite({a_x1, y1, a_x2, y2}))
        return;
    m->outsideText([&] {
        HPDF_Page_MoveTo(m->page, a_x1, y1);
        HPDF_Page_LineTo(m->page, a_x2, y2);
        HPDF_Page_Stroke(m->page);
    });
}

void DocOutputPage::drawRect(float a_x, float a_y, float a_width, float a_height)
{
    if (!m->usable())
        return;
    // a_y is the top edge, while the library wants the lower left corner: on a page 841 high, y
    // 100 and height 50 give 841 - 100 - 50 = 691.
    const float bottom = m->flip(a_y) - a_height;
    if (!allFinite({a_x, bottom, a_width, a_height}))
        return;
    m->outsideText([&] {
        HPDF_Page_Rectangle(m->page, a_x, bottom, a_width, a_height);
        HPDF_Page_FillStroke(m->page);
    });
}

void DocOutputPage::drawPolygon(const float* a_points, int a_count)
{
    // The points are x, y pairs, so a_points must hold 2 * a_count floats.
    if (!a_points || a_count < 1 || !m->usable())
        return;
    // One point the page cannot hold leaves out the whole figure rather
    // than drawing another one.
    for (int i = 0; i < a_count; i++)
        if (!allFinite({a_points[2 * i], m->flip(a_points[2 * i + 1])}))
            return;
    m->outsideText([&] {
        HPDF_Page_MoveTo(m->page, a_points[0], m->flip(a_points[1]));
        for (int i = 1; i < a_count; i++)
            HPDF_Page_LineTo(m->page, a_points[2 * i], m->flip(a_points[2 * i + 1]));
        HPDF_Page_ClosePathFillStroke(m->page);
    });
}

void DocOutputPage::drawCircle(float a_x, float a_y, float a_radius)
{
    if (!m->usable())
        return;
    const float y = m->flip(a_y);
    if (!allFinite({a_x, y, a_radius}))
        return;
    m->outsideText([&] {
        HPDF_Page_Circle(m->page, a_x, y, a_radius);
        HPDF_Page_FillStroke(m->page);
    });
}

// A figure drawn after this begins the text object again, as outsideText does so whenever the
// document is still usable.
void DocOutputPage::endText()
{
    if (m->usable())
        HPDFX_Page_EndText(m->page);
}

void DocOutputPage::beginText()
{
    if (m->usable())
        HPDFX_Page_BeginText(m->page);
}
