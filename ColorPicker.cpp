#include "ColorPicker.h"

PaletteEditorDialog::PaletteEditorDialog(QWidget* a_parent)
    : QDialog(a_parent)
{
}

PaletteEditorDialog::~PaletteEditorDialog() = default;

void PaletteEditorDialog::init(Ui_PaletteEditor* a_form)
{
    ui = a_form;
}

ColorPicker::ColorPicker(QWidget* a_parent)
    : QDialog(a_parent)
{
    setModal(true);
}

ColorPicker::~ColorPicker() = default;
