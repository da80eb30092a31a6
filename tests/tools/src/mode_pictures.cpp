// mode-pictures FOLDER
// Draws the pictures of the palette editor's five mode buttons into FOLDER
// as color-wheel-mode-1.png ... color-wheel-mode-5.png; run by hand with
// Resources/images when the pictures change, then commit them.
#include "ColorScheme.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>

namespace {
const int kSize = 48;
const double kCentre = kSize / 2.0;
const double kRingOuter = 23.5;
const double kRingInner = 16.5;
const QRgb kDiscGrey = 0xFFA0A0A0;
const double kHandWidth = 2.0;
const double kHandLength = 11.0;
const double kDotRadius = 3.5;
// Sub-pixels per side that smooth the ring's edges.
const int kSamples = 4;
const double kPi = std::acos(-1.0);

struct ModeHands {
    int count;
    // Screen degrees, clockwise from the right, as the hues run on the wheel.
    double angles[4];
};

const ModeHands s_modeHands[SchemeModeCount] = {
    {1, {270}},
    {2, {270, 90}},
    {3, {270, 30, 150}},
    {4, {270, 90, 30, 150}},
    {4, {45, 135, 225, 315}},
};

// What one sub-pixel shows: the disc inside, the ring's hue on the ring
// (red at the right, clockwise), nothing outside.
QRgb sampleAt(double a_x, double a_y)
{
    const double dx = a_x - kCentre, dy = a_y - kCentre;
    const double radius = std::hypot(dx, dy);
    if (radius < kRingInner)
        return kDiscGrey;
    if (radius >= kRingOuter)
        return 0;
    double turn = std::atan2(dy, dx) / (2 * kPi);
    if (turn < 0)
        turn += 1;
    return rgbFromHsvF(turn, 1, 1, 1);
}

QRgb averagedPixel(int a_x, int a_y)
{
    int sums[4] = {};
    for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
            const QRgb sample = sampleAt(a_x + (sx + 0.5) / kSamples, a_y + (sy + 0.5) / kSamples);
            const int alpha = qAlpha(sample);
            sums[0] += qRed(sample) * alpha / 255;
            sums[1] += qGreen(sample) * alpha / 255;
            sums[2] += qBlue(sample) * alpha / 255;
            sums[3] += alpha;
        }
    }
    const int n = kSamples * kSamples;
    return qRgba(sums[0] / n, sums[1] / n, sums[2] / n, sums[3] / n);
}

QImage modePicture(const ModeHands& a_hands)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x)
            image.setPixel(x, y, averagedPixel(x, y));
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kCentre, kCentre);
    for (int i = 0; i < a_hands.count; ++i) {
        const double angle = a_hands.angles[i] * kPi / 180;
        const QPointF end = centre + kHandLength * QPointF(std::cos(angle), std::sin(angle));
        painter.setPen(QPen(Qt::black, kHandWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(centre, end);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(end, kDotRadius, kDotRadius);
    }
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mode-pictures FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int mode = 0; mode < SchemeModeCount; ++mode) {
        const QString path = folder.filePath(QStringLiteral("color-wheel-mode-%1.png").arg(mode + 1));
        if (!modePicture(s_modeHands[mode]).save(path, "PNG")) {
            std::fprintf(stderr, "mode-pictures: cannot write %s\n", path.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
