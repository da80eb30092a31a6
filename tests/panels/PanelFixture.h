#pragma once

#include "DocTemplate.h"
#include "MdiChild.h"
#include "MdiWindow.h"
#include "Prompts.h"
#include "ui.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// Counts the preview refreshes the panels ask for instead of rendering.
class CountingWindow : public MdiWindow {
public:
    void updatePreview() override { ++previewCalls; }
    int previewCalls = 0;
};

// Answers the dock's questions from a script; nothing is ever shown.
class PanelPrompts : public Prompts {
public:
    PanelPrompts() { Prompts::install(this); }
    ~PanelPrompts() override { Prompts::install(nullptr); }

    QMessageBox::StandardButton ask(QWidget*, QMessageBox::Icon, const QString& a_title, const QString& a_text,
                                    QMessageBox::StandardButtons) override
    {
        questions << a_title + QLatin1Char('|') + a_text;
        return confirm;
    }
    bool askName(QWidget*, const QString& a_label, QString& a_name) override
    {
        questions << a_label;
        if (!acceptName)
            return false;
        a_name = name;
        return true;
    }

    QMessageBox::StandardButton confirm = QMessageBox::No;
    bool acceptName = false;
    QString name;
    QStringList questions;
};

// A main window set up as at start-up in a private home, with templates in
// the data folder and at most one document.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a template into the data folder's Templates; gives its path.
    static std::string writeTemplate(const char* a_name, const std::string& a_text);
    static std::string templatePath(const char* a_name);
    static std::string fileText(const std::string& a_path);
    // Selects the data folder's entry of that name; the refill follows.
    void selectTemplate(const char* a_name);
    MdiChild* openDocument(const std::string& a_text);
    std::string documentText() const;
    DocTemplate readTemplate(const char* a_name) const;

    PanelPrompts m_prompts;
    // The dialogs the window reaches; its own main window stays in the background.
    std::unique_ptr<UiContext> m_context;
    Ui_MainWindow m_ui;
    std::unique_ptr<CountingWindow> m_window;
};

// The line that opens and closes every block the panel writes.
extern const std::string kDots;
