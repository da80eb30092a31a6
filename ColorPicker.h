#pragma once

#include <QDialog>

class Ui_PaletteEditor;

// The colour scheme editor in normal use. It binds to its form at start-up;
// the editing itself comes with the style panel's palette commands.
class PaletteEditorDialog : public QDialog {
    Q_OBJECT

public:
    explicit PaletteEditorDialog(QWidget* a_parent = nullptr);
    ~PaletteEditorDialog() override;

    void init(Ui_PaletteEditor* a_form);

private:
    Ui_PaletteEditor* ui = nullptr;
};

// The older colour scheme dialog, reachable only from the debug menu.
class ColorPicker : public QDialog {
    Q_OBJECT

public:
    explicit ColorPicker(QWidget* a_parent = nullptr);
    ~ColorPicker() override;
};
