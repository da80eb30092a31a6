/*
 * Derives the contents of a dialog full of colour swatches from two widgets, a colour wheel and a
 * tone gradient. A mode button going down or a change signalled by either widget leads to
 * updatePalette, which reads the wheel's scheme, passes it through the gradient and repaints from
 * what the gradient returns. init has to run before any other method, because they use the ui
 * pointer and the label arrays it fills. Loading a stored word sets both widgets first and
 * repaints last, and saving repeats the wheel-to-gradient step before packing the result.
 */
#include "PaletteEditorDialog.h"

#include "ColorWheel.h"
#include "ToneGradient.h"
#include "ui_PaletteEditor.h"

namespace {
// Has to match the length of tints, tones and shades, which updatePalette indexes up to this
// count.
const int kToneSteps = 10;

void showColour(QLabel* a_swatch, QRgb a_colour)
{
    const QColor colour = QColor::fromRgba(a_colour);
    a_swatch->setPalette(QPalette(colour, colour));
}
} // namespace

PaletteEditorDialog::PaletteEditorDialog(QWidget* a_parent)
    : QDialog(a_parent)
{
}

PaletteEditorDialog::~PaletteEditorDialog() = default;

void PaletteEditorDialog::init(Ui_PaletteEditor* a_form)
{
    ui = a_form;
    AssignArray(tints, {ui->tint1, ui->tint2, ui->tint3, ui->tint4, ui->tint5, ui->tint6, ui->tint7, ui->tint8,
                        ui->tint9, ui->tint10}, 10);
    AssignArray(tones, {ui->tone1, ui->tone2, ui->tone3, ui->tone4, ui->tone5, ui->tone6, ui->tone7, ui->tone8,
                        ui->tone9, ui->tone10}, 10);
    AssignArray(shades, {ui->shade1, ui->shade2, ui->shade3, ui->shade4, ui->shade5, ui->shade6, ui->shade7,
                         ui->shade8, ui->shade9, ui->shade10}, 10);
    AssignArray(paletteBaseLabels, {ui->paletteHue1SV1, ui->paletteHue2SV1, ui->paletteHue3SV1, ui->paletteHue4SV1}, 4);
    // Ordered hue by hue with four labels each, so paletteHue3SV2 lands at index 8. updatePalette
    // copies the computed shades by the same index, so the order here decides which label gets
    // which colour.
    AssignArray(paletteShadeLabels, {ui->paletteHue1SV2, ui->paletteHue1SV3, ui->paletteHue1SV4, ui->paletteHue1SV5,
                                     ui->paletteHue2SV2, ui->paletteHue2SV3, ui->paletteHue2SV4, ui->paletteHue2SV5,
                                     ui->paletteHue3SV2, ui->paletteHue3SV3, ui->paletteHue3SV4, ui->paletteHue3SV5,
                                     ui->paletteHue4SV2, ui->paletteHue4SV3, ui->paletteHue4SV4, ui->paletteHue4SV5},
                16);
    AssignArray(baseHueSwatches, {ui->baseHueSwatch1, ui->baseHueSwatch2, ui->baseHueSwatch3, ui->baseHueSwatch4}, 4);
    AssignArray(baseHueValues, {ui->baseHueValue1, ui->baseHueValue2, ui->baseHueValue3, ui->baseHueValue4}, 4);

    // Pressed, not clicked: the mode changes as the button goes down.
    connect(ui->schemeButton1, &QPushButton::pressed, this, &PaletteEditorDialog::setMode1);
    connect(ui->schemeButton2, &QPushButton::pressed, this, &PaletteEditorDialog::setMode2);
    connect(ui->schemeButton3, &QPushButton::pressed, this, &PaletteEditorDialog::setMode3);
    connect(ui->schemeButton4, &QPushButton::pressed, this, &PaletteEditorDialog::setMode4);
    connect(ui->schemeButton5, &QPushButton::pressed, this, &PaletteEditorDialog::setMode5);
    connect(ui->colorWheel, &ColorWheel::paletteChanged, this, &PaletteEditorDialog::updatePalette);
    connect(ui->toneGradient, &ToneGradient::paletteChanged, this, &PaletteEditorDialog::updatePalette);

    // setChecked does not emit pressed, so the mode has to be applied by a call of its own.
    ui->schemeButton2->setChecked(true);
    setMode2();
}

