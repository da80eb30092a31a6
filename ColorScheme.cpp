/*
 * Derives hues and palette colours from a packed scheme word and converts that word to and from
 * the one in style files. denormalizedHue computes a hue from base hue, spread and mode, hue()
 * wraps it into one turn, and setHue runs the same formulas backwards. The hues become colours in
 * rgbFromHsvF; paletteColors calls it for the columns and shades, and colorFromPaletteAndIndex
 * picks one of those by index.
 */
#include "ColorScheme.h"

#include <cmath>

const char* const modeNames[SchemeModeCount] = {
    "Monochromatic", "Complementary", "Analogous", "Accented Analogous", "Tetradic",
};

const int modeHands[8] = {1, 2, 3, 4, 4, 4, 4, 4};

// Columns of one hue must stay adjacent, since only neighbours are joined into a run; the -1 ends
// the last run without a length check.
const int paletteColumnHues[SchemeModeCount][PaletteColumnCount + 1] = {
    {0, 0, 0, 0, -1}, {0, 0, 0, 1, -1}, {0, 0, 1, 2, -1}, {0, 2, 3, 1, -1}, {0, 2, 3, 1, -1},
};

// Shades 0 and 1 are paler tints, shades 2 and 3 darker shades.
const float shadeSaturationScale[4] = {0.35f, 0.65f, 1.0f, 1.0f};
const float shadeValueScale[4] = {1.0f, 1.0f, 0.65f, 0.35f};

namespace {
const int kAnalogous = 2;
const int kAccentedAnalogous = 3;
// Between these spreads (exclusive) the analogous modes read as their wide forms.
const int kWideSpreadLow = 64;
const int kWideSpreadHigh = 191;

float turnFraction(int a_byte) { return float(double(float(a_byte)) / 255.0); }
float halfTurnPlus(int a_byte) { return float(0.5 + double(float(a_byte)) / 255.0); }

// Truncated toward zero; only the low byte is kept, so -63 becomes 193.
int lowByte(double a_value) { return int(std::trunc(a_value)) & 0xFF; }

// Brings a 16-bit channel down to its high byte: 65535 becomes 255, 32768 becomes 128.
int channel(double a_value) { return int(std::lround(a_value)) >> 8; }

enum { P, V, Q, T };
const int kSectorChannels[6][3] = {{V, T, P}, {Q, V, P}, {P, V, T}, {P, Q, V}, {T, P, V}, {V, P, Q}};

const uint32_t kFixedColors[4] = {0xFF000000, 0xFFFFFFFF, 0xFF888888, 0xFF444444};
} // namespace

const char* ColorScheme::modeName() const
{
    const bool wide = spread() > kWideSpreadLow && spread() < kWideSpreadHigh;
    if (wide && mode() == kAnalogous)
        return "Triadic";
    if (wide && mode() == kAccentedAnalogous)
        return "Split-Complementary";
    return modeNames[mode()];
}

int ColorScheme::hueCount() const
{
    return modeHands[mode()];
}

// Hue 0 is the base and, except in mode 2, hue 1 its opposite. The others lie a spread to one side
// of the base, but hue 3 of mode 4 lies a spread past the opposite. Sums are not cut to a byte, so
// results range from -1 to 2.5. Base 0 and spread 10 in mode 2 give 0, 0.039 and -0.039.
float denormalizedHue(ColorScheme a_scheme, int a_index)
{
    const int m = a_scheme.mode();
    const int b = a_scheme.baseHue();
    const int s = a_scheme.spread();
    if (a_index == 0)
        return turnFraction(b);
    if (a_index == 1 && m != kAnalogous)
        return halfTurnPlus(b);
    if ((a_index == 2 && m != kAnalogous) || (m == kAnalogous && a_index == 1))
        return turnFraction(b + s);
    if (m == kAccentedAnalogous || (m == kAnalogous && a_index == 2))
        return turnFraction(b - s);
    return halfTurnPlus(b + s);
}

float ColorScheme::hue(int a_index) const
{
    float h = denormalizedHue(*this, a_index);
    while (h < 0)
        h += 1;
    // Exactly 1 stays: it converts to the same colour as 0.
    while (h > 1)
        h -= 1;
    return h;
}

void ColorScheme::setHue(int a_index, float a_fraction)
{
    // The tests must keep the order and conditions of denormalizedHue, or a drag would move a
    // different hue. Moving the base or its opposite turns the whole scheme, as the other hues are
    // relative to it. In mode 4 with base 0, hue 3 dragged to 0.75 stores (0.75 - 0.5) * 255 =
    // 63.75, cut to 63.
    const double x = double(a_fraction);
    const int m = mode();
    const int b = baseHue();
    if (a_index == 0)
        setBaseHue(lowByte(x * 255));
    else if (a_index == 1 && m != kAnalogous)
        setBaseHue(lowByte((x - 0.5) * 255));
    else if ((a_index == 2 && m != kAnalogous) || (m == kAnalogous && a_index == 1))
        setSpread(lowByte(x * 255 - b));
    else if (m == kAccentedAnalogous || (m == kAnalogous && a_index == 2))
        setSpread(lowByte(b - x * 255));
    else
        setSpread(lowByte((x - 0.5) * 255 - b));
}

