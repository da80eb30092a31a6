#pragma once

#include <QMessageBox>
#include <QString>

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

    static Prompts& current();
    // Not owned; null puts the standard dialogs back.
    static void install(Prompts* a_prompts);
};
