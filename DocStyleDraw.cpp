// The decoration a style puts on PDF pages.

#include "DocOutput.h"
#include "DocStyle.h"

namespace {
const char kClosingLine[] = "PDF created using Tarnivelle";
const float kClosingLineSize = 12;
const float kClosingLineRise = 12;  // baseline above the bottom edge
const float kClosingLineShift = 0.8f; // offset of the shadow and the light edge
} // namespace

void DocStyle::adornNewPage(DocOutputPage*) {}

void DocStyle::adornOldPage(DocOutputPage* a_page)
{
    if (!a_page)
        return;
    a_page->setFontType(FontType::Regular);
    a_page->setFontSize(kClosingLineSize);
    const float x = (a_page->width() - a_page->textWidth(kClosingLine)) / 2;
    const float y = a_page->height() - kClosingLineRise;

    a_page->setAlpha(0.5f);
    a_page->setFillColor(0x000000);
    a_page->drawText(x - kClosingLineShift, y + kClosingLineShift, kClosingLine);
    a_page->setFillColor(0xFFFFFF);
    a_page->drawText(x + kClosingLineShift, y - kClosingLineShift, kClosingLine);
    a_page->setAlpha(1);
    a_page->setFillColor(0x338496);
    a_page->drawText(x, y, kClosingLine);
}