uint32_t rgbFromHsvF(double a_hue, double a_saturation, double a_value, double)
{
    // The hue must not be negative, as it becomes an unsigned count of 36000ths of a turn; a full
    // turn is folded to 0. Hue 0.5 at full saturation and value gives 18000, sector 3 and f = 0,
    // so row {P, Q, V} yields 0, 255, 255.
    const uint16_t hue16 = uint16_t(std::lround(a_hue * 36000));
    const double position = hue16 == 36000 ? 0.0 : hue16 / 6000.0;
    const double s = double(std::lround(a_saturation * 65535)) / 65535;
    const double v = double(std::lround(a_value * 65535)) / 65535;
    const int sector = int(position);
    const double f = position - sector;
    const double full = 65535 * v;
    // Channels P, V, Q and T, picked per sector as red, green and blue.
    const int channels[4] = {channel(full * (1 - s)), channel(full), channel(full * (1 - s * f)),
                             channel(full * (1 - s * (1 - f)))};
    const int* order = kSectorChannels[sector % 6];
    const int r = channels[order[0]], g = channels[order[1]], b = channels[order[2]];
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

ColorScheme schemeFromPaletteWord(uint32_t a_word)
{
    ColorScheme scheme{0};
    scheme.setBaseHue(int(a_word >> 24));
    scheme.setSpread(int((a_word >> 16) & 0xFF));
    scheme.setSaturationLevel(int((a_word >> 8) & 0xFF));
    scheme.setValueLevel(int((a_word >> 3) & 0x1F));
    // Three bits can hold 5 to 7, which wrap to modes 0 to 2; such a word does not come back
    // unchanged from paletteWordFromScheme.
    scheme.setMode(int(a_word & 0x7) % SchemeModeCount);
    return scheme;
}

uint32_t paletteWordFromScheme(ColorScheme a_scheme)
{
    return uint32_t(a_scheme.baseHue()) << 24 | uint32_t(a_scheme.spread()) << 16 |
           uint32_t(a_scheme.saturationLevel()) << 8 | uint32_t(a_scheme.valueLevel()) << 3 |
           uint32_t(a_scheme.mode());
}

// Neighbouring columns of one hue form a run: they share the base colour and
// spread each of the hue's four shades over as many slots as the run is wide.
PaletteColors paletteColors(ColorScheme a_scheme, float a_saturation, float a_value)
{
    PaletteColors colors;
    const int* columnHues = paletteColumnHues[a_scheme.mode()];
    const float darken = 0.15f;
    int column = 0;
    while (column < PaletteColumnCount) {
        const int hueIndex = columnHues[column];
        const double h = double(a_scheme.hue(hueIndex));
        const QRgb base = rgbFromHsvF(h, a_saturation * (1 - darken), a_value * (1 - darken * 0.6), 1);
        const int start = column;
        int width = 1;
        while (columnHues[start + width] == hueIndex)
            ++width;
        for (int k = 0; k < 4; ++k) {
            const QRgb shade = rgbFromHsvF(h, double(a_saturation * shadeSaturationScale[k]),
                                           double(a_value * shadeValueScale[k]), 1);
            // A run three wide from column 0 puts shade k in slots 3k to 3k + 2, filling 0 to 11;
            // the run at column 3 then fills 12 to 15. Each slot is written once.
            for (int l = 0; l < width; ++l)
                colors.shades[4 * start + width * k + l] = shade;
        }
        for (int l = 0; l < width; ++l)
            colors.columns[start + l] = base;
        column = start + width;
    }
    return colors;
}

QColor colorFromPaletteAndIndex(unsigned int a_word, int a_index)
{
    if (a_index < 0 || a_index >= PaletteColorCount)
        return QColor(Qt::black);
    if (a_index < PaletteFirstColumnIndex)
        return QColor::fromRgba(kFixedColors[a_index]);
    // From here on a call builds all twenty colours to return one; for many indexes of one word, a
    // single paletteColors result does the same work once.
    const ColorScheme scheme = schemeFromPaletteWord(a_word);
    const PaletteColors colors =
        paletteColors(scheme, float(scheme.saturationLevel()) / 256, float(scheme.valueLevel()) / 32);
    if (a_index < PaletteFirstShadeIndex)
        return QColor::fromRgba(colors.columns[a_index - PaletteFirstColumnIndex]);
    return QColor::fromRgba(colors.shades[a_index - PaletteFirstShadeIndex]);
}
