#pragma once

#include "ColorScheme.h"

#include <QDialog>
#include <QLabel>
#include <vector>

class Ui_PaletteEditor;

// The colour scheme editor in normal use. It holds no scheme of its own: the
// wheel carries mode, base hue and spread, the gradient saturation and value,
// and every swatch is recomputed from the two.
class PaletteEditorDialog : public QDialog {
    Q_OBJECT

public:
    explicit PaletteEditorDialog(QWidget* a_parent = nullptr);
    ~PaletteEditorDialog() override;

    // Binds the dialog to its built form; called once, after its setupUi.
    void init(Ui_PaletteEditor* a_form);
    // Loads and gives a stored palette word.
    void SetColorScheme(unsigned int a_word);
    unsigned int GetColorScheme() const;

public slots:
    void setMode1();
    void setMode2();
    void setMode3();
    void setMode4();
    void setMode5();
    void updatePalette();

private:
    void setMode(int a_mode);
    void paintBaseHues(ColorScheme a_scheme, float a_saturation, float a_value);

    Ui_PaletteEditor* ui = nullptr;
    QLabel* tints[10] = {};
    QLabel* tones[10] = {};
    QLabel* shades[10] = {};
    QLabel* paletteBaseLabels[4] = {};
    QLabel* paletteShadeLabels[16] = {};
    QLabel* baseHueSwatches[4] = {};
    QLabel* baseHueValues[4] = {};
};

// Copies the first a_count elements of a_values into a_array.
template <typename T>
void AssignArray(T* a_array, std::vector<T> a_values, size_t a_count)
{
    for (size_t i = 0; i < a_count && i < a_values.size(); ++i)
        a_array[i] = a_values[i];
}
