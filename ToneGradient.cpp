/*
 * Paints the saturation and value field and turns mouse positions into levels. m_palette is the
 * state that painting, mouse input and the two update methods share. Press and release go through
 * mouseMoveEvent, which sets the levels and emits paletteChanged; the update methods only repaint.
 */
#include "ToneGradient.h"

#include "ColorWheel.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const int kValueSteps = 32;
const int kSaturationSteps = 256;
} // namespace

ToneGradient::ToneGradient(QWidget* a_parent)
    : QWidget(a_parent)
{
}

ToneGradient::~ToneGradient() = default;

void ToneGradient::updatePalette(ColorScheme a_scheme)
{
    // The assignment below replaces the whole scheme, so the levels are saved first.
    const int saturation = m_palette.saturationLevel();
    const int value = m_palette.valueLevel();
    m_palette = a_scheme;
    m_palette.setSaturationLevel(saturation);
    m_palette.setValueLevel(value);
    update();
}

void ToneGradient::updateShades(ColorScheme a_scheme)
{
    m_palette.setSaturationLevel(a_scheme.saturationLevel());
    m_palette.setValueLevel(a_scheme.valueLevel());
    update();
}

void ToneGradient::mousePressEvent(QMouseEvent* a_event)
{
    mouseMoveEvent(a_event);
}

void ToneGradient::mouseReleaseEvent(QMouseEvent* a_event)
{
    mouseMoveEvent(a_event);
}

// Positions outside the field count as its nearest edge.
void ToneGradient::mouseMoveEvent(QMouseEvent* a_event)
{
    if (width() <= 0 || height() <= 0)
        return;
    const int x = qBound(0, a_event->pos().x(), width() - 1);
    const int y = qBound(0, a_event->pos().y(), height() - 1);
    // x is at most width() - 1, so the level stays below kValueSteps: at width 320, x = 319 gives
    // 31. The saturation level likewise ends at 255.
    m_palette.setValueLevel(kValueSteps * x / width());
    m_palette.setSaturationLevel(kSaturationSteps * y / height());
    emit paletteChanged();
    update();
}

void ToneGradient::paintEvent(QPaintEvent*)
{
    const int w = width(), h = height();
    const double baseHue = double(m_palette.hue(0));
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        const float saturation = float(y) / float(h);
        for (int x = 0; x < w; ++x)
            row[x] = rgbFromHsvF(baseHue, double(saturation), double(float(x) / float(w)), 1);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image);
    // Reverses the mouse mapping, rounded down to the start of a step: level 31 at width 320 puts
    // the marker at 310.
    const QPoint marker(m_palette.valueLevel() * w / kValueSteps, m_palette.saturationLevel() * h / kSaturationSteps);
    drawSchemeHandle(painter, marker, true);
}
