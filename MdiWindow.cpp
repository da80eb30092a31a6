#include "MdiWindow.h"

#include <QUrl>

#include "SettingsStore.h"
#include "WebView.h"
#include "ui.h"

namespace {
const char* const kToolBarStyleSheet =
    "QToolBar:!active{ border: 0px; background-color: #F6F6F6; }"
    "QToolBar:active{ border: 0px; background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
    "stop: 0 #d4d5d6, stop: 1 #cacbcc); }";
} // namespace

MdiWindow::MdiWindow(QWidget* a_parent)
    : QMainWindow(a_parent)
{
}

MdiWindow::~MdiWindow() = default;

void MdiWindow::init(Ui_MainWindow* a_ui, UiContext* a_uiContext)
{
    ui = a_ui;
    uiContext = a_uiContext;
    mdiArea = ui->mdiArea;

    // The docks' own toggles stand in for the form's two view actions.
    QAction* previewToggle = ui->previewDock->toggleViewAction();
    QAction* projectToggle = ui->projectDock->toggleViewAction();
    previewToggle->setIcon(ui->actionPreview->icon());
    projectToggle->setIcon(ui->actionProject->icon());
    ui->viewToolBar->addAction(previewToggle);
    ui->viewToolBar->addAction(projectToggle);
    ui->viewToolBar->removeAction(ui->actionPreview);
    ui->viewToolBar->removeAction(ui->actionProject);

    uiContext->uiCheckUpdates.currentVersion->setText(QStringLiteral("1.0.0"));
    uiContext->uiHelp.helpViewer->setUrl(
        QUrl(webServerAddress() + QStringLiteral("/Tarnivelle/app_docs.html"), QUrl::TolerantMode));
    autoRefresh = ui->previewAutoRefresh->isChecked();
    statusBar()->showMessage(tr("Ready"));
    setStyleSheet(kToolBarStyleSheet);
    ui->projectDock->raise();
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

bool MdiWindow::openFile(const QString&)
{
    return false;
}

// Slots whose work comes with document management, export and preview, the
// project panels, the inspector and the update dialog. Empty until then.
void MdiWindow::newFile() {}
void MdiWindow::open() {}
void MdiWindow::save() {}
void MdiWindow::saveAs() {}
void MdiWindow::exportPDF() {}
void MdiWindow::handleRequest() {}
void MdiWindow::updatePreview() {}
void MdiWindow::setWebPreviewURL(QString) {}
void MdiWindow::reloadWebPreview() {}
void MdiWindow::refreshWebPreview() {}
void MdiWindow::refreshPreviewNow() {}
void MdiWindow::setAutoRefreshEnabled(bool) {}
void MdiWindow::setToolbarLabelsEnabled(bool) {}
void MdiWindow::setToolbarSmall(bool) {}
void MdiWindow::newStyle() {}
void MdiWindow::deleteStyle() {}
void MdiWindow::newTemplate() {}
void MdiWindow::deleteTemplate() {}
void MdiWindow::newPalette() {}
void MdiWindow::editPalette() {}
void MdiWindow::paletteChanged() {}
void MdiWindow::templateChanged() {}
void MdiWindow::pageMarginsChanged() {}
void MdiWindow::removeTemplateItem() {}
void MdiWindow::addTemplateItem() {}
void MdiWindow::moveTemplateItemUp() {}
void MdiWindow::moveTemplateItemDown() {}
void MdiWindow::cut() {}
void MdiWindow::copy() {}
void MdiWindow::paste() {}
void MdiWindow::bold() {}
void MdiWindow::italic() {}
void MdiWindow::quote() {}
void MdiWindow::code() {}
void MdiWindow::heading1() {}
void MdiWindow::heading2() {}
void MdiWindow::heading3() {}
void MdiWindow::heading4() {}
void MdiWindow::hyperlink() {}
void MdiWindow::image() {}
void MdiWindow::unorderedList() {}
void MdiWindow::orderedList() {}
void MdiWindow::horizontalRule() {}
void MdiWindow::timestamp() {}
void MdiWindow::pageNumber() {}
void MdiWindow::pageCount() {}
void MdiWindow::date() {}
void MdiWindow::time() {}
void MdiWindow::tableOfContents() {}
void MdiWindow::options() {}
void MdiWindow::saveAll() {}
void MdiWindow::selectAll() {}
void MdiWindow::del() {}
void MdiWindow::undo() {}
void MdiWindow::redo() {}
void MdiWindow::find() {}
void MdiWindow::findNext() {}
void MdiWindow::findPrevious() {}
void MdiWindow::goToLine() {}
void MdiWindow::support() {}
void MdiWindow::website() {}
void MdiWindow::cascadeSubWindows() {}
void MdiWindow::tileSubWindows() {}
void MdiWindow::tabSubWindows() {}
void MdiWindow::updateActions() {}
MdiChild* MdiWindow::createMdiChild() { return nullptr; }
void MdiWindow::switchLayoutDirection() {}
void MdiWindow::setActiveSubWindow(QWidget*) {}
void MdiWindow::changeRootObject(const QModelIndex&) {}
void MdiWindow::changePropertiesObject(const QModelIndex&) {}
void MdiWindow::checkForUpdates() {}
void MdiWindow::checkProgress(qint64, qint64) {}
void MdiWindow::checkFinished() {}
void MdiWindow::downloadUpdate() {}
void MdiWindow::downloadProgress(qint64, qint64) {}
void MdiWindow::downloadFinished() {}
void MdiWindow::installUpdate() {}
void MdiWindow::installProgress(qint64, qint64) {}
void MdiWindow::installFinished() {}
void MdiWindow::restart() {}
void MdiWindow::updateProjectSettingsOnWidgetChange() {}
void MdiWindow::updateProjectSettingsOnTextChange() {}
void MdiWindow::saveProject() {}
void MdiWindow::populateProjectDialogValues() {}
void MdiWindow::passwordShow() {}
void MdiWindow::passwordHide() {}
void MdiWindow::openRecentFile() {}
