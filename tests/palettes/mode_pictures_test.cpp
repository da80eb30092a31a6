#include "ColorScheme.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

void initPaletteResources();

namespace {
const double kPi = std::acos(-1.0);
const QPointF kCentre(24, 24);

// The hands of each mode's picture in screen degrees, clockwise from the
// right: one up; up and down; up, lower right and lower left a third of a
// turn apart; those three and down; the four diagonals.
const std::vector<double> s_hands[SchemeModeCount] = {
    {270}, {270, 90}, {270, 30, 150}, {270, 90, 30, 150}, {45, 135, 225, 315},
};

class ModePictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initPaletteResources(); }

    static QImage picture(int a_mode)
    {
        return QImage(QStringLiteral(":/images/images/color-wheel-mode-%1.png").arg(a_mode + 1))
            .convertToFormat(QImage::Format_ARGB32);
    }
    // The pixel under the point a_radius pixels from the centre at a_degrees,
    // moved a_aside pixels at right angles (clockwise positive).
    static QColor at(const QImage& a_image, double a_degrees, double a_radius, double a_aside = 0)
    {
        const double angle = a_degrees * kPi / 180;
        const QPointF along(std::cos(angle), std::sin(angle));
        const QPointF across(-along.y(), along.x());
        const QPointF point = kCentre + a_radius * along + a_aside * across;
        return QColor::fromRgba(a_image.pixel(int(std::floor(point.x())), int(std::floor(point.y()))));
    }
    static bool isBlack(const QColor& a_colour)
    {
        return a_colour.alpha() == 255 && std::max({a_colour.red(), a_colour.green(), a_colour.blue()}) < 110;
    }
    static bool isDiscGrey(const QColor& a_colour)
    {
        return a_colour.alpha() == 255 && a_colour.red() == a_colour.green() && a_colour.green() == a_colour.blue() &&
               a_colour.red() > 110 && a_colour.red() < 220;
    }
    static double degreesFromHands(int a_mode, double a_degrees)
    {
        double nearest = 360;
        for (double hand : s_hands[a_mode]) {
            const double d = std::fabs(std::remainder(a_degrees - hand, 360.0));
            nearest = std::min(nearest, d);
        }
        return nearest;
    }
};

TEST_F(ModePictures, AreRoundPicturesOf48By48)
{
    for (int mode = 0; mode < SchemeModeCount; ++mode) {
        const QImage image = picture(mode);
        ASSERT_EQ(image.size(), QSize(48, 48)) << "mode " << mode + 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(47, 0), QPoint(0, 47), QPoint(47, 47)})
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << "mode " << mode + 1;
    }
}

// Red at the right, then clockwise on screen: yellow-green below the centre,
// cyan at the left, violet above.
TEST_F(ModePictures, TheRingRunsThroughTheHuesClockwiseFromRedAtTheRight)
{
    struct Landmark {
        double degrees;
        QRgb colour;
    };
    const Landmark landmarks[] = {{0, 0xFFFF0000}, {90, 0xFF80FF00}, {180, 0xFF00FFFF}, {270, 0xFF8000FF}};
    for (int mode = 0; mode < SchemeModeCount; ++mode) {
        const QImage image = picture(mode);
        for (const Landmark& landmark : landmarks) {
            const QColor colour = at(image, landmark.degrees, 20);
            const QColor expected = QColor::fromRgb(landmark.colour);
            EXPECT_LE(std::abs(colour.red() - expected.red()), 20) << mode + 1 << " at " << landmark.degrees;
            EXPECT_LE(std::abs(colour.green() - expected.green()), 20) << mode + 1 << " at " << landmark.degrees;
            EXPECT_LE(std::abs(colour.blue() - expected.blue()), 20) << mode + 1 << " at " << landmark.degrees;
        }
        for (int degrees = 0; degrees < 360; degrees += 10) {
            const QColor colour = at(image, degrees, 20);
            EXPECT_GT(colour.saturation(), 230) << mode + 1 << " at " << degrees;
            EXPECT_GT(colour.value(), 230) << mode + 1 << " at " << degrees;
            EXPECT_LE(std::fabs(std::remainder(colour.hueF() * 360 - degrees, 360.0)), 5)
                << mode + 1 << " at " << degrees << ": hue " << colour.hue();
        }
    }
}

// Around the centre the disc is grey except where a hand points.
TEST_F(ModePictures, BlackHandsPointOnlyAtTheirModesAngles)
{
    for (int mode = 0; mode < SchemeModeCount; ++mode) {
        const QImage image = picture(mode);
        for (int degrees = 0; degrees < 360; degrees += 5) {
            const double off = degreesFromHands(mode, degrees);
            for (double radius : {5.0, 8.0}) {
                const QColor colour = at(image, degrees, radius);
                if (off <= 3) {
                    EXPECT_TRUE(isBlack(colour)) << mode + 1 << " at " << degrees << ", r " << radius;
                } else if (off >= 25) {
                    EXPECT_TRUE(isDiscGrey(colour)) << mode + 1 << " at " << degrees << ", r " << radius << ": "
                                                    << colour.name().toStdString();
                }
            }
        }
        // The disc reaches the ring.
        for (int degrees = 0; degrees < 360; degrees += 5) {
            if (degreesFromHands(mode, degrees) < 25)
                continue;
            EXPECT_TRUE(isDiscGrey(at(image, degrees, 15))) << mode + 1 << " at " << degrees;
        }
    }
}

// A hand is a thin line that widens into a dot at its end.
TEST_F(ModePictures, EachHandEndsInADot)
{
    for (int mode = 0; mode < SchemeModeCount; ++mode) {
        const QImage image = picture(mode);
        for (double hand : s_hands[mode]) {
            for (double side : {-2.5, 2.5}) {
                EXPECT_TRUE(isDiscGrey(at(image, hand, 5, side))) << mode + 1 << " beside " << hand;
                EXPECT_TRUE(isBlack(at(image, hand, 11, side))) << mode + 1 << " dot of " << hand;
            }
            EXPECT_TRUE(isBlack(at(image, hand, 13.5))) << mode + 1 << " dot of " << hand;
        }
    }
}
} // namespace
