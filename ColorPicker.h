#pragma once

#include "ColorScheme.h"
#include "PaletteEditorDialog.h"

#include <QDialog>
#include <QPushButton>

class ColorPicker;

// Qt 5 weighs fonts from 0 to 99; the picker's weights are on the 100 to 900
// scale of font files, mapped here between the named weights of both scales.
int qtFontWeight(int a_fileWeight);

// One scheme mode button of the picker: a dial with one pointer per hue.
class ModeButton : public QPushButton {
public:
    ModeButton(QWidget* a_parent, int a_mode);
    ~ModeButton() override;

protected:
    void paintEvent(QPaintEvent* a_event) override;

private:
    int m_mode;
};

// The picker's column of five mode buttons; a click sets the picker's mode.
class SchemeSelection : public QWidget {
public:
    explicit SchemeSelection(ColorPicker* a_parent);
    ~SchemeSelection() override;

    ModeButton* button(int a_mode) const { return m_buttons[a_mode]; }

private:
    ModeButton* m_buttons[SchemeModeCount] = {};
};

// The older, self-painted colour scheme dialog, reachable only from the debug
// menu. It edits the hues of its own scheme; nothing reads its result.
class ColorPicker : public QDialog {
    Q_OBJECT

public:
    explicit ColorPicker(QWidget* a_parent = nullptr);
    ~ColorPicker() override;

    ColorScheme scheme() const { return m_palette; }
    SchemeSelection& selection() { return m_selection; }

public slots:
    void setMode(int a_mode);

protected:
    void mousePressEvent(QMouseEvent* a_event) override;
    void mouseReleaseEvent(QMouseEvent* a_event) override;
    void mouseMoveEvent(QMouseEvent* a_event) override;
    void paintEvent(QPaintEvent* a_event) override;

private:
    void paintTitles(QPainter& a_painter);
    void paintPreview(QPainter& a_painter);
    void paintHueSwatches(QPainter& a_painter);
    void paintPaletteColumns(QPainter& a_painter);

    int m_dragIndex = -1;
    ColorScheme m_palette{0x00000A00};
    SchemeSelection m_selection;
};
