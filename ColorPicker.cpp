/*
 * Shows and edits a colour scheme in a fixed-size modal dialog painted at absolute pixel
 * positions. A click on a mode button goes through setMode into m_palette; a drag on the ring
 * starts in mousePressEvent, which picks the handle, and mouseMoveEvent then writes the new hue.
 * Both paths end in update(), and paintEvent redraws everything from m_palette except the ring
 * itself, which comes from the image cache shared with ColorWheel.
 */
#include "ColorPicker.h"

#include "ColorWheel.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdlib>

namespace {
const int kWidth = 730;
const int kHeight = 435;
const QPoint kWheelOrigin(80, 35);
// The ring image is 250 pixels wide, so this is kWheelOrigin plus 125 each way: 80 + 125 = 205 and
// 35 + 125 = 160. Move both together, or handles and drags no longer match the ring.
const QPoint kWheelCentre(205, 160);
const float kPaintRadius = 85;
const float kHitRadius = 82;
const int kHandleReach = 9;
const unsigned int kRingBackground = 0xFF888888;
const QColor kBackground(0x44, 0x44, 0x44);
const QString kFontFamily = QStringLiteral("Segoe UI");
const int kTitleWeight = 200;
const int kSwatchNameWeight = 175;

// Pointer angles in degrees per mode, turned clockwise from straight up.
const int modeHandAngles[SchemeModeCount][4] = {
    {0, 0, 0, 0}, {0, 180, 0, 0}, {0, 150, 210, 0}, {0, 330, 30, 180}, {315, 45, 135, 225},
};

// Named weights of font files and their Qt 5 counterparts.
const int kFileWeights[] = {100, 200, 300, 400, 500, 600, 700, 800, 900};
// Runs parallel to kFileWeights, entry for entry; qtFontWeight interpolates between neighbours, so
// both lists must stay ascending and equally long.
const int kQtWeights[] = {QFont::Thin, QFont::ExtraLight, QFont::Light, QFont::Normal, QFont::Medium,
                          QFont::DemiBold, QFont::Bold, QFont::ExtraBold, QFont::Black};
const int kDialSize = 55;

QFont pickerFont(int a_points, int a_fileWeight)
{
    return QFont(kFontFamily, a_points, qtFontWeight(a_fileWeight), false);
}

QPixmap picture(bool a_selected, const char* a_kind)
{
    return QPixmap(QStringLiteral(":/images/images/color-%1-%2.png")
                       .arg(QLatin1String(a_kind), a_selected ? QStringLiteral("select") : QStringLiteral("deselect")));
}

// a_rowLength counts pixels, not bytes. Nothing is clipped, so the rectangle must lie inside the
// image; QRect's bottom and right are inclusive, hence the <=.
void fillRect(uint32_t* a_pixels, int a_rowLength, QRect a_rect, uint32_t a_colour)
{
    for (int y = a_rect.top(); y <= a_rect.bottom(); ++y)
        for (int x = a_rect.left(); x <= a_rect.right(); ++x)
            a_pixels[y * a_rowLength + x] = a_colour;
}
} // namespace

int qtFontWeight(int a_fileWeight)
{
    const int last = int(sizeof kFileWeights / sizeof kFileWeights[0]) - 1;
    if (a_fileWeight <= kFileWeights[0])
        return kQtWeights[0];
    for (int i = 1; i <= last; ++i)
        if (a_fileWeight <= kFileWeights[i]) {
            const int span = kFileWeights[i] - kFileWeights[i - 1];
            const int into = a_fileWeight - kFileWeights[i - 1];
            // Multiplying before dividing keeps the integer result from collapsing to 0: 175 lies
            // 75 into the span from 100 to 200, and between Thin (0) and ExtraLight (12) that
            // gives 12 * 75 / 100 = 9.
            return kQtWeights[i - 1] + (kQtWeights[i] - kQtWeights[i - 1]) * into / span;
        }
    return kQtWeights[last];
}