// The slots count from one and the modes from zero: setMode4 passes 3.
void PaletteEditorDialog::setMode1() { setMode(0); }
void PaletteEditorDialog::setMode2() { setMode(1); }
void PaletteEditorDialog::setMode3() { setMode(2); }
void PaletteEditorDialog::setMode4() { setMode(3); }
void PaletteEditorDialog::setMode5() { setMode(4); }

void PaletteEditorDialog::setMode(int a_mode)
{
    ui->colorWheel->setMode(a_mode);
    updatePalette();
}

void PaletteEditorDialog::updatePalette()
{
    const ColorScheme wheel = ui->colorWheel->palette();
    const double h0 = double(wheel.hue(0));
    ui->schemeGroup->setTitle(QStringLiteral(" ") + QString::fromLatin1(wheel.modeName()) +
                              QStringLiteral(" Color Scheme"));
    // The gradient must take over the wheel's scheme before its palette is read, since the levels
    // and the palette colours below come from that result.
    ui->toneGradient->updatePalette(wheel);
    const ColorScheme scheme = ui->toneGradient->palette();
    // The cast comes before the division, which would otherwise drop the fraction: a saturation
    // level of 128 gives 0.5, as does a value level of 16.
    const float s = float(scheme.saturationLevel()) / 256;
    const float v = float(scheme.valueLevel()) / 32;
    for (int i = 0; i < kToneSteps; ++i) {
        // Dividing by one less than the step count makes t reach both ends, 0 at the first swatch
        // and 1 at the tenth.
        const float t = float(i) / float(kToneSteps - 1);
        // All three rows start at the base colour. Tints lose their saturation, tones lose
        // saturation and fall to 40% of the value, and shades fall to black. At i = 3, t is 1/3,
        // so a tone has 0.8 of the value and a shade two thirds of it.
        showColour(tints[i], rgbFromHsvF(h0, double(s * (1 - t)), double(v), 1));
        showColour(tones[i], rgbFromHsvF(h0, double(s * (1 - t)), double(v * (1 - 0.6f * t)), 1));
        showColour(shades[i], rgbFromHsvF(h0, double(s), double(v * (1 - t)), 1));
    }
    paintBaseHues(scheme, s, v);
    const PaletteColors colours = paletteColors(scheme, s, v);
    for (int n = 0; n < PaletteColumnCount; ++n)
        showColour(paletteBaseLabels[n], colours.columns[n]);
    for (int j = 0; j < 16; ++j)
        showColour(paletteShadeLabels[j], colours.shades[j]);
}

// One enabled swatch with its colour's name per hue of the scheme.
void PaletteEditorDialog::paintBaseHues(ColorScheme a_scheme, float a_saturation, float a_value)
{
    // All four are reset first, so that a scheme with fewer hues leaves no swatch or name from the
    // one before.
    for (int i = 0; i < 4; ++i) {
        baseHueSwatches[i]->setEnabled(false);
        baseHueSwatches[i]->setPalette(QPalette());
        baseHueValues[i]->setText(QString());
    }
    for (int i = 0; i < a_scheme.hueCount(); ++i) {
        const QRgb colour = rgbFromHsvF(double(a_scheme.hue(i)), double(a_saturation), double(a_value), 1);
        baseHueSwatches[i]->setEnabled(true);
        showColour(baseHueSwatches[i], colour);
        baseHueValues[i]->setText(QColor::fromRgba(colour).name());
    }
}

void PaletteEditorDialog::SetColorScheme(unsigned int a_word)
{
    const ColorScheme scheme = schemeFromPaletteWord(a_word);
    ui->colorWheel->setPalette(scheme);
    ui->colorWheel->setMode(scheme.mode());
    ui->toneGradient->updateShades(scheme);
    QPushButton* const buttons[SchemeModeCount] = {ui->schemeButton1, ui->schemeButton2, ui->schemeButton3,
                                                   ui->schemeButton4, ui->schemeButton5};
    // Checking the button runs no mode slot, which is why the wheel was given its mode above. The
    // mode is used as an index and must lie below SchemeModeCount.
    buttons[scheme.mode()]->setChecked(true);
    updatePalette();
}

// Although const, this changes the gradient widget: it hands over the wheel's current scheme so
// that the word combines the state of both.
unsigned int PaletteEditorDialog::GetColorScheme() const
{
    ui->toneGradient->updatePalette(ui->colorWheel->palette());
    return paletteWordFromScheme(ui->toneGradient->palette());
}
