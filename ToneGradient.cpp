#include "ToneGradient.h"

ToneGradient::ToneGradient(QWidget* a_parent)
    : QWidget(a_parent)
{
}

ToneGradient::~ToneGradient() = default;
