/*
 * Drives a PaletteEditorDialog through its form and checks that titles, buttons, swatches and
 * previews agree with the scheme word the dialog reports. Each test gets a new dialog from the
 * fixture. It feeds in a word through SetColorScheme, or sends mouse events to the buttons, the
 * wheel and the gradient, then reads the result from labels found by object name and from
 * GetColorScheme. Expected words are built by storedWord, so its bit layout underlies most of the
 * comparisons.
 */
#include "ColorWheel.h"
#include "PaletteEditorDialog.h"
#include "ToneGradient.h"
#include "ui_PaletteEditor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

// Q_INIT_RESOURCE must not be used inside a namespace, so this stands outside the unnamed one. It
// needs external linkage because mode_pictures_test.cpp and scheme_picker_test.cpp declare and
// call it too.
void initPaletteResources()
{
    Q_INIT_RESOURCE(Tarnivelle);
}

namespace {

// Hue takes bits 24 to 31, spread 16 to 23, saturation 8 to 15, value 3 to 7 and mode 0 to 2.
// Nothing is masked, so a value above 31 or a mode above 7 would spill into the field above it.
// For example, (0, 10, 255, 31, 1) gives 0x000AFFF9, as 31 << 3 | 1 is 0xF9.
uint32_t storedWord(int a_hue, int a_spread, int a_saturation, int a_value, int a_mode)
{
    return uint32_t(a_hue) << 24 | uint32_t(a_spread) << 16 | uint32_t(a_saturation) << 8 | uint32_t(a_value) << 3 |
           uint32_t(a_mode);
}

QColor swatchColour(const QLabel* a_label)
{
    return a_label->palette().color(QPalette::Active, QPalette::Window);
}

class PaletteEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        initPaletteResources();
        // init receives the form's pointers, so setupUi has to fill them first.
        m_ui.setupUi(&m_dialog);
        m_dialog.init(&m_ui);
    }
    QLabel* label(const QString& a_name) { return m_dialog.findChild<QLabel*>(a_name); }
    QLabel* baseHueSwatch(int a_number) { return label(QStringLiteral("baseHueSwatch%1").arg(a_number)); }
    QString baseHueValue(int a_number) { return label(QStringLiteral("baseHueValue%1").arg(a_number))->text(); }
    QPushButton* modeButton(int a_number)
    {
        return m_dialog.findChild<QPushButton*>(QStringLiteral("schemeButton%1").arg(a_number));
    }
    int enabledBaseHues()
    {
        int count = 0;
        for (int k = 1; k <= 4; ++k)
            count += baseHueSwatch(k)->isEnabled() ? 1 : 0;
        return count;
    }
    // Preview label of palette colour index 4..23.
    QLabel* preview(int a_index)
    {
        // Indices 4 to 7 are SV1 of hues 1 to 4; from 8 on, each hue has four in a row. Index 13
        // gives slot 5, so hue 2 and SV3; index 23 gives slot 15, so hue 4 and SV5.
        if (a_index < 8)
            return label(QStringLiteral("paletteHue%1SV1").arg(a_index - 3));
        const int slot = a_index - 8;
        return label(QStringLiteral("paletteHue%1SV%2").arg(slot / 4 + 1).arg(slot % 4 + 2));
    }

    PaletteEditorDialog m_dialog;
    Ui_PaletteEditor m_ui;
};

TEST_F(PaletteEditor, StartsComplementaryWhicheverButtonTheFormChecks)
{
    EXPECT_TRUE(modeButton(2)->isChecked());
    EXPECT_FALSE(modeButton(1)->isChecked());
    EXPECT_EQ(m_ui.schemeGroup->title(), QStringLiteral(" Complementary Color Scheme"));
    EXPECT_EQ(m_dialog.GetColorScheme(), storedWord(0, 10, 255, 31, 1));
    EXPECT_EQ(enabledBaseHues(), 2);
}

struct LoadCase {
    uint32_t word;
    int button;
    const char* title;
    int hues;
};

