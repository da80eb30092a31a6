/*
 * Checks what UiContext::setupUi leaves behind: log rows, the installed logger, shortcuts, docks,
 * menus, dialog texts and the dialogs that actions open. The UiContextSetup tests build a context
 * each, because they change the log, close the window or watch the context's end. The StartedUi
 * tests share one context per suite, so each has to leave it usable for the next, for example by
 * closing the dialogs it opens.
 */
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

#include "SettingsStore.h"
#include "StartupSupport.h"
#include "Utilities.h"
#include "WebView.h"
#include "ui.h"

namespace {
// Goes through c_str(), so the text ends at the first zero byte.
QString fromUtf8(const std::string& a_text)
{
    return QString::fromUtf8(a_text.c_str());
}

TEST(UiContextSetup, LogsInitializingFirstAndStartedLast)
{
    initTarnivelleResources();
    UiContext context;
    context.setupUi();
    const EventLog& log = context.log;
    // With at least two rows, the first and the last are different rows and the checks below
    // cannot both read the same one.
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.m_rows.front().m_message, "debug:   Initializing");
    EXPECT_EQ(log.m_rows.back().m_message, "debug:   Started");
    for (const EventLogItem& row : {log.m_rows.front(), log.m_rows.back()}) {
        // The opening parenthesis right after the file name is part of the check, so a location
        // holding the bare name would fail.
        EXPECT_NE(row.m_location.find("ui.cpp("), std::string::npos) << row.m_location;
        EXPECT_NE(row.m_location.find("UiContext::setupUi"), std::string::npos) << row.m_location;
        // fromString gives an invalid date when the text departs from the pattern, so this pins
        // day before month and the milliseconds at the end.
        EXPECT_TRUE(QDateTime::fromString(fromUtf8(row.m_time), QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz")).isValid());
    }
}

TEST(UiContextSetup, EveryLaterMessageBecomesARowShownInTheEventLogView)
{
    initTarnivelleResources();
    UiContext context;
    context.setupUi();
    // Set-up has already logged rows of its own, so the test counts from here instead of from
    // zero.
    const int rows = context.log.size();
    YQ_LOG_DEBUG("debug:   %s", "one more");
    ASSERT_EQ(context.log.size(), rows + 1);
    EXPECT_EQ(context.log.m_rows.back().m_message, "debug:   one more");
    const QTableView* view = context.uiMainWindow.eventLog;
    EXPECT_EQ(view->model(), &context.logTableModel);
    // The context holds the model, yet the view is its QObject parent. A parent deletes the
    // children it still has, so the order in which the two are destroyed matters.
    EXPECT_EQ(context.logTableModel.parent(), view);
    // The count is read through the view's model, which shows that the new row reaches the view
    // and not just the log.
    EXPECT_EQ(view->model()->rowCount(), rows + 1);
}

TEST(UiContextSetup, TeardownPutsTheDefaultLoggerBack)
{
    initTarnivelleResources();
    {
        // The inner block ends the context's life before the checks that follow it.
        UiContext context;
        context.setupUi();
        EXPECT_EQ(g_currentModule.messageLogger, &context.logger);
    }
    // The global pointer referred to a member of the context, so it would dangle if teardown left
    // it in place.
    EXPECT_EQ(g_currentModule.messageLogger, yqDefaultMessageLogger());
    // Has no expectation of its own; logging simply has to work once the context is gone.
    YQ_LOG_DEBUG("debug:   after teardown");
}

TEST(UiContextSetup, ExitClosesTheMainWindow)
{
    initTarnivelleResources();
    UiContext context;
    context.setupUi();
    ASSERT_TRUE(context.mainWindow.isVisible());
    // trigger() calls directly connected slots before it returns, so the window's state can be
    // read on the next line without running an event loop.
    context.uiMainWindow.actionExit->trigger();
    EXPECT_FALSE(context.mainWindow.isVisible());
}

// Holds pointers to members rather than to actions, so a table of cases does not depend on a
// particular Ui_MainWindow; ui() supplies the object when a case is run.
struct StandardKeyCase {
    QAction* Ui_MainWindow::*action;
    QKeySequence::StandardKey key;
};

// Compares whole lists, so an action has to carry the alternatives too and not just the primary
// sequence. Where the platform has no binding for a key, keyBindings gives an empty list and the
// action must have no shortcut either.
TEST_F(StartedUi, StandardActionsCarryThePlatformsKeySequences)
{
    const StandardKeyCase cases[] = {
        {&Ui_MainWindow::actionNew, QKeySequence::New},
        {&Ui_MainWindow::actionOpen, QKeySequence::Open},
        {&Ui_MainWindow::actionSave, QKeySequence::Save},
        {&Ui_MainWindow::actionSave_As, QKeySequence::SaveAs},
        {&Ui_MainWindow::actionExit, QKeySequence::Quit},
        {&Ui_MainWindow::actionCut, QKeySequence::Cut},
        {&Ui_MainWindow::actionCopy, QKeySequence::Copy},
        {&Ui_MainWindow::actionPaste, QKeySequence::Paste},
        {&Ui_MainWindow::actionHelp, QKeySequence::HelpContents},
        {&Ui_MainWindow::actionDelete, QKeySequence::Delete},
        {&Ui_MainWindow::actionClose, QKeySequence::Close},
        {&Ui_MainWindow::actionUndo, QKeySequence::Undo},
        {&Ui_MainWindow::actionRedo, QKeySequence::Redo},
        {&Ui_MainWindow::actionOptions, QKeySequence::Preferences},
        {&Ui_MainWindow::actionBold, QKeySequence::Bold},
        {&Ui_MainWindow::actionItalic, QKeySequence::Italic},
        {&Ui_MainWindow::actionFind, QKeySequence::Find},
        {&Ui_MainWindow::actionFind_Next, QKeySequence::FindNext},
        {&Ui_MainWindow::actionFind_Previous, QKeySequence::FindPrevious},
        {&Ui_MainWindow::actionSelect_All, QKeySequence::SelectAll},
        {&Ui_MainWindow::actionNext, QKeySequence::NextChild},
        {&Ui_MainWindow::actionPrevious, QKeySequence::PreviousChild},
    };
    for (const StandardKeyCase& c : cases) {
        // The dot in c.action binds tighter than the member pointer operator, so no parentheses
        // are needed to reach the QAction pointer.
        const QAction* action = ui().*c.action;
        EXPECT_EQ(action->shortcuts(), QKeySequence::keyBindings(c.key)) << action->objectName().toStdString();
    }
}

// Covers actions that are missing from the standard key table above. Each must have exactly one
// shortcut, since the lists are compared as a whole.
TEST_F(StartedUi, FormShortcutsStayWhereNoStandardKeyReplacesThem)
{
    const std::pair<QAction* Ui_MainWindow::*, const char*> cases[] = {
        {&Ui_MainWindow::actionQuote, "Meta+Q"},        {&Ui_MainWindow::actionCode, "Meta+K"},
        {&Ui_MainWindow::actionHeading_1, "Meta+1"},    {&Ui_MainWindow::actionHeading_2, "Meta+2"},
        {&Ui_MainWindow::actionHeading_3, "Meta+3"},    {&Ui_MainWindow::actionHeading_4, "Meta+5"},
        {&Ui_MainWindow::actionUnordered_List, "Meta+U"}, {&Ui_MainWindow::actionRefresh_Preview, "Ctrl+R"},
    };
    // The parentheses are required here, because the arrow binds tighter than the member pointer
    // operator.
    for (const auto& c : cases)
        EXPECT_EQ((ui().*c.first)->shortcuts(), QList<QKeySequence>{QKeySequence(QString::fromLatin1(c.second))})
            << c.second;
}

// Separates two things a dock can lose: its place in the window's layout and its parent. The docks
// in the second group have no area and are hidden but still belong to the window, which therefore
// deletes them with itself.
TEST_F(StartedUi, OnlyTheProjectAndPreviewDocksStayInTheWindow)
{
    Ui_MainWindow& form = ui();
    const MdiWindow& window = s_context->mainWindow;
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.dockWidgetArea(form.projectDock), Qt::LeftDockWidgetArea);
    EXPECT_EQ(window.dockWidgetArea(form.previewDock), Qt::RightDockWidgetArea);
    EXPECT_TRUE(form.projectDock->isVisible());
    EXPECT_TRUE(form.previewDock->isVisible());
    // macToolbar is a dock widget as well, in spite of its name, so it can stand in this list.
    for (QDockWidget* dock : {form.macToolbar, form.eventLogDock, form.consoleDock, form.legacyProjectDock,
                              form.objectsDock, form.propertiesDock}) {
        // This is the value QMainWindow gives for a dock that its layout does not hold.
        EXPECT_EQ(window.dockWidgetArea(dock), Qt::NoDockWidgetArea) << dock->objectName().toStdString();
        EXPECT_FALSE(dock->isVisible()) << dock->objectName().toStdString();
        EXPECT_EQ(dock->parent(), &window);
    }
}

// actionNames lists the bar's menus in their shown order, so a moved menu fails as well as a
// missing or added one. The debug menu is absent from that list but keeps the bar as its parent,
// so it lives on as long as the bar does.
TEST_F(StartedUi, TheDebugMenuLeavesTheMenuBarButItsActionsStayConnected)
{
    EXPECT_EQ(actionNames(ui().menuBar), QString::fromLatin1("menuFile menuEdit menuInsert menuView menuSettings "
                                                             "menuHelp").split(QLatin1Char(' ')));
    EXPECT_EQ(ui().menu_Debug_Test->parent(), ui().menuBar);
}

TEST_F(StartedUi, TheViewToolBarShowsThePreviewThenTheProjectToggle)
{
    Ui_MainWindow& form = ui();
    const QList<QAction*> actions = form.viewToolBar->actions();
    ASSERT_EQ(actions.size(), 2);
    // Each dock supplies its own toggle action, so the buttons follow the docks when these are
    // closed by other means. The pointers are compared, which means a lookalike action would not
    // pass.
    EXPECT_EQ(actions[0], form.previewDock->toggleViewAction());
    EXPECT_EQ(actions[1], form.projectDock->toggleViewAction());
    // QIcon has no equality operator; equal cache keys show that both actions carry the same icon
    // and not merely similar ones.
    EXPECT_EQ(actions[0]->icon().cacheKey(), form.actionPreview->icon().cacheKey());
    EXPECT_EQ(actions[1]->icon().cacheKey(), form.actionProject->icon().cacheKey());
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Preview"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Project"));
}

