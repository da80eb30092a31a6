#pragma once

#include "MdiChild.h"
#include "MdiWindow.h"
#include "ScriptedPrompts.h"
#include "ui_MainWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A main window built from its form and initialised as at start-up, over
// empty settings, with scripted answers to every question.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds a fresh main window; the old one, if any, is destroyed first.
    void makeWindow();
    QString makeFile(const QString& a_name, const QByteArray& a_bytes = QByteArray("text"));
    QString path(const QString& a_name) const { return m_dir.filePath(a_name); }
    int documentCount() const { return m_window->findChild<QMdiArea*>()->subWindowList().size(); }
    MdiChild* active() const { return m_window->activeMdiChild(); }
    QStringList recentFiles() const;
    QString statusText() const;
    // Lets closed windows go, as the event loop would.
    static void settle();

    QTemporaryDir m_dir;
    ScriptedPrompts m_prompts;
    Ui_MainWindow m_ui;
    std::unique_ptr<MdiWindow> m_window;
};