ModeButton::ModeButton(QWidget* a_parent, int a_mode)
    : QPushButton(a_parent), m_mode(a_mode)
{
    // Checkable buttons with the same parent then uncheck one another, which leaves one mode
    // checked at a time.
    setAutoExclusive(true);
    setCheckable(true);
    setFlat(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(45, 45);
}

ModeButton::~ModeButton() = default;

// The pointer picture is twice the dial's size, so each pointer, halved and
// turned, turns about the dial's centre.
void ModeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int x0 = (width() - kDialSize) / 2;
    const int y0 = (height() - kDialSize) / 2;
    painter.drawPixmap(x0, y0, picture(isChecked(), "dial"));
    const QPixmap pointer = picture(isChecked(), "pointer");
    if (pointer.isNull())
        return;
    const QSize half = pointer.size() * 0.5;
    for (int i = 0; i < modeHands[m_mode]; ++i) {
        const QTransform turn = QTransform().scale(0.5, 0.5).rotate(modeHandAngles[m_mode][i]);
        const QPixmap turned = pointer.transformed(turn, Qt::SmoothTransformation);
        // Turning enlarges the pixmap's bounding box around an unchanged centre, so half the
        // growth is taken off the position. A 55 pixel square turned by 45 degrees grows to about
        // 78, which moves it roughly 12 pixels up and left.
        const QSize offset = (turned.size() - half) / 2.0;
        painter.drawPixmap(x0 - offset.width(), y0 - offset.height(), turned);
    }
}

SchemeSelection::SchemeSelection(ColorPicker* a_parent)
    : QWidget(a_parent)
{
    QVBoxLayout* layout = new QVBoxLayout(this);
    for (int i = 0; i < SchemeModeCount; ++i) {
        m_buttons[i] = new ModeButton(this, i);
        // setChecked does not emit clicked, so checking button 0 below leaves the scheme alone;
        // its mode is 0 already. With the picker as context object, the connection ends when the
        // picker is destroyed.
        connect(m_buttons[i], &QPushButton::clicked, a_parent, [a_parent, i] { a_parent->setMode(i); });
        layout->addWidget(m_buttons[i]);
    }
    m_buttons[0]->setChecked(true);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

SchemeSelection::~SchemeSelection() = default;

ColorPicker::ColorPicker(QWidget* a_parent)
    : QDialog(a_parent), m_selection(this)
{
    setModal(true);
    m_selection.setGeometry(0, 0, 80, 385);
    setFixedSize(kWidth, kHeight);
    (new QPushButton(QStringLiteral("Okay"), this))->setGeometry(kWidth - 120, kHeight - 90, 100, 30);
    (new QPushButton(QStringLiteral("Cancel"), this))->setGeometry(kWidth - 120, kHeight - 50, 100, 30);
    (new QLabel(QStringLiteral("Palette's name: "), this))->setGeometry(10, kHeight - 50, 100, 30);
    (new QLineEdit(this))->setGeometry(120, kHeight - 50, kWidth - 260, 30);
}

ColorPicker::~ColorPicker() = default;

void ColorPicker::setMode(int a_mode)
{
    m_palette.setMode(a_mode);
    update();
}

// The handle painted last, the higher index, wins where handles overlap.
void ColorPicker::mousePressEvent(QMouseEvent* a_event)
{
    const QPoint press = a_event->pos();
    for (int i = m_palette.hueCount() - 1; i >= 0; --i) {
        const QPoint handle = schemeHandleCentre(m_palette, i, kWheelCentre, kHitRadius);
        // The target is a 19 pixel square around the handle. In the starting scheme hue 0 sits at
        // (205 + 82, 160), so x from 278 to 296 and y from 151 to 169 take it. A press that hits
        // no handle leaves m_dragIndex at -1, and the press alone moves nothing.
        if (std::abs(press.x() - handle.x()) <= kHandleReach && std::abs(press.y() - handle.y()) <= kHandleReach) {
            m_dragIndex = i;
            return;
        }
    }
}

void ColorPicker::mouseReleaseEvent(QMouseEvent*)
{
    m_dragIndex = -1;
}

void ColorPicker::mouseMoveEvent(QMouseEvent* a_event)
{
    if (m_dragIndex < 0)
        return;
    m_palette.setHue(m_dragIndex, hueFractionAt(a_event->pos(), kWheelCentre));
    update();
}

void ColorPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (!m_wheelCached)
        makeColorWheel(250, kRingBackground);
    painter.drawImage(kWheelOrigin, colorWheelCache);
    paintTitles(painter);
    for (int i = 0; i < m_palette.hueCount(); ++i)
        drawSchemeHandle(painter, schemeHandleCentre(m_palette, i, kWheelCentre, kPaintRadius), i == 0);
    paintPreview(painter);
    paintHueSwatches(painter);
    paintPaletteColumns(painter);
}