TEST_F(StartedUi, StatusBarSaysReady)
{
    EXPECT_EQ(s_context->mainWindow.statusBar()->currentMessage(), QStringLiteral("Ready"));
}

TEST_F(StartedUi, AboutBoxShowsNameVersionAndIcon)
{
    const Ui_About& about = s_context->uiAbout;
    EXPECT_EQ(about.appName->text(), QStringLiteral("Tarnivelle"));
    // The build number appears with four digits here and as the last part of "1.0.0.0001" in the
    // bug report below, while the updates dialog shows "1.0.0" without it.
    EXPECT_EQ(about.appVer->text(), QStringLiteral("Version 1.0.0, Build 0001"));
    // This overload returns the pixmap itself and not a pointer to it.
    EXPECT_FALSE(about.appIcon->pixmap(Qt::ReturnByValue).isNull());
}

// The values differ between machines, so the system fields are checked by prefix or pattern and
// only the application's own name and version are compared exactly.
TEST_F(StartedUi, BugReportShowsTheSystemOfTheStart)
{
    const Ui_SendBugReport& report = s_context->uiSendBugReport;
    EXPECT_EQ(report.appName->text(), QStringLiteral("Tarnivelle"));
    EXPECT_EQ(report.appVer->text(), QStringLiteral("1.0.0.0001"));
    // Ties this test to Linux; the prefix includes the space, so something has to separate the
    // name from what follows.
    EXPECT_TRUE(report.platVer->text().startsWith(QStringLiteral("Linux "))) << report.platVer->text().toStdString();
    EXPECT_FALSE(report.platName->text().isEmpty());
    EXPECT_FALSE(report.cpu->text().isEmpty());
    // Accepts a whole number and one unit, such as "34 GB"; "7.8 GB" would fail because the
    // pattern has no decimal point.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+ (bytes|KB|MB|GB|TB)$")).match(report.ram->text()).hasMatch())
        << report.ram->text().toStdString();
    // "2560x1440 32bit @59Hz" fits. The anchors at both ends refuse extra text around it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+x\\d+ \\d+bit @\\d+Hz$")).match(report.res->text()).hasMatch())
        << report.res->text().toStdString();
    EXPECT_TRUE(QDateTime::fromString(report.dateTime->text(), Qt::TextDate).isValid());
}

