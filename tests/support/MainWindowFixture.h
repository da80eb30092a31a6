#pragma once

#include "MdiChild.h"
#include "ScriptedPrompts.h"
#include "ui.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The whole interface built and set up as at start-up, over empty settings,
// with scripted answers to every question.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds a fresh interface; the old one, if any, is destroyed first.
    void makeWindow();
    // Destroys the interface as the end of the program does.
    void destroyWindow();
    QString makeFile(const QString& a_name, const QByteArray& a_bytes = QByteArray("text"));
    QString path(const QString& a_name) const { return m_dir.filePath(a_name); }
    int documentCount() const { return m_ui->mdiArea->subWindowList().size(); }
    MdiChild* active() const { return m_window->activeMdiChild(); }
    QStringList recentFiles() const;
    QString statusText() const;
    // Lets closed windows go, as the event loop would.
    static void settle();

    QTemporaryDir m_dir;
    ScriptedPrompts m_prompts;
    std::unique_ptr<UiContext> m_context;
    MdiWindow* m_window = nullptr;
    Ui_MainWindow* m_ui = nullptr;
};
