/*
 * Tests the ColorWheel and ToneGradient widgets apart from any dialog. The wheel edits hue and
 * spread, the gradient edits saturation and value, and each holds a whole ColorScheme, so many
 * checks look at the half a widget must leave alone. Mouse events are sent directly to a resized
 * widget, its scheme is read back, and signal spies count the changes it reports. The last test
 * grabs both widgets and compares pixels.
 */
#include "ColorWheel.h"
#include "ToneGradient.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The fixed levels 200 and 20 differ from the 255 and 31 a new ToneGradient holds, so a test can
// tell whose levels survived an update.
ColorScheme schemeOf(int a_mode, int a_hue, int a_spread)
{
    ColorScheme s{0};
    s.setMode(a_mode);
    s.setBaseHue(a_hue);
    s.setSpread(a_spread);
    s.setSaturationLevel(200);
    s.setValueLevel(20);
    return s;
}

void send(QWidget& a_widget, QEvent::Type a_type, QPoint a_at)
{
    // A move claims the left button is held even when the test has released it, so a widget that
    // trusted only the event would go on dragging.
    const Qt::MouseButtons held = a_type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = a_type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(a_type, QPointF(a_at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&a_widget, &event);
}

struct WheelPressCase {
    const char* name;
    int mode, hue, spread;
    QPoint press;
    int hueAfter, spreadAfter;
};

// Every press grabs the nearest handle and snaps it to the pointer's angle.
TEST(ColorWheelMouse, APressSnapsTheNearestHandle)
{
    // Angles are measured from the centre (125, 125), clockwise from the right, as a fraction of
    // 255. Press (200, 130) gives atan2(5, 75), or 3.8 degrees, so 2.7, cut to 2. Straight up is
    // -63.75; cut to -63 it becomes 193 in eight bits, not 191. In the last case the base stays at
    // 0 and the quarter turn, 63.75, becomes the spread.
    const WheelPressCase cases[] = {
        {"centre gives the fraction 0", 0, 100, 10, {125, 125}, 0, 10},
        {"above the centre wraps", 0, 0, 10, {125, 40}, 193, 10},
        {"a complementary scheme turns from its base", 1, 0, 10, {200, 130}, 2, 10},
        {"and from its opposite hue", 1, 0, 10, {50, 120}, 4, 10},
        {"coinciding handles give the lower index", 2, 64, 0, {140, 200}, 55, 0},
        {"only the scheme's own hues have handles", 0, 0, 10, {45, 125}, 127, 10},
        {"an analogous side hue changes the spread", 2, 0, 64, {125, 210}, 0, 63},
    };
    for (const WheelPressCase& c : cases) {
        ColorWheel wheel;
        wheel.resize(250, 250);
        wheel.setPalette(schemeOf(c.mode, c.hue, c.spread));
        QSignalSpy changes(&wheel, &ColorWheel::paletteChanged);
        send(wheel, QEvent::MouseButtonPress, c.press);
        EXPECT_EQ(wheel.palette().baseHue(), c.hueAfter) << c.name;
        EXPECT_EQ(wheel.palette().spread(), c.spreadAfter) << c.name;
        EXPECT_EQ(wheel.palette().saturationLevel(), 200) << c.name;
        // One press must report one change, even where it moves a side hue and not the base.
        EXPECT_EQ(changes.count(), 1) << c.name;
    }
}

TEST(ColorWheelMouse, DragsMoveTheGrabbedHandleUntilRelease)
{
    ColorWheel wheel;
    wheel.resize(250, 250);
    wheel.setPalette(schemeOf(1, 0, 10));
    QSignalSpy changes(&wheel, &ColorWheel::paletteChanged);
    send(wheel, QEvent::MouseButtonPress, {205, 125});
    send(wheel, QEvent::MouseMove, {125, 210});
    EXPECT_EQ(wheel.palette().baseHue(), 63);
    send(wheel, QEvent::MouseButtonRelease, {125, 210});
    // Press, drag and release together report two changes; the move after the release adds none.
    EXPECT_EQ(changes.count(), 2);
    send(wheel, QEvent::MouseMove, {40, 125});
    EXPECT_EQ(wheel.palette().baseHue(), 63);
    EXPECT_EQ(changes.count(), 2);
}

// Widgets that pass schemes to each other through paletteChanged could loop if a setter emitted as
// well.
TEST(SchemeWidgets, SettersNeverEmit)
{
    ColorWheel wheel;
    ToneGradient gradient;
    QSignalSpy wheelChanges(&wheel, &ColorWheel::paletteChanged);
    QSignalSpy gradientChanges(&gradient, &ToneGradient::paletteChanged);
    wheel.setPalette(schemeOf(3, 40, 20));
    wheel.setMode(4);
    gradient.updatePalette(wheel.palette());
    gradient.updateShades(schemeOf(0, 0, 0));
    EXPECT_EQ(wheelChanges.count(), 0);
    EXPECT_EQ(gradientChanges.count(), 0);
    EXPECT_EQ(wheel.palette().mode(), 4);
}

TEST(ToneGradientLevels, UpdatesKeepTheirOwnHalfOfTheScheme)
{
    ToneGradient gradient;
    // This word is not laid out like storedWord in editor_dialog_test.cpp: read that way it would
    // hold saturation 10 and value 0, while the levels kept below are 255 and 31.
    EXPECT_EQ(gradient.palette().word, 0x1FFF0A00u);
    gradient.updatePalette(schemeOf(3, 40, 20));
    EXPECT_EQ(gradient.palette().mode(), 3);
    EXPECT_EQ(gradient.palette().baseHue(), 40);
    EXPECT_EQ(gradient.palette().saturationLevel(), 255);
    EXPECT_EQ(gradient.palette().valueLevel(), 31);
    // The passed scheme has base hue 0, so the 40 checked next shows that only the levels were
    // taken over.
    gradient.updateShades(schemeOf(0, 0, 0));
    EXPECT_EQ(gradient.palette().baseHue(), 40);
    EXPECT_EQ(gradient.palette().saturationLevel(), 200);
    EXPECT_EQ(gradient.palette().valueLevel(), 20);
}

struct GradientCase {
    QPoint at;
    int value, saturation;
};

TEST(ToneGradientLevels, EveryPressDragAndReleaseSetsClampedLevels)
{
    // Value is 32 * x / 190 and saturation 256 * y / 150, both cut to whole numbers. At x 5 that
    // is 0.84, so 0; at x 6 it is 1.01, so 1. Row 149 gives 254.3, so 254.
    const GradientCase cases[] = {
        {{5, 0}, 0, 0},        // level 1's marker lies at x 5, yet 5 still selects 0
        {{6, 75}, 1, 128},     //
        {{189, 149}, 31, 254}, // the last row never reaches 255
        {{500, 400}, 31, 254}, // outside clamps to the edges
        {{-40, -40}, 0, 0},
    };
    // Each event type is sent alone to a new gradient. Unlike the wheel, it needs no press before
    // a move sets the levels.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease})
        for (const GradientCase& c : cases) {
            ToneGradient gradient;
            gradient.resize(190, 150);
            gradient.updatePalette(schemeOf(2, 77, 33));
            QSignalSpy changes(&gradient, &ToneGradient::paletteChanged);
            send(gradient, type, c.at);
            EXPECT_EQ(gradient.palette().valueLevel(), c.value) << c.at.x() << "," << c.at.y();
            EXPECT_EQ(gradient.palette().saturationLevel(), c.saturation) << c.at.x() << "," << c.at.y();
            EXPECT_EQ(gradient.palette().baseHue(), 77);
            EXPECT_EQ(changes.count(), 1);
        }
}

QColor pixelOf(QWidget& a_widget, QPoint a_at)
{
    return a_widget.grab().toImage().pixelColor(a_at);
}

TEST(SchemeWidgets, PaintTheRingAndTheToneField)
{
    ColorWheel wheel;
    wheel.resize(250, 250);
    wheel.setPalette(schemeOf(0, 0, 10));
    // A quarter turn clockwise from red, in the middle of the ring.
    const QColor ring = pixelOf(wheel, {125, 215});
    EXPECT_NEAR(ring.hueF(), 0.25, 0.02);
    EXPECT_GT(ring.saturationF(), 0.9);
    // These names are used without a wheel object: the cached picture is state outside the widget,
    // and it must have the size of the wheel just painted.
    ASSERT_TRUE(m_wheelCached);
    EXPECT_EQ(colorWheelCache.size(), QSize(250, 250));

    ToneGradient gradient;
    gradient.resize(190, 150);
    gradient.updatePalette(schemeOf(0, 0, 10));
    // Levels 20 and 200 put the marker around (118, 117). Left at 31 and 255, it would lie by the
    // bottom right corner and could cover the pixel compared last.
    gradient.updateShades(schemeOf(0, 0, 0)); // marker near the middle
    const QImage field = gradient.grab().toImage();
    EXPECT_EQ(field.pixel(0, 0), rgbFromHsvF(0, 0, 0, 1));
    EXPECT_EQ(field.pixel(189, 0), rgbFromHsvF(0, 0, double(189 / 190.f), 1));
    EXPECT_EQ(field.pixel(189, 149), rgbFromHsvF(0, double(149 / 150.f), double(189 / 190.f), 1));
}
} // namespace