void ColorPicker::paintTitles(QPainter& a_painter)
{
    QFont font = pickerFont(13, kTitleWeight);
    a_painter.setFont(font);
    a_painter.setPen(Qt::white);
    a_painter.drawText(583, 50, QStringLiteral("Palette Preview"));
    font.setPixelSize(32);
    // The painter keeps its own copy of the font, so the new size counts only after a second
    // setFont.
    a_painter.setFont(font);
    a_painter.drawText(83, 25, QString::fromLatin1(m_palette.modeName()) + QStringLiteral(" Color Scheme"));
}

// The base hue's saturation and value square with its shade, tone and tint strips.
void ColorPicker::paintPreview(QPainter& a_painter)
{
    QImage image(250, 250, QImage::Format_ARGB32);
    image.fill(kRingBackground);
    uint32_t* pixels = reinterpret_cast<uint32_t*>(image.bits());
    const int rowLength = image.bytesPerLine() / 4;
    const double h0 = double(m_palette.hue(0));
    // Saturation grows downwards and value to the right: the top row runs from black through the
    // greys, and the left column is black throughout.
    for (int r = 0; r < 130; ++r)
        for (int q = 0; q < 210; ++q)
            pixels[(20 + r) * rowLength + 20 + q] =
                rgbFromHsvF(h0, double(float(r) / 130), double(float(q) / 210), 1);
    // Over ten cells t runs from 0 to 1: the first strip lowers value to black, the second fades
    // saturation while value falls to 0.4, the third fades to white. At k = 9 the cells are black,
    // grey 0x66 and white.
    for (int k = 0; k < 10; ++k) {
        const float t = float(k) / 9;
        const int left = 25 + 20 * k;
        fillRect(pixels, rowLength, QRect(left, 180, 16, 16), rgbFromHsvF(h0, 1, double(1 - t), 1));
        fillRect(pixels, rowLength, QRect(left, 200, 16, 16),
                 rgbFromHsvF(h0, double(1 - t), double(1 - 0.6f * t), 1));
        fillRect(pixels, rowLength, QRect(left, 220, 16, 16), rgbFromHsvF(h0, double(1 - t), 1, 1));
    }
    a_painter.drawImage(330, 35, image);
}

void ColorPicker::paintHueSwatches(QPainter& a_painter)
{
    a_painter.setFont(pickerFont(12, kSwatchNameWeight));
    for (int i = 0; i < m_palette.hueCount(); ++i) {
        const QColor colour = QColor::fromRgba(rgbFromHsvF(double(m_palette.hue(i)), 1, 1, 1));
        a_painter.setPen(QPen(Qt::white, 1));
        a_painter.setBrush(colour);
        a_painter.drawRect(600, 71 + 60 * i, 50, 50);
        a_painter.drawText(660, 87 + 60 * i, colour.name());
    }
}

// Neighbouring columns of one hue are painted as one wide column.
void ColorPicker::paintPaletteColumns(QPainter& a_painter)
{
    const int* columnHues = paletteColumnHues[m_palette.mode()];
    for (int k = 0; k < PaletteColumnCount; ++k) {
        const int hueIndex = columnHues[k];
        const double h = double(m_palette.hue(hueIndex));
        const float darken = 0.15f;
        const QColor base = QColor::fromRgba(rgbFromHsvF(h, double(1 - darken), 1 - 0.6 * double(darken), 1));
        const int x0 = 100 + 116 * k;
        int x1 = x0 + 112;
        // Each joined column adds the 116 pixel pitch and advances k, so the outer loop skips it;
        // the closing -1 ends the run at the last column. Row {0, 0, 0, 1, -1} gives one column
        // from 100 to 444 and one from 448 to 560.
        for (; columnHues[k + 1] == hueIndex; ++k)
            x1 += 116;
        const int width = x1 - x0;
        a_painter.fillRect(x0, 295, width, 50, base);
        // Widths are 112 plus multiples of 116, all divisible by 4, so the four shades fill the
        // column exactly: 344 gives 86 each.
        const int quarter = width / 4;
        for (int j = 0; j < 4; ++j)
            a_painter.fillRect(x0 + quarter * j, 345, quarter, 25,
                               QColor::fromRgba(rgbFromHsvF(h, double(shadeSaturationScale[j]),
                                                            double(shadeValueScale[j]), 1)));
    }
}
