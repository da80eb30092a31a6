#pragma once

#include <QWidget>

// The hue ring of the palette editor, on which the scheme's hues are placed.
// It draws nothing yet; the palette editor's logic gives it its picture.
class ColorWheel : public QWidget {
    Q_OBJECT

public:
    explicit ColorWheel(QWidget* a_parent = nullptr);
    ~ColorWheel() override;
};
