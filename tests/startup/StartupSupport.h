#pragma once

#include <QMainWindow>
#include <QStringList>
#include <gtest/gtest.h>

#include "ui.h"

class QObject;
class QWidget;

// Loads the compiled-in icons and pictures of the core library.
void initTarnivelleResources();

// The entries a widget shows, by object name; a separator is "|" and a
// submenu is its menu's object name.
QStringList actionNames(const QWidget* a_widget);

// Object names of a_parent's direct QAction children that begin with a_prefix.
QStringList childActionNames(const QObject* a_parent, const QString& a_prefix);

// The main window form as setupUi leaves it, built once per test suite.
class FormFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        initTarnivelleResources();
        s_window = new QMainWindow;
        s_ui = new Ui_MainWindow;
        s_ui->setupUi(s_window);
    }
    static void TearDownTestSuite()
    {
        delete s_window;
        delete s_ui;
        s_window = nullptr;
        s_ui = nullptr;
    }

    static QMainWindow* s_window;
    static Ui_MainWindow* s_ui;
};

// One context set up as main does it, shared by the tests of a suite.
class StartedUi : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        initTarnivelleResources();
        s_context = new UiContext;
        s_context->setupUi();
    }
    static void TearDownTestSuite()
    {
        delete s_context;
        s_context = nullptr;
    }
    static Ui_MainWindow& ui() { return s_context->uiMainWindow; }

    static UiContext* s_context;
};
