#include "ColorWheel.h"

ColorWheel::ColorWheel(QWidget* a_parent)
    : QWidget(a_parent)
{
}

ColorWheel::~ColorWheel() = default;
