#include "MdiWindow.h"

#include "MdiChild.h"
#include "Prompts.h"
#include "SettingsStore.h"
#include "Utilities.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QUrl>

namespace {
// In milliseconds, so status messages stay for two seconds.
const int s_statusTimeout = 2000;
const int s_dropsWithoutQuestion = 10;
const char s_recentFilesKey[] = "RecentFileList";

// Every use opens the store afresh, inside the group of the main window.
class MainWindowSettings : public SettingsStore {
public:
    MainWindowSettings()
    {
        beginGroup(QStringLiteral("MainWindow"));
    }
    ~MainWindowSettings() override { endGroup(); }
};

// The sub-window's own Close action carries the same keys as File > Close;
// with two actions on one key Qt runs neither of them.
void leaveCloseKeysToTheFileMenu(QMdiSubWindow& a_window)
{
    const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    for (QAction* action : a_window.actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        for (const QKeySequence& key : closeKeys)
            keys.removeAll(key);
        if (keys.size() != action->shortcuts().size())
            action->setShortcuts(keys);
    }
}
} // namespace

MdiChild* MdiWindow::activeMdiChild() const
{
    // mdiArea is null until init has run, and the cast gives null for a sub-window that holds some
    // other widget.
    QMdiSubWindow* window = mdiArea ? mdiArea->activeSubWindow() : nullptr;
    return window ? qobject_cast<MdiChild*>(window->widget()) : nullptr;
}

MdiChild* MdiWindow::createMdiChild()
{
    MdiChild* child = new MdiChild;
    QMdiSubWindow* window = mdiArea->addSubWindow(child, Qt::SubWindow);
    leaveCloseKeysToTheFileMenu(*window);
    connect(child, &MdiChild::documentContentsChanged, this, &MdiWindow::updatePreview);
    connect(child, &MdiChild::documentContentsChanged, this, &MdiWindow::updateProjectSettingsOnTextChange);
    connect(child, &MdiChild::closing, this, &MdiWindow::updateActions);
    // Also a save answered from the close question, which the menu commands never see.
    connect(child, &MdiChild::saved, this, [this, child] { setCurrentFile(child->currentFile()); });
    return child;
}

void MdiWindow::newFile()
{
    YQ_LOG_DEBUG("debug:   newFile");
    MdiChild* child = createMdiChild();
    child->newFile();
    child->show();
}

void MdiWindow::open()
{
    YQ_LOG_DEBUG("debug:   open");
    // An empty name needs no check here, since openFile turns it away.
    openFile(Prompts::current().openFileName(this));
}

bool MdiWindow::openFile(const QString& a_path)
{
    YQ_LOG_DEBUG("debug:   openFile %s", a_path.toUtf8().constData());
    // Before init there is no document area to open into.
    if (a_path.isEmpty() || !mdiArea)
        return false;
    if (QMdiSubWindow* existing = findMdiChild(a_path)) {
        mdiArea->setActiveSubWindow(existing);
        return true;
    }
    return loadFile(a_path);
}

QMdiSubWindow* MdiWindow::findMdiChild(const QString& a_path) const
{
    // Links and relative parts are resolved, so two paths to one file find the same window. A
    // missing file gives an empty path and no match, and an untitled document's bare name never
    // equals a full path.
    const QString canonicalPath = QFileInfo(a_path).canonicalFilePath();
    if (canonicalPath.isEmpty())
        return nullptr;
    for (QMdiSubWindow* window : mdiArea->subWindowList()) {
        const MdiChild* child = qobject_cast<MdiChild*>(window->widget());
        if (child && child->currentFile() == canonicalPath)
            return window;
    }
    return nullptr;
}

bool MdiWindow::loadFile(const QString& a_path)
{
    YQ_LOG_DEBUG("debug:   loadFile %s", a_path.toUtf8().constData());
    MdiChild* child = createMdiChild();
    const bool loaded = child->loadFile(a_path);
    if (loaded) {
        child->show();
        // Takes the document's canonical path rather than a_path, so a file opened by two routes
        // gets one recent entry.
        setCurrentFile(child->currentFile());
        statusBar()->showMessage(tr("File loaded"), s_statusTimeout);
    } else {
        // Closing the sub-window takes the document window with it.
        child->parentWidget()->close();
        statusBar()->showMessage(tr("Unable to load file"), s_statusTimeout);
    }
    return loaded;
}

void MdiWindow::save()
{
    YQ_LOG_DEBUG("debug:   save");
    MdiChild* child = activeMdiChild();
    if (child && child->save())
        statusBar()->showMessage(tr("File saved"), s_statusTimeout);
}

void MdiWindow::saveAs()
{
    YQ_LOG_DEBUG("debug:   saveAs");
    MdiChild* child = activeMdiChild();
    if (child && child->saveAs())
        statusBar()->showMessage(tr("File saved"), s_statusTimeout);
}

