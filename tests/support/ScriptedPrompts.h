/*
 * Doubles that let tests run code which puts questions to the user or writes to the log. A test
 * queues answers and file names before the code runs; each call takes the next one from the front,
 * and the wording of what was shown is kept for assertions. Both classes hook into global state in
 * their constructors and undo that in their destructors, so they must outlive the code they
 * observe.
 */
#pragma once

#include "Prompts.h"
#include "Utilities.h"

#include <QStringList>
#include <deque>

// Answers every question from a script and records what was asked, so no
// dialog is ever shown. Installed for the life of the object.
class ScriptedPrompts : public Prompts {
public:
    ScriptedPrompts() { Prompts::install(this); }
    // Puts back null, not an earlier instance, so the lifetimes of two of these must not overlap.
    ~ScriptedPrompts() override { Prompts::install(nullptr); }

    QMessageBox::StandardButton ask(QWidget*, QMessageBox::Icon, const QString& a_title, const QString& a_text,
                                    QMessageBox::StandardButtons a_buttons) override
    {
        questions << a_title + QLatin1Char('|') + a_text;
        askedButtons = a_buttons;
        // A script that has run out answers Cancel, even when Cancel was not among the buttons
        // offered.
        if (answers.empty())
            return QMessageBox::Cancel;
        const QMessageBox::StandardButton answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void tell(QWidget*, QMessageBox::Icon, const QString& a_title, const QString& a_text) override
    {
        notices << a_title + QLatin1Char('|') + a_text;
    }
    QString saveFileName(QWidget*, const QString&, const QString& a_proposed) override
    {
        proposedNames << a_proposed;
        return nextFileName();
    }
    QString openFileName(QWidget*) override { return nextFileName(); }

    std::deque<QMessageBox::StandardButton> answers;
    std::deque<QString> fileNames;
    QStringList questions;
    QStringList notices;
    QStringList proposedNames;
    QMessageBox::StandardButtons askedButtons;

private:
    // Save and open dialogs draw on one queue in the order they are called. An empty queue gives a
    // null string, as a cancelled Qt file dialog does.
    QString nextFileName()
    {
        if (fileNames.empty())
            return QString();
        const QString name = fileNames.front();
        fileNames.pop_front();
        return name;
    }
};

// Collects the log messages for as long as it lives.
class CapturingLogger : public Logger {
public:
    CapturingLogger() : m_previous(g_currentModule.messageLogger) { g_currentModule.messageLogger = this; }
    ~CapturingLogger() override { g_currentModule.messageLogger = m_previous; }
    void logMessage(yqLogLevel a_level, const char*, const char* a_message) override
    {
        (a_level == LL_Error ? errors : debugs) << QString::fromUtf8(a_message);
    }
    QStringList errors;
    QStringList debugs;

private:
    Logger* m_previous;
};