TEST_F(PaletteEditor, LoadingAWordShowsItsModeNameAndHues)
{
    const LoadCase cases[] = {
        {0, 1, " Monochromatic Color Scheme", 1},
        {storedWord(10, 20, 128, 16, 4), 5, " Tetradic Color Scheme", 4},
        {storedWord(10, 100, 128, 16, 2), 3, " Triadic Color Scheme", 3},
        {storedWord(10, 100, 128, 16, 3), 4, " Split-Complementary Color Scheme", 4},
        {storedWord(10, 30, 128, 16, 6), 2, " Complementary Color Scheme", 2},
    };
    for (const LoadCase& c : cases) {
        m_dialog.SetColorScheme(c.word);
        // Buttons count from 1 and modes from 0, so mode 4 checks button 5. The last case stores
        // mode 6, which is 1 modulo 5 and so checks button 2.
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(modeButton(k)->isChecked(), k == c.button) << c.title << " button " << k;
        EXPECT_EQ(m_ui.schemeGroup->title(), QString::fromLatin1(c.title));
        EXPECT_EQ(enabledBaseHues(), c.hues) << c.title;
        for (int k = c.hues + 1; k <= 4; ++k)
            EXPECT_TRUE(baseHueValue(k).isEmpty()) << c.title;
        // Stored modes past the five come back modulo 5.
        EXPECT_EQ(m_dialog.GetColorScheme(), c.word - (c.word & 7) + (c.word & 7) % 5) << c.title;
    }
}

TEST_F(PaletteEditor, AZeroWordIsBlackEverywhere)
{
    // Value level 0 is black at every hue and saturation, so no swatch may keep a colour from the
    // word shown before.
    m_dialog.SetColorScheme(0);
    for (const char* family : {"tint", "tone", "shade"})
        for (int k = 1; k <= 10; ++k)
            EXPECT_EQ(swatchColour(label(QStringLiteral("%1%2").arg(QLatin1String(family)).arg(k))), QColor(Qt::black))
                << family << k;
    EXPECT_EQ(baseHueValue(1), QStringLiteral("#000000"));
    for (int index = 4; index < 24; ++index)
        EXPECT_EQ(swatchColour(preview(index)), QColor(Qt::black)) << index;
}

TEST_F(PaletteEditor, ModeButtonsActAsTheyGoDown)
{
    m_dialog.SetColorScheme(storedWord(10, 30, 128, 16, 0));
    // The title and mode are checked before the release, so a button that acted only on a full
    // click would fail. Button 3 stands for mode 2.
    QTest::mousePress(modeButton(3), Qt::LeftButton);
    EXPECT_EQ(m_ui.schemeGroup->title(), QStringLiteral(" Analogous Color Scheme"));
    EXPECT_EQ(m_dialog.GetColorScheme() & 7, 2u);
    QTest::mouseRelease(modeButton(3), Qt::LeftButton);
}

// A palette designed with the mouse: every display follows each step, and
// the preview shows the style's colours of the word that is stored.
TEST_F(PaletteEditor, TheWheelAndTheGradientDesignThePalette)
{
    m_dialog.SetColorScheme(storedWord(0, 40, 100, 10, 3));
    // The point lies 75 right of and 25 below a wheel centre of (125, 125).
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 150), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_ui.colorWheel, &press);
    QMouseEvent drag(QEvent::MouseMove, QPointF(95, 75), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_ui.toneGradient, &drag);

    const uint32_t word = m_dialog.GetColorScheme();
    EXPECT_EQ(word >> 24, 13u); // atan2(25, 75) / 2 pi x 255: the base hue snapped to the press
    EXPECT_EQ((word >> 16) & 0xFF, 40u);
    EXPECT_EQ((word >> 8) & 0xFF, 128u); // (256 x 75) / 150
    EXPECT_EQ((word >> 3) & 0x1F, 16u);  // (32 x 95) / 190
    EXPECT_EQ(word & 7, 3u);
    for (int index = 4; index < 24; ++index)
        EXPECT_EQ(swatchColour(preview(index)), colorFromPaletteAndIndex(word, index)) << index;
    // Levels 128 and 16 each count as one half here. The hue is rounded to float before it becomes
    // a double, which matters because the comparisons below are exact.
    const QColor base = QColor::fromRgba(rgbFromHsvF(double(float(13 / 255.0)), 0.5, 0.5, 1));
    EXPECT_EQ(swatchColour(baseHueSwatch(1)), base);
    EXPECT_EQ(baseHueValue(1), base.name());
    EXPECT_EQ(swatchColour(label(QStringLiteral("tint1"))), base);
    EXPECT_EQ(swatchColour(label(QStringLiteral("shade10"))), QColor(Qt::black));
}
} // namespace
