/*
 * Tests the ColorPicker widget: its font weight mapping, its painting and the dragging of its hue
 * handles. Painting is checked by grabbing the widget into an image while a message handler
 * records what Qt prints. Dragging is checked by sending mouse events straight to the widget and
 * reading its scheme, so positions are in the picker's own pixels.
 */
#include "ColorPicker.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <gtest/gtest.h>

void initPaletteResources();

namespace {

// A Qt message handler is a plain function and cannot capture anything, so collect leaves its
// messages here.
QStringList s_messages;

void collect(QtMsgType, const QMessageLogContext&, const QString& a_message)
{
    s_messages << a_message;
}

void send(QWidget& a_widget, QEvent::Type a_type, QPoint a_at)
{
    // Qt reports no changed button for a move and leaves the released button out of the held ones.
    // Moves here claim a held left button even after a release, so the picker must remember for
    // itself whether a handle is grabbed.
    const Qt::MouseButtons held = a_type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = a_type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(a_type, QPointF(a_at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&a_widget, &event);
}

TEST(SchemePicker, FontWeightsMapOntoTheToolkitsScale)
{
    // Weights between two named ones are interpolated: with Thin at 0 and ExtraLight at 12, 175
    // lies three quarters of the way and gives 9. Weights outside 100 to 900 clamp to the ends.
    const int cases[][2] = {{100, QFont::Thin}, {175, 9},    {200, QFont::ExtraLight}, {400, QFont::Normal},
                            {700, QFont::Bold}, {900, QFont::Black}, {0, QFont::Thin},  {2000, QFont::Black}};
    for (const auto& c : cases)
        EXPECT_EQ(qtFontWeight(c[0]), c[1]) << c[0];
}

TEST(SchemePicker, PaintsWithoutComplaintsAndWithItsOwnPictures)
{
    initPaletteResources();
    for (const char* name : {"dial-select", "dial-deselect", "pointer-select", "pointer-deselect"})
        EXPECT_FALSE(QPixmap(QStringLiteral(":/images/images/color-%1.png").arg(QLatin1String(name))).isNull())
            << name;
    ColorPicker picker;
    EXPECT_EQ(picker.size(), QSize(730, 435));
    s_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    const QImage shown = picker.grab().toImage();
    // Restored before the checks, so that only messages from the grab are counted.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(s_messages.isEmpty()) << s_messages.join(QLatin1Char('\n')).toStdString();
    // Mode 0: one column of the base hue, red, 460 pixels wide.
    EXPECT_EQ(shown.pixel(550, 320), rgbFromHsvF(0, 0.85, 1 - 0.6 * double(0.15f), 1));
    // The selected mode button shows its dial: a coloured ring beside the pointer.
    ModeButton* first = picker.selection().button(0);
    ASSERT_TRUE(first->isChecked());
    const QImage button = first->grab().toImage();
    const QPoint dial((first->width() - 55) / 2, (first->height() - 55) / 2);
    EXPECT_GT(button.pixelColor(dial + QPoint(51, 27)).saturationF(), 0.3);
}

TEST(SchemePicker, HandlesAreGrabbedWithinNinePixelsAndDragged)
{
    ColorPicker picker;
    // This press misses every handle, so the move after it must change nothing.
    send(picker, QEvent::MouseButtonPress, {10, 10});
    send(picker, QEvent::MouseMove, {205, 260});
    EXPECT_EQ(picker.scheme().baseHue(), 0);
    // Hue 0 lies at (287, 160) for hit testing.
    send(picker, QEvent::MouseButtonPress, {296, 151});
    // Straight below the centre is a quarter turn: 255 / 4 is 63.75, cut to 63. The press before
    // it was 9 pixels off on both axes, so the reach is measured per axis and not as a distance.
    send(picker, QEvent::MouseMove, {205, 260});
    EXPECT_EQ(picker.scheme().baseHue(), 63);
    send(picker, QEvent::MouseButtonRelease, {205, 260});
    send(picker, QEvent::MouseMove, {205, 60});
    EXPECT_EQ(picker.scheme().baseHue(), 63);
}

TEST(SchemePicker, OverlappingHandlesGiveTheHigherIndex)
{
    ColorPicker picker;
    picker.selection().button(2)->click();
    ASSERT_EQ(picker.scheme().mode(), 2);
    // Hue 1 (base + spread) dragged onto the base hue: all three handles coincide.
    send(picker, QEvent::MouseButtonPress, {284, 179});
    send(picker, QEvent::MouseMove, {300, 160});
    send(picker, QEvent::MouseButtonRelease, {300, 160});
    ASSERT_EQ(picker.scheme().spread(), 0);
    // Had the base handle won, the next move would change the base hue and leave the spread at 0.
    send(picker, QEvent::MouseButtonPress, {287, 160});
    send(picker, QEvent::MouseMove, {205, 60});
    EXPECT_EQ(picker.scheme().baseHue(), 0);
    EXPECT_EQ(picker.scheme().spread(), 63); // hue 2 moved: 0 - (-63.75)
}
} // namespace
