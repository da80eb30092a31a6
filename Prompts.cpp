/*
 * Puts questions, notices and file choices to the user through the virtual methods of one
 * replaceable object. The free functions at the end fetch that object through current at each
 * call, so a replacement made with install takes effect from the next question on.
 */
#include "Prompts.h"

#include <QFileDialog>
#include <QInputDialog>

namespace {
Prompts s_standardPrompts;
// Never null, since install turns null into the standard object; current can therefore dereference
// it unchecked. An installed object has to stay alive until install is called again.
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

bool Prompts::askName(QWidget* a_parent, const QString& a_label, QString& a_name)
{
    QInputDialog dialog(a_parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(QString());
    dialog.setLabelText(a_label);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Accepting an empty field also returns true, so a caller that needs a name has to test for an
    // empty one.
    a_name = dialog.textValue();
    return true;
}

Prompts& Prompts::current()
{
    return *s_currentPrompts;
}

void Prompts::install(Prompts* a_prompts)
{
    s_currentPrompts = a_prompts ? a_prompts : &s_standardPrompts;
}

bool AskUserForName(const char* a_label, std::string& a_name)
{
    QString name;
    if (!Prompts::current().askName(nullptr, QString::fromUtf8(a_label), name))
        return false;
    a_name = name.toUtf8().toStdString();
    return true;
}

bool ConfirmDelete(const char* a_path)
{
    const QString text = QStringLiteral("Are you sure you want to delete ") + QString::fromUtf8(a_path);
    // Any result other than Yes counts as a refusal.
    return Prompts::current().ask(nullptr, QMessageBox::Question, QStringLiteral("Confirm Delete"), text,
                                  QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
