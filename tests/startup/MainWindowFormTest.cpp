/*
 * Checks the structure of the main window form: its actions, menus, tool bars, docks, document
 * area and starting state. Most tests read the window and form shared through FormFixture as
 * s_window and s_ui, and one builds a window of its own. Expected contents are written as strings
 * of object names, which split turns into lists to compare with what the window reports. These
 * comparisons cover order as well as presence, so adding, removing or moving an entry in the form
 * means changing the matching table.
 */
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

#include "StartupSupport.h"
#include "WebView.h"
#include "ui_MainWindow.h"

namespace {
// The form as setupUi leaves it, before the main window rewires anything.
class MainWindowForm : public FormFixture {
protected:
    static QObject* object(const char* a_name) { return s_window->findChild<QObject*>(QString::fromLatin1(a_name)); }
};

// Cuts a table string at its spaces. A bar standing alone becomes an entry of its own: "actionRedo
// | actionCut" gives three. Empty parts are dropped, so a doubled or trailing space adds no entry.
QStringList split(const char* a_text)
{
    return QString::fromUtf8(a_text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The order in which the form creates its actions, which differs from the order in the menus. The
// pieces are joined by the compiler, so each one but the last must end in a space, or two names
// would run together.
const char s_actionOrder[] =
    "actionOpen actionNew actionSave actionSave_As actionSave_All actionClose actionExit actionHelp actionAbout "
    "actionCheck_for_Updates actionSupport actionWebsite actionReport_a_bug actionCut actionCopy actionPaste "
    "actionSelect_All actionDelete actionUndo actionRedo actionFind actionFind_Next actionFind_Previous "
    "actionGo_to_Line actionBold actionItalic actionQuote actionCode actionHeading_1 actionHeading_2 actionHeading_3 "
    "actionHeading_4 actionHyperlink actionImage actionUnordered_List actionOrdered_List actionHorizontal_Rule "
    "actionInsertTimestamp actionInsertPageNumber actionInsertPageCount actionOptions actionClose_All "
    "action_Tile_Windows actionSwitchRTL action_Windowed actionTabbed actionNext actionPrevious actionChoose_Palette "
    "actionNew_Project actionChoose_Palette_Old actionRefresh_Preview actionExport actionToolbar_Labels actionProject "
    "actionPreview actionToolbar_Small actionInsertDate actionInsertTime actionInsertTOC";

TEST_F(MainWindowForm, CreatesTheSixtyActionsInOrder)
{
    EXPECT_EQ(childActionNames(s_window, QStringLiteral("action")), split(s_actionOrder));
}

// The expected title and entries of one menu. In entries a bar marks the break between two groups,
// and a submenu appears under its own object name, as menuVariables does in menuInsert. The
// ampersand in a title marks the keyboard mnemonic and is part of the compared text.
struct MenuCase {
    const char* menu;
    const char* title;
    const char* entries;
};

const MenuCase s_menus[] = {
    {"menuFile", "&File",
     "actionNew_Project actionNew actionOpen | actionSave actionSave_As actionSave_All | actionExport | actionClose "
     "actionClose_All | actionExit"},
    {"menuEdit", "&Edit",
     "actionUndo actionRedo | actionCut actionCopy actionPaste actionDelete actionSelect_All | actionFind "
     "actionFind_Next actionFind_Previous | actionGo_to_Line"},
    {"menuInsert", "&Insert",
     "actionBold actionItalic actionQuote actionCode | actionHeading_1 actionHeading_2 actionHeading_3 "
     "actionHeading_4 | actionHyperlink actionImage | actionUnordered_List actionOrdered_List actionHorizontal_Rule | "
     "menuVariables"},
    {"menuVariables", "Variables",
     "actionInsertTOC | actionInsertPageCount actionInsertPageNumber | actionInsertDate actionInsertTime "
     "actionInsertTimestamp"},
    {"menuView", "&View",
     "action_Tile_Windows action_Windowed actionTabbed | actionNext actionPrevious | actionToolbar_Labels "
     "actionToolbar_Small | actionRefresh_Preview"},
    {"menuSettings", "&Settings", "actionOptions"},
    {"menu_Debug_Test", "&Debug/Test", "actionSwitchRTL actionChoose_Palette actionChoose_Palette_Old"},
    {"menuHelp", "&Help",
     "actionReport_a_bug | actionCheck_for_Updates | actionSupport actionWebsite | actionHelp actionAbout"},
};

TEST_F(MainWindowForm, MenuBarListsSevenMenusInOrder)
{
    EXPECT_EQ(actionNames(s_ui->menuBar),
              split("menuFile menuEdit menuInsert menuView menuSettings menu_Debug_Test menuHelp"));
    // The eighth row of s_menus: a submenu of Insert, and therefore not in the bar's list above.
    EXPECT_EQ(s_ui->menuVariables->parent(), s_ui->menuInsert);
}

TEST_F(MainWindowForm, MenusHoldTheirEntriesAndTitles)
{
    for (const MenuCase& c : s_menus) {
        const QMenu* menu = s_window->findChild<QMenu*>(QString::fromLatin1(c.menu));
        ASSERT_TRUE(menu) << c.menu;
        EXPECT_EQ(menu->title(), QString::fromUtf8(c.title)) << c.menu;
        EXPECT_EQ(actionNames(menu), split(c.entries)) << c.menu;
    }
}

struct ToolBarCase {
    const char* toolBar;
    const char* title;
    const char* entries;
};

const ToolBarCase s_toolBars[] = {
    {"fileToolBar", "File Toolbar", "actionNew actionOpen actionSave actionSave_All"},
    {"editToolBar", "Edit Toolbar", "actionCut actionCopy actionPaste actionDelete | actionUndo actionRedo"},
    {"formatToolBar", "Format Toolbar",
     "actionBold actionItalic actionQuote | actionHeading_1 actionHeading_2 actionHeading_3 actionHeading_4 | "
     "actionUnordered_List actionOrdered_List | actionHyperlink actionImage actionCode actionHorizontal_Rule"},
    {"viewToolBar", "Views ToolBar", "actionProject actionPreview"},
};

TEST_F(MainWindowForm, ToolBarsSitOnTopWithLabelsUnderTheirIcons)
{
    // Collects the window's direct tool bars first, so that a bar missing from s_toolBars is
    // noticed too; the loop below looks up just the names in the table.
    QStringList order;
    for (const QToolBar* bar : s_window->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        order << bar->objectName();
    EXPECT_EQ(order, split("fileToolBar editToolBar formatToolBar viewToolBar"));
    for (const ToolBarCase& c : s_toolBars) {
        QToolBar* bar = s_window->findChild<QToolBar*>(QString::fromLatin1(c.toolBar));
        ASSERT_TRUE(bar) << c.toolBar;
        EXPECT_EQ(bar->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(actionNames(bar), split(c.entries)) << c.toolBar;
        EXPECT_EQ(bar->iconSize(), QSize(22, 22));
        EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_EQ(s_window->toolBarArea(bar), Qt::TopToolBarArea);
    }
    // All areas stay allowed, so the place at the top is where the bar starts and not a limit on
    // where it can go.
    EXPECT_EQ(s_ui->formatToolBar->allowedAreas(), Qt::AllToolBarAreas);
}

// The expected place and title of one dock, with the object name of the widget inside it. Some
// titles begin with a space, which is compared as well.
struct DockCase {
    const char* dock;
    const char* title;
    Qt::DockWidgetArea area;
    const char* contents;
};

const DockCase s_docks[] = {
    {"legacyProjectDock", " Legacy Project", Qt::BottomDockWidgetArea, "oldObjectsDockContents"},
    {"projectDock", "Project", Qt::LeftDockWidgetArea, "projectsDockContents"},
    {"objectsDock", " Objects", Qt::BottomDockWidgetArea, "objectsDockContents"},
    {"consoleDock", " Console", Qt::BottomDockWidgetArea, "consoleDockContents"},
    {"propertiesDock", " Properties", Qt::BottomDockWidgetArea, "propertiesDockContents"},
    {"eventLogDock", " Event Log", Qt::BottomDockWidgetArea, "dockWidgetContents"},
    {"previewDock", "Preview", Qt::RightDockWidgetArea, "dockWidgetContents_2"},
    {"macToolbar", "Toolbar", Qt::TopDockWidgetArea, "dockWidgetContents_3"},
};

TEST_F(MainWindowForm, DocksAreDockedInTheirAreasWithTheirTitles)
{
    QStringList order;
    for (const QDockWidget* dock : s_window->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        order << dock->objectName();
    // Filled from the table while its rows are checked, then compared with the real docks. The
    // rows of s_docks must therefore stay in the window's child order, and a dock without a row
    // makes the lists differ.
    QStringList expected;
    for (const DockCase& c : s_docks) {
        expected << QString::fromLatin1(c.dock);
        QDockWidget* dock = s_window->findChild<QDockWidget*>(QString::fromLatin1(c.dock));
        ASSERT_TRUE(dock) << c.dock;
        EXPECT_EQ(dock->windowTitle(), QString::fromUtf8(c.title)) << c.dock;
        EXPECT_EQ(s_window->dockWidgetArea(dock), c.area) << c.dock;
        EXPECT_EQ(dock->widget()->objectName(), QString::fromLatin1(c.contents)) << c.dock;
        EXPECT_FALSE(dock->isFloating()) << c.dock;
        // Uses isHidden and not isVisible, because a dock inside a window that isn't shown counts
        // as invisible even when nobody has hidden it.
        EXPECT_FALSE(dock->isHidden()) << c.dock;
    }
    EXPECT_EQ(order, expected);
    // Five docks share the bottom area; an empty list means that none of them is stacked in tabs
    // with objectsDock.
    EXPECT_TRUE(s_window->tabifiedDockWidgets(s_ui->objectsDock).isEmpty());
}

TEST_F(MainWindowForm, ProjectAndPreviewDocksCanOnlyBeClosed)
{
    for (const QDockWidget* dock : {s_ui->projectDock, s_ui->previewDock}) {
        // The comparison is exact, so gaining the movable or floatable feature would fail here as
        // well as losing the closable one.
        EXPECT_EQ(dock->features(), QDockWidget::DockWidgetClosable) << dock->objectName().toStdString();
        // No area is allowed, yet s_docks expects these two on the left and right: the setting
        // limits where a user may drop a dock, not where the form puts it.
        EXPECT_EQ(dock->allowedAreas(), Qt::NoDockWidgetArea) << dock->objectName().toStdString();
    }
    EXPECT_EQ(s_ui->projectDock->minimumSize(), QSize(360, 194));
    EXPECT_EQ(s_ui->macToolbar->features(), QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    EXPECT_EQ(s_ui->macToolbar->allowedAreas(), Qt::TopDockWidgetArea);
}

TEST_F(MainWindowForm, WindowAndDocumentAreaSettings)
{
    EXPECT_EQ(s_window->objectName(), QStringLiteral("MainWindow"));
    EXPECT_EQ(s_window->windowTitle(), QStringLiteral("Tarnivelle"));
    EXPECT_EQ(s_window->size(), QSize(1438, 1132));
    // Exactly this one option, so animated and nested docks are both off.
    EXPECT_EQ(s_window->dockOptions(), QMainWindow::AllowTabbedDocks);
    EXPECT_EQ(s_window->centralWidget(), s_ui->centralWidget);
    const QMdiArea* area = s_ui->mdiArea;
    EXPECT_EQ(area->viewMode(), QMdiArea::TabbedView);
    EXPECT_TRUE(area->tabsClosable());
    EXPECT_TRUE(area->tabsMovable());
    EXPECT_EQ(area->tabShape(), QTabWidget::Triangular);
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(MainWindowForm, KeepsAnObjectNameTheWindowAlreadyHas)
{
    // A window of its own is needed, because the name must be set before setupUi runs. The form
    // fills in "MainWindow" just when the name is still empty, as it was for s_window in the test
    // above.
    QMainWindow window;
    window.setObjectName(QStringLiteral("Named"));
    Ui_MainWindow ui;
    ui.setupUi(&window);
    EXPECT_EQ(window.objectName(), QStringLiteral("Named"));
}

TEST_F(MainWindowForm, StartsOnTheFirstTabsWithTheRefreshSwitchOn)
{
    // Compared by page and not by index, so the check still names the right page if tabs are
    // reordered.
    EXPECT_EQ(s_ui->tabWidget->currentWidget(), s_ui->metaTab);
    EXPECT_EQ(s_ui->tabbedPreview->currentWidget(), s_ui->htmlPreview);
    EXPECT_TRUE(s_ui->previewAutoRefresh->isChecked());
    // The form disables the view; like the native view it stands in for, it
    // ignores that and stays scrollable.
    EXPECT_TRUE(s_ui->webPreview->isEnabled());
    EXPECT_EQ(s_ui->webPreview->maximumSize(), QSize(1000, 2000));
    EXPECT_EQ(s_ui->webPreview->parentWidget(), s_ui->frame);
    EXPECT_EQ(s_ui->password->echoMode(), QLineEdit::Password);
    for (QAction* action : {s_ui->actionToolbar_Labels, s_ui->actionProject, s_ui->actionPreview,
                            s_ui->actionToolbar_Small}) {
        EXPECT_TRUE(action->isCheckable());
        // The form leaves all four unticked; a tick that matches the visible bars and docks has to
        // be set after setupUi.
        EXPECT_FALSE(action->isChecked());
    }
}
} // namespace
