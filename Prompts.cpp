#include "Prompts.h"

#include <QFileDialog>

namespace {
Prompts s_standardPrompts;
Prompts* s_currentPrompts = &s_standardPrompts;
} // namespace

Prompts::~Prompts() = default;

QMessageBox::StandardButton Prompts::ask(QWidget* a_parent, QMessageBox::Icon a_icon, const QString& a_title,
                                         const QString& a_text, QMessageBox::StandardButtons a_buttons)
{
    QMessageBox box(a_icon, a_title, a_text, a_buttons, a_parent);
    return QMessageBox::StandardButton(box.exec());
}

void Prompts::tell(QWidget* a_parent, QMessageBox::Icon a_icon, const QString& a_title, const QString& a_text)
{
    QMessageBox box(a_icon, a_title, a_text, QMessageBox::Ok, a_parent);
    box.exec();
}

QString Prompts::saveFileName(QWidget* a_parent, const QString& a_caption, const QString& a_proposed)
{
    return QFileDialog::getSaveFileName(a_parent, a_caption, a_proposed);
}

QString Prompts::openFileName(QWidget* a_parent)
{
    return QFileDialog::getOpenFileName(a_parent);
}

Prompts& Prompts::current()
{
    return *s_currentPrompts;
}

void Prompts::install(Prompts* a_prompts)
{
    s_currentPrompts = a_prompts ? a_prompts : &s_standardPrompts;
}
