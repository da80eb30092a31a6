/*
 * Checks how the main window's actions, menus, docks and settings are wired to its documents. Most
 * tests trigger an action or close a document and then read back the enabled states, menu entries
 * or text; where a document closes, settle() comes before the result is read. Pointers to members
 * of Ui_MainWindow let one loop run over many actions. The settings tests close a window and look
 * at what it stored, and one of them starts a second window to see it restored. Another destroys
 * the window with documents still open and watches the signals sent on the way.
 */
#include "MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QTextCursor>
#include <QTest>
#include <QToolBar>

namespace {
using ActionMember = QAction* Ui_MainWindow::*;

// Enabled only while a document is active.
const ActionMember s_documentActions[] = {
    &Ui_MainWindow::actionSave,           &Ui_MainWindow::actionSave_As,
    &Ui_MainWindow::actionSave_All,       &Ui_MainWindow::actionClose,
    &Ui_MainWindow::actionExport,         &Ui_MainWindow::actionPaste,
    &Ui_MainWindow::actionSelect_All,     &Ui_MainWindow::actionDelete,
    &Ui_MainWindow::actionUndo,           &Ui_MainWindow::actionRedo,
    &Ui_MainWindow::actionFind,           &Ui_MainWindow::actionFind_Next,
    &Ui_MainWindow::actionFind_Previous,  &Ui_MainWindow::actionGo_to_Line,
    &Ui_MainWindow::actionBold,           &Ui_MainWindow::actionItalic,
    &Ui_MainWindow::actionQuote,          &Ui_MainWindow::actionCode,
    &Ui_MainWindow::actionHeading_1,      &Ui_MainWindow::actionHeading_2,
    &Ui_MainWindow::actionHeading_3,      &Ui_MainWindow::actionHeading_4,
    &Ui_MainWindow::actionHyperlink,      &Ui_MainWindow::actionImage,
    &Ui_MainWindow::actionUnordered_List, &Ui_MainWindow::actionOrdered_List,
    &Ui_MainWindow::actionHorizontal_Rule, &Ui_MainWindow::actionInsertTimestamp,
    &Ui_MainWindow::actionInsertPageNumber, &Ui_MainWindow::actionInsertPageCount,
    &Ui_MainWindow::actionInsertDate,     &Ui_MainWindow::actionInsertTime,
    &Ui_MainWindow::actionInsertTOC,      &Ui_MainWindow::actionClose_All,
    &Ui_MainWindow::actionNext,           &Ui_MainWindow::actionPrevious,
    &Ui_MainWindow::action_Tile_Windows,  &Ui_MainWindow::action_Windowed,
};

// Independent of any document, so these are expected to be enabled at each check below, before,
// during and after a document is open.
const ActionMember s_alwaysEnabled[] = {
    &Ui_MainWindow::actionTabbed, &Ui_MainWindow::actionNew, &Ui_MainWindow::actionOpen,
    &Ui_MainWindow::actionRefresh_Preview, &Ui_MainWindow::actionExit, &Ui_MainWindow::actionNew_Project,
};

TEST_F(MainWindowTest, ActionsFollowTheActiveDocument)
{
    // One flag covers the whole document table. Cut and Copy have a flag of their own because they
    // also need a selection.
    auto expectStates = [this](bool a_document, bool a_selection) {
        for (ActionMember action : s_documentActions)
            EXPECT_EQ((m_ui->*action)->isEnabled(), a_document) << (m_ui->*action)->objectName().toStdString();
        for (ActionMember action : s_alwaysEnabled)
            EXPECT_TRUE((m_ui->*action)->isEnabled()) << (m_ui->*action)->objectName().toStdString();
        EXPECT_EQ(m_ui->actionCut->isEnabled(), a_selection);
        EXPECT_EQ(m_ui->actionCopy->isEnabled(), a_selection);
    };
    expectStates(false, false);

    ASSERT_TRUE(m_window->openFile(makeFile(QStringLiteral("a.md"), "some words")));
    expectStates(true, false);

    // A selection shows only at the next refresh of the actions.
    active()->selectAll();
    EXPECT_FALSE(m_ui->actionCut->isEnabled());
    m_window->updateActions();
    expectStates(true, true);

    m_ui->actionClose->trigger();
    settle();
    EXPECT_EQ(documentCount(), 0);
    expectStates(false, false);
}

// The keys go through Qt's shortcut handling, as typed into the document.
TEST_F(MainWindowTest, TheCloseKeysCloseTheActiveDocument)
{
    // The key list depends on the platform and may hold several sequences, so each round opens the
    // file again for the next one.
    for (const QKeySequence& keys : QKeySequence::keyBindings(QKeySequence::Close)) {
        ASSERT_TRUE(m_window->openFile(makeFile(QStringLiteral("keys.md"))));
        ASSERT_EQ(documentCount(), 1);
        // Shortcuts are resolved from the widget that has the focus, so the document must have it
        // before the key is sent.
        active()->setFocus();
        // keys[0] packs the key and its modifiers into one number, which the mask takes apart:
        // Ctrl+W is 0x04000057, giving key 0x57 (W) and modifier 0x04000000 (Ctrl).
        QTest::keyClick(active(), Qt::Key(keys[0] & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(keys[0] & Qt::KeyboardModifierMask));
        settle();
        EXPECT_EQ(documentCount(), 0) << keys.toString().toStdString();
        // If a sequence did not close the document, this does, so one failure does not spoil the
        // count in the next round.
        m_ui->mdiArea->closeAllSubWindows();
        settle();
    }
}

// Declared here because the next test uses it ahead of its definition.
QStringList windowEntries(const QMenu* a_menu);

TEST_F(MainWindowTest, ClosedDocumentsLeaveTheViewMenu)
{
    ASSERT_TRUE(m_window->openFile(makeFile(QStringLiteral("a.md"))));
    ASSERT_TRUE(m_window->openFile(makeFile(QStringLiteral("b.md"))));
    // b.md was opened last and is the active one, hence the mark. After it closes, a.md must
    // become active and take the mark over.
    EXPECT_EQ(windowEntries(m_ui->menuView), (QStringList{QStringLiteral("&1 a.md"), QStringLiteral("&2 b.md [x]")}));
    m_ui->actionClose->trigger();
    settle();
    EXPECT_EQ(windowEntries(m_ui->menuView), (QStringList{QStringLiteral("&1 a.md [x]")}));
    m_ui->actionClose_All->trigger();
    settle();
    EXPECT_TRUE(windowEntries(m_ui->menuView).isEmpty());
    EXPECT_FALSE(m_ui->actionSave->isEnabled());
}

TEST_F(MainWindowTest, EditingAndInsertCommandsReachTheActiveDocument)
{
    struct Command {
        ActionMember action;
        const char* expected;
    };
    // Each command starts from "word", fully selected. The formatting commands wrap the selection,
    // as in "**word**", while the insert commands replace it, as in "[DATE]". Order matters at the
    // end: the Undo after the loop applies to the last row.
    const Command commands[] = {
        {&Ui_MainWindow::actionBold, "**word**"},
        {&Ui_MainWindow::actionItalic, "*word*"},
        {&Ui_MainWindow::actionQuote, "`word`"},
        {&Ui_MainWindow::actionHeading_3, "### word ###"},
        {&Ui_MainWindow::actionHorizontal_Rule, "----------"},
        {&Ui_MainWindow::actionInsertDate, "[DATE]"},
        {&Ui_MainWindow::actionInsertTime, "[TIME]"},
        {&Ui_MainWindow::actionInsertTOC, "[%TOC]"},
        {&Ui_MainWindow::actionInsertTimestamp, "[TIMESTAMP]"},
        {&Ui_MainWindow::actionInsertPageNumber, "[PAGENUM]"},
        {&Ui_MainWindow::actionInsertPageCount, "[PAGECOUNT]"},
        {&Ui_MainWindow::actionDelete, ""},
        {&Ui_MainWindow::actionCode, "word"},
    };
    m_ui->actionNew->trigger();
    ASSERT_NE(active(), nullptr);
    for (const Command& command : commands) {
        // Qt's setPlainText() also clears the undo history, so one row's edits cannot be undone
        // from a later one.
        active()->setPlainText(QStringLiteral("word"));
        active()->selectAll();
        (m_ui->*command.action)->trigger();
        EXPECT_EQ(active()->toPlainText(), QString::fromUtf8(command.expected))
            << (m_ui->*command.action)->objectName().toStdString();
    }
    m_ui->actionUndo->trigger();
    EXPECT_EQ(active()->toPlainText(), QStringLiteral("word"));
    m_ui->actionRedo->trigger();
    m_ui->actionSelect_All->trigger();
    EXPECT_TRUE(active()->hasSelection());
}

TEST_F(MainWindowTest, CommandsWithoutADocumentDoNothing)
{
    for (ActionMember action : {&Ui_MainWindow::actionBold, &Ui_MainWindow::actionInsertDate,
                                &Ui_MainWindow::actionPaste, &Ui_MainWindow::actionSave})
        m_window->findChild<QAction*>((m_ui->*action)->objectName())->activate(QAction::Trigger);
    // Called directly, past the disabled actions, so these methods must themselves cope with
    // having no active document.
    m_window->bold();
    m_window->date();
    m_window->save();
    EXPECT_EQ(documentCount(), 0);
}

// Lists the document entries of a menu, adding " [x]" to the checked one. An entry counts if it is
// checkable and the menu itself is its parent; actions that are shown in the menu but owned by
// another object are left out.
QStringList windowEntries(const QMenu* a_menu)
{
    QStringList entries;
    for (QAction* action : a_menu->actions())
        if (action->isCheckable() && action->parent() == a_menu)
            entries << action->text() + (action->isChecked() ? QStringLiteral(" [x]") : QString());
    return entries;
}

TEST_F(MainWindowTest, TheViewMenuListsTheDocumentsWithMnemonicsForTheFirstNine)
{
    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(m_window->openFile(makeFile(QStringLiteral("w%1.md").arg(i))));
    QStringList expected;
    // The "&" stops at nine, since a mnemonic is a single character: 9 gives "&9 w9.md", 10 gives
    // "10 w10.md". The last file opened is active, so 12 gives "12 w12.md [x]".
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("%1%2 w%2.md%3")
                        .arg(i < 10 ? QStringLiteral("&") : QString())
                        .arg(i)
                        .arg(i == 12 ? QStringLiteral(" [x]") : QString());
    EXPECT_EQ(windowEntries(m_ui->menuView), expected);

    QAction* third = nullptr;
    for (QAction* action : m_ui->menuView->actions())
        if (action->text() == QStringLiteral("&3 w3.md"))
            third = action;
    ASSERT_NE(third, nullptr);
    // Triggering the entry must activate its document, and the mark must follow from w12.md to
    // w3.md.
    third->trigger();
    EXPECT_EQ(active()->userFriendlyCurrentFile(), QStringLiteral("w3.md"));
    EXPECT_TRUE(windowEntries(m_ui->menuView).contains(QStringLiteral("&3 w3.md [x]")));
}

TEST_F(MainWindowTest, TheFileMenuIsRebuiltAroundTheRecentFiles)
{
    ASSERT_TRUE(m_window->openFile(makeFile(QStringLiteral("r.md"))));
    // Writes the menu as one line: "|" for a separator, the object name for a fixed action and
    // "recent" for an action without a name. Hidden actions are included, so five recent entries
    // appear although just one file was opened.
    QStringList names;
    for (QAction* action : m_ui->menuFile->actions()) {
        if (action->isSeparator())
            names << QStringLiteral("|");
        else if (!action->objectName().isEmpty())
            names << action->objectName();
        else
            names << QStringLiteral("recent");
    }
    EXPECT_EQ(names.join(QLatin1Char(' ')),
              QStringLiteral("actionNew_Project actionNew actionOpen | actionSave actionSave_As actionSave_All | "
                             "actionExport | actionClose actionClose_All | recent recent recent recent recent | "
                             "actionExit"));
}

TEST_F(MainWindowTest, InitRemovesTheUnusedDocksAndTheDebugMenu)
{
    // Compared by the menu's own action, which is what a menu bar holds for each of its menus.
    EXPECT_FALSE(m_window->menuBar()->actions().contains(m_ui->menu_Debug_Test->menuAction()));
    // NoDockWidgetArea is Qt's answer for a dock that the main window does not lay out, so it
    // shows that these were taken out and not merely hidden.
    for (QDockWidget* dock : {m_ui->macToolbar, m_ui->eventLogDock, m_ui->consoleDock, m_ui->legacyProjectDock,
                              m_ui->objectsDock, m_ui->propertiesDock})
        EXPECT_EQ(m_window->dockWidgetArea(dock), Qt::NoDockWidgetArea) << dock->objectName().toStdString();
    // The comparison covers order and number: the preview toggle first, the project toggle second,
    // nothing else.
    EXPECT_EQ(m_ui->viewToolBar->actions(),
              (QList<QAction*>{m_ui->previewDock->toggleViewAction(), m_ui->projectDock->toggleViewAction()}));
    // Without this flag Qt would deliver no drags to the window.
    EXPECT_TRUE(m_window->acceptDrops());
}

TEST_F(MainWindowTest, TheFirstRunUsesTheDefaultLayout)
{
    // expandedTo() below takes the larger value in each direction: with a minimum hint of 520 by
    // 300 the expected size would be 520 by 400.
    EXPECT_EQ(m_window->pos(), QPoint(200, 200));
    // The docks and tool bars keep the window from getting narrower.
    EXPECT_EQ(m_window->size(), QSize(400, 400).expandedTo(m_window->minimumSizeHint()));
    EXPECT_TRUE(m_ui->actionToolbar_Labels->isChecked());
    EXPECT_FALSE(m_ui->actionToolbar_Small->isChecked());
    for (QToolBar* bar : {m_ui->fileToolBar, m_ui->editToolBar, m_ui->formatToolBar}) {
        EXPECT_EQ(bar->iconSize(), QSize(22, 22));
        EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
}

TEST_F(MainWindowTest, ClosingWritesTheWindowSettingsThatTheNextStartRestores)
{
    // These four values all differ from the first-run defaults, so finding them again proves that
    // they were stored and restored.
    m_window->move(240, 180);
    m_window->resize(900, 700);
    m_ui->actionToolbar_Labels->setChecked(false);
    m_ui->actionToolbar_Small->setChecked(true);
    EXPECT_TRUE(m_window->close());
    {
        // Opened in a scope of its own, so that this reader is gone before the next window starts.
        QSettings settings(QStringLiteral("Klevonaris"), QStringLiteral("Tarnivelle"));
        settings.beginGroup(QStringLiteral("MainWindow"));
        for (const char* key : {"DockLayout", "Position", "Size", "ToolbarLabels", "SmallToolbarIcons"})
            EXPECT_TRUE(settings.contains(QString::fromLatin1(key))) << key;
        EXPECT_EQ(settings.value(QStringLiteral("Size")).toSize(), QSize(900, 700));
        EXPECT_EQ(settings.value(QStringLiteral("Position")).toPoint(), QPoint(240, 180));
        EXPECT_FALSE(settings.value(QStringLiteral("ToolbarLabels")).toBool());
        EXPECT_TRUE(settings.value(QStringLiteral("SmallToolbarIcons")).toBool());
    }

    makeWindow();
    EXPECT_EQ(m_window->size(), QSize(900, 700));
    EXPECT_FALSE(m_ui->actionToolbar_Labels->isChecked());
    EXPECT_TRUE(m_ui->actionToolbar_Small->isChecked());
    EXPECT_EQ(m_ui->fileToolBar->iconSize(), QSize(18, 18));
    EXPECT_EQ(m_ui->formatToolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // The view tool bar does not follow the small icon setting: it stays at 22 while the file tool
    // bar goes down to 18.
    EXPECT_EQ(m_ui->viewToolBar->iconSize(), QSize(22, 22));
}

TEST_F(MainWindowTest, ADocumentThatRefusesToCloseKeepsTheWindowOpenAndWritesNoSettings)
{
    ASSERT_TRUE(m_window->openFile(makeFile(QStringLiteral("keep.md"))));
    active()->insertText("unsaved ");
    // Cancel must stop the whole closing: the document and the window stay, and nothing is written
    // yet.
    m_prompts.answers.push_back(QMessageBox::Cancel);
    EXPECT_FALSE(m_window->close());
    EXPECT_EQ(m_prompts.questions.size(), 1);
    EXPECT_TRUE(m_window->isVisible());
    settle();
    EXPECT_EQ(documentCount(), 1);
    QSettings settings(QStringLiteral("Klevonaris"), QStringLiteral("Tarnivelle"));
    // Holds only if the settings were empty when the test began. The same key is found further
    // down, once the window has really closed.
    EXPECT_FALSE(settings.contains(QStringLiteral("MainWindow/Size")));

    // The refused attempt must not block a later one. Discard lets the same window close, this
    // time with its settings written.
    m_prompts.answers.push_back(QMessageBox::Discard);
    EXPECT_TRUE(m_window->close());
    settle();
    EXPECT_EQ(documentCount(), 0);
    EXPECT_TRUE(QSettings(QStringLiteral("Klevonaris"), QStringLiteral("Tarnivelle"))
                    .contains(QStringLiteral("MainWindow/Size")));
}

TEST_F(MainWindowTest, ASaveThatFailsOnClosingKeepsTheDocumentAndTheWindow)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("gone")));
    ASSERT_TRUE(m_window->openFile(makeFile(QStringLiteral("gone/doc.md"))));
    // The document is loaded by now, so only the save is affected: the answer Save leads to a
    // write into a missing folder.
    ASSERT_TRUE(QDir(path(QStringLiteral("gone"))).removeRecursively());
    active()->insertText("precious ");
    m_prompts.answers.push_back(QMessageBox::Save);

    EXPECT_FALSE(m_window->close());
    settle();
    EXPECT_EQ(m_prompts.notices.size(), 1);
    ASSERT_EQ(documentCount(), 1);
    // The inserted word stands before the file's "text", so the edit has survived the failed save
    // and can still be stored elsewhere.
    EXPECT_EQ(active()->toPlainText(), QStringLiteral("precious text"));
    EXPECT_TRUE(active()->document()->isModified());
}

TEST_F(MainWindowTest, DestroyingTheWindowWithOpenDocumentsRemovesTheirFilesWithoutAQuestion)
{
    ASSERT_TRUE(m_window->openFile(makeFile(QStringLiteral("x.md"))));
    m_ui->actionNew->trigger();
    active()->insertText("never saved");
    QStringList pdfs;
    int closings = 0;
    int stillWired = 0;
    // A copy of the pointer for the handler below, which runs while destroyWindow() is at work on
    // the window.
    MdiWindow* window = m_window;
    for (MdiChild* child : m_window->findChildren<MdiChild*>()) {
        // The names are collected now because the documents will be gone when the files are looked
        // for.
        pdfs << child->tmpFileName();
        // Still connected to the main window while it is being destroyed
        // means its slot has just run on a half-destroyed object.
        QObject::connect(child, &MdiChild::closing, [&, child] {
            // The counters are captured by reference and outlive destroyWindow(). The child is
            // captured by value, since the loop variable changes with each round.
            ++closings;
            // disconnect() returns true if there was a connection to remove, which adds one. Zero
            // at the end means the window had let go of each document before that document sent
            // its signal.
            stillWired += QObject::disconnect(child, &MdiChild::closing, window, &MdiWindow::updateActions);
        });
    }
    ASSERT_EQ(pdfs.size(), 2);

    destroyWindow();
    // Both handlers must have run, otherwise a stillWired of zero would prove nothing.
    EXPECT_EQ(closings, 2);
    EXPECT_EQ(stillWired, 0);
    // The new document holds unsaved text, yet destruction must not ask about it, unlike close().
    EXPECT_TRUE(m_prompts.questions.isEmpty());
    for (const QString& pdf : pdfs)
        EXPECT_FALSE(QFileInfo::exists(pdf)) << pdf.toStdString();
}

TEST_F(MainWindowTest, WindowArrangementAndLayoutDirection)
{
    m_ui->actionNew->trigger();
    m_ui->action_Tile_Windows->trigger();
    EXPECT_EQ(m_ui->mdiArea->viewMode(), QMdiArea::SubWindowView);
    m_ui->actionTabbed->trigger();
    EXPECT_EQ(m_ui->mdiArea->viewMode(), QMdiArea::TabbedView);
    // Starts from the tabbed view set just above, so the change back to separate windows is a real
    // one.
    m_ui->action_Windowed->trigger();
    EXPECT_EQ(m_ui->mdiArea->viewMode(), QMdiArea::SubWindowView);

    m_window->switchLayoutDirection();
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    // The direction belongs to the whole application, not to this window, so the second switch
    // also restores it for the tests that follow.
    m_window->switchLayoutDirection();
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
}
} // namespace
