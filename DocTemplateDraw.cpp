// Drawing a template's items on a PDF page.

#include "DocOutput.h"
#include "DocSVG.h"
#include "DocTemplate.h"

#include <cstdio>

namespace {
// Template drawings are read with this scale.
const double kSvgScale = 0.02;

// Gives the text before the last slash or backslash: "a/b/c.template" gives "a/b".
std::string dirName(const std::string& a_path)
{
    const size_t slash = a_path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : a_path.substr(0, slash);
}

// The size test comes first because the subtraction would wrap around for a text shorter than the
// suffix. Case counts: "logo.SVG" is handed to drawImage.
bool endsWith(const std::string& a_text, const std::string& a_suffix)
{
    return a_text.size() >= a_suffix.size() &&
           a_text.compare(a_text.size() - a_suffix.size(), a_suffix.size(), a_suffix) == 0;
}

// A template named without a folder ("items.template") lies in the current
// folder, and so do its pictures.
std::string picturePath(const DocTemplateItem& a_item)
{
    // An empty dirName would not do as the test: "/items.template" gives one too, yet its pictures
    // need the leading "/".
    if (DocTemplate::m_currentFile.find_first_of("/\\") == std::string::npos)
        return a_item.file;
    return dirName(DocTemplate::m_currentFile) + "/" + a_item.file;
}

// Anchor on the page from align, anchor of the text from itemAlign.
void drawLabel(DocOutputPage& a_page, const DocTemplateItem& a_item)
{
    a_page.setFontType(FontType::Regular);
    const float W = a_page.width(), H = a_page.height();
    const int32_t align = a_item.align, itemAlign = a_item.itemAlign;
    const float ax = align & Align::Right ? W : align & Align::HCenter ? 0.5f * W : 0;
    const float ay = align & Align::Bottom ? H : align & Align::VCenter ? 0.5f * H : 0;
    // The width depends on the font, so the type set above and the size set by Apply must be in
    // place before measuring.
    const float tw = a_page.textWidth(a_item.text.c_str());
    // With both anchors at the right, a page 600 wide, a text 100 wide and pos.x of -20, the text
    // starts at 600 - 100 - 20 = 480.
    const float ix = itemAlign & Align::Right ? tw : itemAlign & Align::HCenter ? 0.5f * tw : 0;
    // Negative because y grows downwards: a label of size 12 anchored by its top at the page top
    // is drawn at y = 12 + pos.y.
    const float iy = itemAlign & Align::Bottom ? 0 : itemAlign & Align::VCenter ? -0.5f * a_item.fontSize
                                                                               : -a_item.fontSize;
    a_page.drawText((ax - ix) + a_item.pos.x, (ay - iy) + a_item.pos.y, a_item.text.c_str());
}

void drawPolygon(DocOutputPage& a_page, const DocTemplateItem& a_item)
{
    if (a_item.points.empty())
        return;
    std::vector<float> coordinates;
    for (const Point& point : a_item.points) {
        coordinates.push_back(point.x);
        coordinates.push_back(point.y);
    }
    // The second argument counts corners, which is half the number of floats.
    a_page.drawPolygon(coordinates.data(), int(a_item.points.size()));
}

void drawPicture(DocOutputPage& a_page, const DocTemplateItem& a_item, bool a_background)
{
    const std::string path = picturePath(a_item);
    if (endsWith(path, ".svg")) {
        if (!a_background)
            std::printf("Looks like an SVG -%s-\n", path.c_str());
        SVGTest(path.c_str(), kSvgScale, &a_page);
    } else if (a_background) {
        a_page.drawImage(path.c_str(), 0, 0, a_page.width(), a_page.height());
    } else {
        a_page.drawImage(path.c_str(), a_item.pos.x, a_item.pos.y, a_item.size.x, a_item.size.y);
    }
}
} // namespace

void DocTemplate::Apply(DocOutputPage* a_page)
{
    if (!a_page)
        return;
    // List order is drawing order, so a later item covers an earlier one.
    for (const DocTemplateItem& item : m_items) {
        a_page->setFontSize(item.fontSize);
        a_page->setFillColor(item.fillColor);
        a_page->setPenColor(item.penColor);
        a_page->setPenWidth(item.penWidth);
        a_page->setPenStyle(unsigned(item.penStyle));
        a_page->setAlpha(item.alpha);
        switch (item.type) {
        case DocItemType::Label: drawLabel(*a_page, item); break;
        case DocItemType::Polygon: drawPolygon(*a_page, item); break;
        case DocItemType::Background: drawPicture(*a_page, item, true); break;
        case DocItemType::Image: drawPicture(*a_page, item, false); break;
        default: break;
        }
    }
    // OpenPage sets an alpha after this call only if one is pending, so the last item's
    // transparency would otherwise carry over into the document's text.
    a_page->setAlpha(1);
}