void MdiWindow::setCurrentFile(const QString& a_path)
{
    {
        // The inner block closes this store before updateRecentFileActions opens its own to read
        // the new list.
        MainWindowSettings settings;
        QStringList files = settings.value(QString::fromLatin1(s_recentFilesKey)).toStringList();
        // Removing before prepending avoids duplicates: with a, b, c, d, e stored, opening c gives
        // c, a, b, d, e, while opening f gives f, a, b, c, d and drops e.
        files.removeAll(a_path);
        files.prepend(a_path);
        while (files.size() > MaxRecentFiles)
            files.removeLast();
        settings.setValue(QString::fromLatin1(s_recentFilesKey), files);
    }
    updateRecentFileActions();
}

void MdiWindow::updateRecentFileActions()
{
    const QStringList files = MainWindowSettings().value(QString::fromLatin1(s_recentFilesKey)).toStringList();
    const int count = files.size();
    for (int i = 0; i < MaxRecentFiles; ++i) {
        if (i < count) {
            // The ampersand makes the number the entry's shortcut key, as in "&1 notes.txt". The
            // text shows just the file name, so the full path travels in the action's data for
            // openRecentFile.
            recentFileActions[i]->setText(tr("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
            recentFileActions[i]->setData(files[i]);
        }
        recentFileActions[i]->setVisible(i < count);
    }
    if (recentFileSeparator)
        recentFileSeparator->setVisible(count > 0);
}

void MdiWindow::openRecentFile()
{
    // sender() is null when the slot is called directly rather than by a signal; nothing is opened
    // then.
    if (const QAction* action = qobject_cast<QAction*>(sender()))
        openFile(action->data().toString());
}

void MdiWindow::dragEnterEvent(QDragEnterEvent* a_event)
{
    if (a_event->mimeData()->hasUrls())
        a_event->acceptProposedAction();
}

void MdiWindow::dropEvent(QDropEvent* a_event)
{
    int count = 0;
    for (const QUrl& url : a_event->mimeData()->urls()) {
        // The count is compared before it grows: files one to ten see 0 to 9 and open at once, the
        // eleventh sees 10 and asks. After a yes the count has passed 10, so the question is not
        // repeated.
        if (count++ == s_dropsWithoutQuestion && !confirmMoreDroppedFiles())
            break;
        // A URL that is not a local file gives an empty path, which openFile refuses, yet it still
        // counts towards the question.
        openFile(url.toLocalFile());
    }
}

bool MdiWindow::confirmMoreDroppedFiles()
{
    return Prompts::current().ask(nullptr, QMessageBox::Question, tr("Confirm Opening"),
                                  tr("Do you want to continue opening more dragged files?"),
                                  QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void MdiWindow::closeEvent(QCloseEvent* a_event)
{
    YQ_LOG_DEBUG("debug:   Closing all documents (received MdiWindow::closeEvent)");
    mdiArea->closeAllSubWindows();
    // A document whose closing was cancelled is still in the area, so the main window stays open
    // too and the settings are not written.
    if (mdiArea->currentSubWindow()) {
        YQ_LOG_DEBUG("debug:   Ignoring MdiWindow::closeEvent");
        a_event->ignore();
        return;
    }
    writeSettings();
    YQ_LOG_DEBUG("debug:   Accepting MdiWindow::closeEvent");
    a_event->accept();
}

void MdiWindow::readSettings()
{
    // Unchecked then checked, so the tool bar slots run whatever the stored values.
    for (bool checked : {false, true}) {
        ui->actionToolbar_Labels->setChecked(checked);
        ui->actionToolbar_Small->setChecked(checked);
    }
    YQ_LOG_DEBUG("debug:   Reading settings");
    MainWindowSettings settings;
    // The version 0 must match the one given to saveState in writeSettings, or the layout is not
    // restored.
    restoreState(settings.value(QStringLiteral("DockLayout")).toByteArray(), 0);
    move(settings.value(QStringLiteral("Position"), QPoint(200, 200)).toPoint());
    resize(settings.value(QStringLiteral("Size"), QSize(400, 400)).toSize());
    // The loop above left both actions checked, so a stored false still toggles them and runs
    // their slots.
    ui->actionToolbar_Labels->setChecked(settings.value(QStringLiteral("ToolbarLabels"), true).toBool());
    ui->actionToolbar_Small->setChecked(settings.value(QStringLiteral("SmallToolbarIcons"), false).toBool());
}

void MdiWindow::writeSettings()
{
    YQ_LOG_DEBUG("debug:   Saving settings");
    MainWindowSettings settings;
    settings.setValue(QStringLiteral("DockLayout"), saveState(0));
    settings.setValue(QStringLiteral("Position"), pos());
    settings.setValue(QStringLiteral("Size"), size());
    settings.setValue(QStringLiteral("ToolbarLabels"), ui->actionToolbar_Labels->isChecked());
    settings.setValue(QStringLiteral("SmallToolbarIcons"), ui->actionToolbar_Small->isChecked());
}
