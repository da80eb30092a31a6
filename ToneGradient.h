#pragma once

#include <QWidget>

// The saturation and value field of the palette editor.
// It draws nothing yet; the palette editor's logic gives it its picture.
class ToneGradient : public QWidget {
    Q_OBJECT

public:
    explicit ToneGradient(QWidget* a_parent = nullptr);
    ~ToneGradient() override;
};