TEST_F(StartedUi, UpdatesDialogShowsTheVersionAndHelpPointsAtTheDocumentation)
{
    EXPECT_EQ(s_context->uiCheckUpdates.currentVersion->text(), QStringLiteral("1.0.0"));
    // Compares the viewer's address only; the test does not wait for the page to load.
    EXPECT_EQ(s_context->uiHelp.helpViewer->url(),
              QUrl(webServerAddress() + QStringLiteral("/Tarnivelle/app_docs.html")));
}

// The second pointer is to a QDialog member, so it fits dialogs that UiContext holds as plain
// QDialog objects.
struct DialogCase {
    QAction* Ui_MainWindow::*action;
    QDialog UiContext::*dialog;
};

// Triggers each action and lets a timer look at the screen while the dialog is open. This works
// only because a modal dialog runs its own event loop inside trigger().
TEST_F(StartedUi, DialogActionsOpenTheirDialogsModally)
{
    const DialogCase cases[] = {
        {&Ui_MainWindow::actionAbout, &UiContext::aboutDialog},
        {&Ui_MainWindow::actionCheck_for_Updates, &UiContext::checkUpdatesDialog},
        {&Ui_MainWindow::actionHelp, &UiContext::helpDialog},
        {&Ui_MainWindow::actionNew_Project, &UiContext::newProjectWizardDialog},
        {&Ui_MainWindow::actionReport_a_bug, &UiContext::sendBugReportDialog},
        {&Ui_MainWindow::actionOptions, &UiContext::settingsDialog},
    };
    for (const DialogCase& c : cases) {
        QDialog* dialog = &(s_context->*c.dialog);
        // Stays null unless the timer runs before trigger() returns, so an action that opens
        // nothing modal fails the comparison below.
        QWidget* shown = nullptr;
        // Has to be queued before trigger(), which does not return until the dialog is closed. The
        // zero delay makes it fire as soon as the dialog's own event loop starts.
        QTimer::singleShot(0, dialog, [&shown, dialog] {
            // Read before reject(), since afterwards the dialog is no longer the active modal
            // widget.
            shown = QApplication::activeModalWidget();
            // Ends the dialog's event loop; without this the test would wait for a user.
            dialog->reject();
        });
        (ui().*c.action)->trigger();
        EXPECT_EQ(shown, dialog) << dialog->objectName().toStdString();
        EXPECT_FALSE(dialog->isVisible());
    }
}

// Works like the test above but stores plain QDialog pointers, which accept a dialog of any
// derived class. A pointer to a QDialog member would not.
TEST_F(StartedUi, PaletteActionsOpenTheColourDialogs)
{
    const std::pair<QAction*, QDialog*> cases[] = {
        {ui().actionChoose_Palette, &s_context->paletteEditorDialog},
        {ui().actionChoose_Palette_Old, &s_context->colorPicker},
    };
    for (const auto& c : cases) {
        QWidget* shown = nullptr;
        QDialog* dialog = c.second;
        QTimer::singleShot(0, dialog, [&shown, dialog] {
            shown = QApplication::activeModalWidget();
            dialog->reject();
        });
        // Blocks until the timer queued above has rejected the dialog.
        c.first->trigger();
        EXPECT_EQ(shown, dialog);
    }
}
} // namespace
