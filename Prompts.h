#pragma once

#include <QMessageBox>
#include <QString>

#include <string>

class QWidget;

// Every question and notice that the document windows and the main window put
// to the user goes through one Prompts object. The program uses the standard
// dialogs; tests install an object that answers without showing anything.
class Prompts {
public:
    virtual ~Prompts();

    // A message box with the given buttons and no default button.
    virtual QMessageBox::StandardButton ask(QWidget* a_parent, QMessageBox::Icon a_icon, const QString& a_title,
                                            const QString& a_text, QMessageBox::StandardButtons a_buttons);
    // A message box with an OK button.
    virtual void tell(QWidget* a_parent, QMessageBox::Icon a_icon, const QString& a_title, const QString& a_text);
    // Empty when cancelled.
    virtual QString saveFileName(QWidget* a_parent, const QString& a_caption, const QString& a_proposed);
    virtual QString openFileName(QWidget* a_parent);
    // A text input dialog; false when cancelled, a_name then unchanged.
    virtual bool askName(QWidget* a_parent, const QString& a_label, QString& a_name);

    static Prompts& current();
    // Not owned; null puts the standard dialogs back.
    static void install(Prompts* a_prompts);
};

// The project dock's two questions, both without a parent window.
// True when accepted; a_name receives the entered text as UTF-8.
bool AskUserForName(const char* a_label, std::string& a_name);
// True only when the user answers Yes.
bool ConfirmDelete(const char* a_path);
