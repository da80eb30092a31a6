#pragma once

#include "ColorScheme.h"

#include <QImage>
#include <QWidget>

class QPainter;

// The hue ring, rendered once per process by whichever widget paints first
// (at that widget's size and background) and shared by all of them.
extern QImage colorWheelCache;
extern bool m_wheelCached;
void makeColorWheel(int a_size, unsigned int a_background);

// The handle look of the wheel, the gradient and the scheme picker: the base
// hue's handle light, the others dark.
void drawSchemeHandle(QPainter& a_painter, QPoint a_centre, bool a_base);
// The centre of hue handle a_index about a_centre at a_radius pixels.
QPoint schemeHandleCentre(ColorScheme a_scheme, int a_index, QPoint a_centre, float a_radius);
// The hue a drag to a_point gives, as a fraction of a turn about a_centre:
// 0 to the right, growing clockwise on screen, negative above the centre.
float hueFractionAt(QPoint a_point, QPoint a_centre);

// The hue ring of the palette editor with one handle per hue of the scheme;
// a press snaps the nearest handle to the pointer and a drag moves it.
class ColorWheel : public QWidget {
    Q_OBJECT

public:
    explicit ColorWheel(QWidget* a_parent = nullptr);
    ~ColorWheel() override;

    // The scheme word, beside the widget's colour palette of the same names.
    ColorScheme palette() const { return m_palette; }
    void setPalette(ColorScheme a_scheme);

public slots:
    void setMode(int a_mode);

signals:
    // Mouse edits only; the setters never emit it.
    void paletteChanged();

protected:
    void mousePressEvent(QMouseEvent* a_event) override;
    void mouseReleaseEvent(QMouseEvent* a_event) override;
    void mouseMoveEvent(QMouseEvent* a_event) override;
    void paintEvent(QPaintEvent* a_event) override;

private:
    void dragTo(QPoint a_position);

    int m_dragIndex = -1;
    ColorScheme m_palette{0x00000A00};
};
