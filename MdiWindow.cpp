#include "MdiWindow.h"

#include "Folders.h"
#include "WebAddress.h"
#include "WebView.h"
#include "ui.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalMapper>
#include <QTcpServer>
#include <QUrl>

namespace {
const char* const kToolBarStyleSheet =
    "QToolBar:!active{ border: 0px; background-color: #F6F6F6; }"
    "QToolBar:active{ border: 0px; background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
    "stop: 0 #d4d5d6, stop: 1 #cacbcc); }";
} // namespace

MdiWindow::MdiWindow(QWidget* a_parent)
    : QMainWindow(a_parent)
{
    setupServer();
    for (QAction*& recent : recentFileActions) {
        recent = new QAction(this);
        recent->setVisible(false);
        connect(recent, &QAction::triggered, this, &MdiWindow::openRecentFile);
    }
}

MdiWindow::~MdiWindow()
{
    detachDocuments();
    // Its connections answer with this window's data.
    delete previewServer;
}

// The widget tree, document windows included, is destroyed after this
// object's own part is gone; no signal may reach the main window then. So
// everything is cut off and the documents go first, without a question.
void MdiWindow::detachDocuments()
{
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    // Replies still running die with the network manager, after this part too.
    for (QObject* reply : networkManager.findChildren<QObject*>())
        reply->disconnect(this);
    networkManager.disconnect(this);
    if (mdiArea)
        qDeleteAll(mdiArea->subWindowList());
}

void MdiWindow::init(Ui_MainWindow* a_ui, UiContext* a_uiContext)
{
    createDataLocations();
    ui = a_ui;
    uiContext = a_uiContext;
    mdiArea = ui->mdiArea;
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &MdiWindow::updateActions);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &MdiWindow::updatePreview);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &MdiWindow::updateProjectSettingsOnTextChange);
    subWindowMapper = new QSignalMapper(this);
    connect(subWindowMapper, &QSignalMapper::mappedWidget, this, &MdiWindow::setActiveSubWindow);
    connectActions();

    // The docks' own toggles stand in for the form's two view actions.
    QAction* previewToggle = ui->previewDock->toggleViewAction();
    QAction* projectToggle = ui->projectDock->toggleViewAction();
    previewToggle->setIcon(ui->actionPreview->icon());
    projectToggle->setIcon(ui->actionProject->icon());
    ui->viewToolBar->addAction(previewToggle);
    ui->viewToolBar->addAction(projectToggle);
    ui->viewToolBar->removeAction(ui->actionPreview);
    ui->viewToolBar->removeAction(ui->actionProject);

    connectPanels();
    connectDialogs();
    uiContext->uiCheckUpdates.currentVersion->setText(QStringLiteral("1.0.0"));
    const QUrl helpPage = webServerPage(QStringLiteral("/Tarnivelle/app_docs.html"));
    if (!helpPage.isEmpty())
        uiContext->uiHelp.helpViewer->setUrl(helpPage);
    autoRefresh = ui->previewAutoRefresh->isChecked();
    setAcceptDrops(true);
    populateProjectDialogValues();
    statusBar()->showMessage(tr("Ready"));
    updateActions();
    setStyleSheet(kToolBarStyleSheet);
    showSampleTrees();
    ui->projectDock->raise();
    readSettings();
    removeUnusedDocks();
}

// The tool bar dock, the event log, the console and the inspector docks stay
// alive as children but leave the layout, and the debug menu leaves the bar.
void MdiWindow::removeUnusedDocks()
{
    ui->macToolbar->hide();
    ui->eventLogDock->hide();
    ui->consoleDock->hide();
    menuBar()->removeAction(ui->menu_Debug_Test->menuAction());
    for (QDockWidget* dock : {ui->macToolbar, ui->eventLogDock, ui->consoleDock, ui->legacyProjectDock,
                              ui->objectsDock, ui->propertiesDock})
        removeDockWidget(dock);
}
