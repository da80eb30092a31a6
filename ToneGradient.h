#pragma once

#include "ColorScheme.h"

#include <QWidget>

// The saturation and value field of the palette editor for the scheme's base
// hue: saturation grows downward, value to the right. Its own levels are the
// scheme's saturation and value; mode, base hue and spread follow the wheel.
class ToneGradient : public QWidget {
    Q_OBJECT

public:
    explicit ToneGradient(QWidget* a_parent = nullptr);
    ~ToneGradient() override;

    // The complete scheme: the wheel's hues with the gradient's levels.
    ColorScheme palette() const { return m_palette; }
    // Takes mode, base hue and spread; keeps the levels.
    void updatePalette(ColorScheme a_scheme);
    // Takes the saturation and value levels; keeps the rest.
    void updateShades(ColorScheme a_scheme);

signals:
    // Mouse edits only: every press, drag step and release.
    void paletteChanged();

protected:
    void mousePressEvent(QMouseEvent* a_event) override;
    void mouseReleaseEvent(QMouseEvent* a_event) override;
    void mouseMoveEvent(QMouseEvent* a_event) override;
    void paintEvent(QPaintEvent* a_event) override;

private:
    ColorScheme m_palette{0x1FFF0A00};
};
