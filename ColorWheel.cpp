/*
 * Renders the hue ring into a cached image and lets the mouse move a scheme's hue handles on it.
 * schemeHandleCentre maps a hue to a point and hueFractionAt maps a point back to a hue; both must
 * agree on hue 0 at the right and on clockwise growth, which follows from y pointing down. Presses
 * and moves end in dragTo, which edits m_palette, emits paletteChanged and schedules a repaint.
 */
#include "ColorWheel.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

QImage colorWheelCache;
// A global, not a member, set once the image is ready and never cleared here.
bool m_wheelCached = false;

namespace {
const float twoPi = float(2 * std::acos(-1.0));
// The wheel's geometry is fixed for its 250 x 250 pixels.
const int kWheelSize = 250;
const QPoint kCentre(125, 125);
const float kPaintRadius = 85;
const float kHitRadius = 82;
const int kHandleRadius = 9;

const int kRingMargin = 20;
const int kRingWidth = 30;
// At radius 105 the ring measures about 660 pixels around, so the 2500 rays of a 250 pixel image
// lie close enough to leave no gaps.
const int kRaysPerPixel = 10;
// Not quite a full turn: the last rays overlap the first by a hair.
const float kRayTurn = 6.284f;
const int kSmoothingGrowth = 6;
} // namespace

void makeColorWheel(int a_size, unsigned int a_background)
{
    const int m = a_size / 2;
    const int radius = m - kRingMargin;
    const int rays = kRaysPerPixel * a_size;
    QImage image(a_size, a_size, QImage::Format_ARGB32);
    image.fill(a_background);
    uint32_t* pixels = reinterpret_cast<uint32_t*>(image.bits());
    const int rowLength = image.bytesPerLine() / 4;
    for (int i = 0; i < rays; ++i) {
        const double t = double(i) / rays;
        const double angle = double(kRayTurn) * t;
        const double cs = std::cos(angle), sn = std::sin(angle);
        double x = m + radius * cs, y = m + radius * sn;
        const uint32_t colour = rgbFromHsvF(t, 1, 1, 1);
        // Each ray walks inwards one pixel per step. For size 250 it starts at radius 125 - 20 =
        // 105 and covers 30 pixels, which puts handles painted at radius 85 inside the ring.
        for (int step = 0; step < kRingWidth; ++step, x -= cs, y -= sn) {
            const int px = int(x), py = int(y);
            if (px >= 0 && py >= 0 && px < a_size && py < a_size)
                pixels[py * rowLength + px] = colour;
        }
    }
    // Up and back down with bilinear filtering smooths the ring's edges.
    const int grown = a_size + kSmoothingGrowth;
    colorWheelCache = image.scaled(grown, grown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .scaled(a_size, a_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_wheelCached = true;
}

void drawSchemeHandle(QPainter& a_painter, QPoint a_centre, bool a_base)
{
    const QColor pen = a_base ? QColor(255, 255, 255, 116) : QColor(0, 0, 0, 86);
    const QColor fill = a_base ? QColor(192, 192, 192, 116) : QColor(0, 0, 0, 86);
    a_painter.setPen(QPen(pen, 2));
    a_painter.setBrush(fill);
    a_painter.drawEllipse(a_centre.x() - kHandleRadius, a_centre.y() - kHandleRadius, 2 * kHandleRadius,
                          2 * kHandleRadius);
}

QPoint schemeHandleCentre(ColorScheme a_scheme, int a_index, QPoint a_centre, float a_radius)
{
    const float angle = a_scheme.hue(a_index) * twoPi;
    return QPoint(int(float(a_centre.x()) + a_radius * std::cos(angle)),
                  int(float(a_centre.y()) + a_radius * std::sin(angle)));
}

float hueFractionAt(QPoint a_point, QPoint a_centre)
{
    const QPoint offset = a_point - a_centre;
    // atan2 returns -pi to pi, so the fraction lies between -0.5 and 0.5: straight up is -0.25,
    // which setHue stores for hue 0 as byte 193. The centre itself gives 0.
    const double angle = std::atan2(double(offset.y()), double(offset.x()));
    return float(angle / double(twoPi));
}

ColorWheel::ColorWheel(QWidget* a_parent)
    : QWidget(a_parent)
{
}

ColorWheel::~ColorWheel() = default;

void ColorWheel::setPalette(ColorScheme a_scheme)
{
    m_palette = a_scheme;
    update();
}

void ColorWheel::setMode(int a_mode)
{
    m_palette.setMode(a_mode);
    update();
}

// Any press grabs the nearest handle (the lower index on a tie) and snaps it
// to the pointer.
void ColorWheel::mousePressEvent(QMouseEvent* a_event)
{
    const QPoint press = a_event->pos();
    int best = -1;
    int bestDistance = 1000000;
    for (int i = 0; i < m_palette.hueCount(); ++i) {
        const QPoint handle = schemeHandleCentre(m_palette, i, kCentre, kHitRadius);
        const int dx = press.x() - handle.x(), dy = press.y() - handle.y();
        const int distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    m_dragIndex = best;
    // hueCount is at least 1, so a press has a handle to move, and paletteChanged is emitted even
    // if the mouse then stays still.
    dragTo(press);
}

void ColorWheel::mouseReleaseEvent(QMouseEvent*)
{
    m_dragIndex = -1;
}

void ColorWheel::mouseMoveEvent(QMouseEvent* a_event)
{
    dragTo(a_event->pos());
}

void ColorWheel::dragTo(QPoint a_position)
{
    if (m_dragIndex < 0)
        return;
    m_palette.setHue(m_dragIndex, hueFractionAt(a_position, kCentre));
    // The new hue is stored first, since a directly connected slot runs inside emit and may read
    // palette().
    emit paletteChanged();
    update();
}

void ColorWheel::paintEvent(QPaintEvent*)
{
    // Background 0 is fully transparent, so the window shows around the ring.
    if (!m_wheelCached)
        makeColorWheel(kWheelSize, 0);
    QPainter painter(this);
    painter.drawImage(0, 0, colorWheelCache);
    for (int i = 0; i < m_palette.hueCount(); ++i)
        drawSchemeHandle(painter, schemeHandleCentre(m_palette, i, kCentre, kPaintRadius), i == 0);
}
