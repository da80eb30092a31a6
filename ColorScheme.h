#pragma once

#include <QColor>
#include <QRgb>
#include <cstdint>

// A palette as the editor's widgets hold it: a plain word, passed by value.
// Bits 0-7 base hue (255ths of a turn), 8-15 spread, 16-23 saturation level
// (level / 256), 24-28 value level (level / 32), 29-31 mode. A zero word is
// mode 0 with every level 0.
struct ColorScheme {
    uint32_t word;

    int baseHue() const { return int(word & 0xFF); }
    int spread() const { return int((word >> 8) & 0xFF); }
    int saturationLevel() const { return int((word >> 16) & 0xFF); }
    int valueLevel() const { return int((word >> 24) & 0x1F); }
    // The stored bits read modulo 5, so every table below has a row for it.
    int mode() const { return int(word >> 29) % 5; }

    void setBaseHue(int a_hue) { setBits(0, 0xFF, a_hue); }
    void setSpread(int a_spread) { setBits(8, 0xFF, a_spread); }
    void setSaturationLevel(int a_level) { setBits(16, 0xFF, a_level); }
    void setValueLevel(int a_level) { setBits(24, 0x1F, a_level); }
    void setMode(int a_mode) { setBits(29, 0x7, a_mode); }

    const char* modeName() const;
    int hueCount() const;
    // Hue a_index as a fraction of a turn in 0..1.
    float hue(int a_index) const;
    // Moves hue a_index to the fraction a_fraction by turning the base hue
    // or changing the spread; saturation, value and mode stay.
    void setHue(int a_index, float a_fraction);

private:
    void setBits(int a_shift, uint32_t a_mask, int a_value)
    {
        word = (word & ~(a_mask << a_shift)) | ((uint32_t(a_value) & a_mask) << a_shift);
    }
};

constexpr int SchemeModeCount = 5;
constexpr int PaletteColumnCount = 4;
constexpr int PaletteColorCount = 24;
// Indexes 4..23: the four column colours, then the sixteen shade slots.
constexpr int PaletteFirstColumnIndex = 4;
constexpr int PaletteFirstShadeIndex = 8;

extern const char* const modeNames[SchemeModeCount];
extern const int modeHands[8];
// Per mode the hue index of each palette column, ended by -1.
extern const int paletteColumnHues[SchemeModeCount][PaletteColumnCount + 1];
extern const float shadeSaturationScale[4];
extern const float shadeValueScale[4];

// Hue a_index, possibly outside 0..1.
float denormalizedHue(ColorScheme a_scheme, int a_index);

// 0xAARRGGBB with alpha 0xFF; a_alpha is not used. Every colour built from
// HSV fractions goes through this one conversion, so the screen and the
// files agree on each channel.
uint32_t rgbFromHsvF(double a_hue, double a_saturation, double a_value, double a_alpha);

// The stored palette word of a style file holds the same fields in another
// order: 24-31 base hue, 16-23 spread, 8-15 saturation, 3-7 value, 0-2 mode.
ColorScheme schemeFromPaletteWord(uint32_t a_word);
uint32_t paletteWordFromScheme(ColorScheme a_scheme);

// The palette colours 4..23 of a scheme at saturation a_saturation and value
// a_value: the four column colours, then the sixteen shade slots.
struct PaletteColors {
    QRgb columns[PaletteColumnCount];
    QRgb shades[16];
};
PaletteColors paletteColors(ColorScheme a_scheme, float a_saturation, float a_value);

// The colour of palette colour index a_index (0..23) of a stored palette
// word; black for any other index.
QColor colorFromPaletteAndIndex(unsigned int a_word, int a_index);
