/*
 * Connects the widgets of the main window to their slots and keeps actions and menus in step with
 * the active document. Tables of member pointers pair each action or button with its slot, and
 * connectActions, connectPanels and connectDialogs walk them or connect single widgets directly.
 * updateActions is the refresh path: it enables or disables the document actions, then rebuilds
 * the View and File menus from scratch. The remaining slots arrange the sub-windows and restyle
 * the toolbars. The three connect methods should run once each, since a repeated connect would
 * make every slot run twice per signal.
 */
#include "MdiWindow.h"

#include "MdiChild.h"
#include "ui.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalMapper>
#include <QToolBar>

namespace {
// Member pointers name the action without needing a Ui_MainWindow object, so the tables can be
// constant and are applied to the real ui only in connectActions.
struct ActionSlot {
    QAction* Ui_MainWindow::*action;
    void (MdiWindow::*slot)();
};

// The actions that reach a slot of the main window, in the order they are connected.
const ActionSlot s_actionSlots[] = {
    {&Ui_MainWindow::actionNew, &MdiWindow::newFile},
    {&Ui_MainWindow::actionOpen, &MdiWindow::open},
    {&Ui_MainWindow::actionSave, &MdiWindow::save},
    {&Ui_MainWindow::actionSave_As, &MdiWindow::saveAs},
    {&Ui_MainWindow::actionExport, &MdiWindow::exportPDF},
    {&Ui_MainWindow::actionSwitchRTL, &MdiWindow::switchLayoutDirection},
    {&Ui_MainWindow::actionCut, &MdiWindow::cut},
    {&Ui_MainWindow::actionCopy, &MdiWindow::copy},
    {&Ui_MainWindow::actionPaste, &MdiWindow::paste},
    {&Ui_MainWindow::actionBold, &MdiWindow::bold},
    {&Ui_MainWindow::actionItalic, &MdiWindow::italic},
    {&Ui_MainWindow::actionQuote, &MdiWindow::quote},
    {&Ui_MainWindow::actionCode, &MdiWindow::code},
    {&Ui_MainWindow::actionHeading_1, &MdiWindow::heading1},
    {&Ui_MainWindow::actionHeading_2, &MdiWindow::heading2},
    {&Ui_MainWindow::actionHeading_3, &MdiWindow::heading3},
    {&Ui_MainWindow::actionHeading_4, &MdiWindow::heading4},
    {&Ui_MainWindow::actionHyperlink, &MdiWindow::hyperlink},
    {&Ui_MainWindow::actionImage, &MdiWindow::image},
    {&Ui_MainWindow::actionUnordered_List, &MdiWindow::unorderedList},
    {&Ui_MainWindow::actionOrdered_List, &MdiWindow::orderedList},
    {&Ui_MainWindow::actionHorizontal_Rule, &MdiWindow::horizontalRule},
    {&Ui_MainWindow::actionInsertTimestamp, &MdiWindow::timestamp},
    {&Ui_MainWindow::actionInsertPageNumber, &MdiWindow::pageNumber},
    {&Ui_MainWindow::actionInsertPageCount, &MdiWindow::pageCount},
    {&Ui_MainWindow::actionInsertDate, &MdiWindow::date},
    {&Ui_MainWindow::actionInsertTime, &MdiWindow::time},
    {&Ui_MainWindow::actionInsertTOC, &MdiWindow::tableOfContents},
    {&Ui_MainWindow::actionOptions, &MdiWindow::options},
    {&Ui_MainWindow::actionSave_All, &MdiWindow::saveAll},
    {&Ui_MainWindow::actionSelect_All, &MdiWindow::selectAll},
    {&Ui_MainWindow::actionDelete, &MdiWindow::del},
    {&Ui_MainWindow::actionUndo, &MdiWindow::undo},
    {&Ui_MainWindow::actionRedo, &MdiWindow::redo},
    {&Ui_MainWindow::actionFind, &MdiWindow::find},
    {&Ui_MainWindow::actionFind_Next, &MdiWindow::findNext},
    {&Ui_MainWindow::actionFind_Previous, &MdiWindow::findPrevious},
    {&Ui_MainWindow::actionGo_to_Line, &MdiWindow::goToLine},
    {&Ui_MainWindow::action_Tile_Windows, &MdiWindow::tileSubWindows},
    {&Ui_MainWindow::action_Windowed, &MdiWindow::cascadeSubWindows},
    {&Ui_MainWindow::actionTabbed, &MdiWindow::tabSubWindows},
};

// Separate from ActionSlot because the receiver is the QMdiArea itself, and a pointer to its
// member has a different type.
struct AreaSlot {
    QAction* Ui_MainWindow::*action;
    void (QMdiArea::*slot)();
};

const AreaSlot s_areaSlots[] = {
    {&Ui_MainWindow::actionClose, &QMdiArea::closeActiveSubWindow},
    {&Ui_MainWindow::actionClose_All, &QMdiArea::closeAllSubWindows},
    {&Ui_MainWindow::actionNext, &QMdiArea::activateNextSubWindow},
    {&Ui_MainWindow::actionPrevious, &QMdiArea::activatePreviousSubWindow},
};

// Same form as s_actionSlots, but connected after the area's actions. An action should stand in
// only one of these tables, or a single click would run two slots.
const ActionSlot s_lateActionSlots[] = {
    {&Ui_MainWindow::actionSupport, &MdiWindow::support},
    {&Ui_MainWindow::actionWebsite, &MdiWindow::website},
    {&Ui_MainWindow::actionRefresh_Preview, &MdiWindow::refreshPreviewNow},
};

// Needed beside ActionSlot because these widgets are QToolButtons, which report clicked() where an
// action reports triggered().
struct ButtonSlot {
    QToolButton* Ui_MainWindow::*button;
    void (MdiWindow::*slot)();
};

const ButtonSlot s_panelButtons[] = {
    {&Ui_MainWindow::removeTemplateItem, &MdiWindow::removeTemplateItem},
    {&Ui_MainWindow::addTemplateItem, &MdiWindow::addTemplateItem},
    {&Ui_MainWindow::moveTemplateItemUp, &MdiWindow::moveTemplateItemUp},
    {&Ui_MainWindow::moveTemplateItemDown, &MdiWindow::moveTemplateItemDown},
    {&Ui_MainWindow::newStyle, &MdiWindow::newStyle},
    {&Ui_MainWindow::deleteStyle, &MdiWindow::deleteStyle},
    {&Ui_MainWindow::newTemplate, &MdiWindow::newTemplate},
    {&Ui_MainWindow::deleteTemplate, &MdiWindow::deleteTemplate},
};

// Enabled exactly when a document is active (Cut and Copy need a selection).
QAction* Ui_MainWindow::* const s_documentActions[] = {
    &Ui_MainWindow::actionSave, &Ui_MainWindow::actionSave_As, &Ui_MainWindow::actionSave_All,
    &Ui_MainWindow::actionClose, &Ui_MainWindow::actionExport,
    &Ui_MainWindow::actionPaste, &Ui_MainWindow::actionSelect_All, &Ui_MainWindow::actionDelete,
    &Ui_MainWindow::actionUndo, &Ui_MainWindow::actionRedo, &Ui_MainWindow::actionFind,
    &Ui_MainWindow::actionFind_Next, &Ui_MainWindow::actionFind_Previous, &Ui_MainWindow::actionGo_to_Line,
    &Ui_MainWindow::actionBold, &Ui_MainWindow::actionItalic, &Ui_MainWindow::actionQuote,
    &Ui_MainWindow::actionCode, &Ui_MainWindow::actionHeading_1, &Ui_MainWindow::actionHeading_2,
    &Ui_MainWindow::actionHeading_3, &Ui_MainWindow::actionHeading_4, &Ui_MainWindow::actionHyperlink,
    &Ui_MainWindow::actionImage, &Ui_MainWindow::actionUnordered_List, &Ui_MainWindow::actionOrdered_List,
    &Ui_MainWindow::actionHorizontal_Rule, &Ui_MainWindow::actionInsertTimestamp,
    &Ui_MainWindow::actionInsertPageNumber, &Ui_MainWindow::actionInsertPageCount,
    &Ui_MainWindow::actionInsertDate, &Ui_MainWindow::actionInsertTime, &Ui_MainWindow::actionInsertTOC,
    &Ui_MainWindow::actionClose_All, &Ui_MainWindow::actionNext, &Ui_MainWindow::actionPrevious,
    &Ui_MainWindow::action_Tile_Windows, &Ui_MainWindow::action_Windowed,
};

// The one list behind both the icon size and the label style. A toolbar left out of it keeps its
// own look when either option is toggled.
QList<QToolBar*> styledToolBars(const Ui_MainWindow* a_ui)
{
    return {a_ui->fileToolBar, a_ui->editToolBar, a_ui->formatToolBar};
}
} // namespace

// The lambda-free connections drop the signal's bool argument for slots that take none, so the
// checked state does not reach the table's slots.
void MdiWindow::connectActions()
{
    for (const ActionSlot& entry : s_actionSlots)
        connect(ui->*entry.action, &QAction::triggered, this, entry.slot);
    for (const AreaSlot& entry : s_areaSlots)
        connect(ui->*entry.action, &QAction::triggered, mdiArea, entry.slot);
    for (const ActionSlot& entry : s_lateActionSlots)
        connect(ui->*entry.action, &QAction::triggered, this, entry.slot);
    connect(ui->previewRefresh, &QPushButton::clicked, this, &MdiWindow::refreshPreviewNow);
    connect(ui->previewAutoRefresh, &QCheckBox::toggled, this, &MdiWindow::setAutoRefreshEnabled);
    // toggled() also fires when code changes the checked state, which triggered() does not, so
    // setting these two actions from code restyles the toolbars as a click would.
    connect(ui->actionToolbar_Labels, &QAction::toggled, this, &MdiWindow::setToolbarLabelsEnabled);
    connect(ui->actionToolbar_Small, &QAction::toggled, this, &MdiWindow::setToolbarSmall);
}

// Most of these signals report changes made by code as well as by the user. Filling a field or
// moving a selection from code therefore runs the connected slot too, unless the widget's signals
// are blocked.
void MdiWindow::connectPanels()
{
    for (QLineEdit* field : {ui->title, ui->subtitle, ui->version, ui->author, ui->company, ui->copyright,
                             ui->password})
        connect(field, &QLineEdit::textChanged, this, &MdiWindow::updateProjectSettingsOnWidgetChange);
    connect(ui->address, &QTextEdit::textChanged, this, &MdiWindow::updateProjectSettingsOnWidgetChange);
    connect(ui->comments, &QPlainTextEdit::textChanged, this, &MdiWindow::updateProjectSettingsOnWidgetChange);
    // The password is shown only while the button is held down: pressing calls passwordShow,
    // letting go calls passwordHide.
    connect(ui->viewPassword, &QToolButton::pressed, this, &MdiWindow::passwordShow);
    connect(ui->viewPassword, &QToolButton::released, this, &MdiWindow::passwordHide);

    // The selectors all lead to the same slot, so a new choice in one list refreshes the dialog's
    // values through a single path.
    connect(ui->textFormatSelector, &QListWidget::currentRowChanged, this, &MdiWindow::populateProjectDialogValues);
    for (QComboBox* selector : {ui->styleSelector, ui->paletteCombo})
        connect(selector, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &MdiWindow::populateProjectDialogValues);
    connect(ui->templateItems, &QListWidget::currentRowChanged, this, &MdiWindow::populateProjectDialogValues);
    connect(ui->templateSelector, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MdiWindow::populateProjectDialogValues);
    connect(ui->editPalette, &QToolButton::clicked, this, &MdiWindow::editPalette);
    connect(ui->newPalette, &QToolButton::clicked, this, &MdiWindow::newPalette);
    // cellChanged also fires when code writes an item into the table, not only after the user has
    // edited a cell.
    connect(ui->templateItemProperties, &QTableWidget::cellChanged, this, &MdiWindow::templateChanged);
    // The spin box and combo box signals have several overloads in Qt 5; qOverload picks the one
    // that carries the number.
    for (QDoubleSpinBox* margin : {ui->headerHeight, ui->leftMargin, ui->footerHeight, ui->rightMargin})
        connect(margin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &MdiWindow::pageMarginsChanged);
    connect(ui->columns, qOverload<int>(&QSpinBox::valueChanged), this, &MdiWindow::pageMarginsChanged);
    connect(ui->columnSpacing, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &MdiWindow::pageMarginsChanged);
    for (const ButtonSlot& entry : s_panelButtons)
        connect(ui->*entry.button, &QToolButton::clicked, this, entry.slot);
}

// The dialogs live in uiContext, which must therefore be set up before this is called.
void MdiWindow::connectDialogs()
{
    // accepted() is emitted only when the dialog is confirmed, so cancelling the palette editor
    // does not reach paletteChanged.
    connect(&uiContext->paletteEditorDialog, &QDialog::accepted, this, &MdiWindow::paletteChanged);
    const Ui_CheckUpdates& updates = uiContext->uiCheckUpdates;
    connect(updates.checkButton, &QPushButton::clicked, this, &MdiWindow::checkForUpdates);
    connect(updates.downloadButton, &QPushButton::clicked, this, &MdiWindow::downloadUpdate);
    connect(updates.installButton, &QPushButton::clicked, this, &MdiWindow::installUpdate);
    connect(updates.restartButton, &QPushButton::clicked, this, &MdiWindow::restart);
}

// Has to run whenever the active document, its selection or the set of windows changes, because
// the enabled states and the window entries are computed here and not kept up to date elsewhere in
// these methods.
void MdiWindow::updateActions()
{
    MdiChild* child = activeMdiChild();
    const bool hasDocument = child != nullptr;
    // The test of hasDocument comes first so that a null child is never asked for its selection.
    const bool hasSelection = hasDocument && child->hasSelection();
    // Actions outside the table, such as New, Open and Tabbed, are left alone and stay usable
    // without a document.
    for (QAction* Ui_MainWindow::*action : s_documentActions)
        (ui->*action)->setEnabled(hasDocument);
    ui->actionCut->setEnabled(hasSelection);
    ui->actionCopy->setEnabled(hasSelection);
    rebuildViewMenu(child);
    rebuildFileMenu();
    // Comes after rebuildFileMenu because that call replaces recentFileSeparator and puts the
    // recent entries back into the menu.
    updateRecentFileActions();
}

// a_active may be null, in which case no window entry is ticked.
void MdiWindow::rebuildViewMenu(MdiChild* a_active)
{
    QMenu* menu = ui->menuView;
    // clear() deletes the actions the menu owns, here the separators and the window entries of the
    // last build. The actions of ui and of the docks belong to other objects and are only taken
    // out, so they keep their checked state.
    menu->clear();
    menu->addActions({ui->action_Tile_Windows, ui->action_Windowed, ui->actionTabbed});
    menu->addSeparator();
    menu->addActions({ui->actionNext, ui->actionPrevious});
    menu->addSeparator();
    menu->addActions({ui->projectDock->toggleViewAction(), ui->previewDock->toggleViewAction()});
    menu->addSeparator();
    menu->addAction(ui->actionRefresh_Preview);
    menu->addSeparator();
    menu->addActions({ui->actionToolbar_Labels, ui->actionToolbar_Small});
    menu->addSeparator();
    const QList<QMdiSubWindow*> windows = mdiArea->subWindowList();
    if (!windows.isEmpty())
        menu->addSeparator();
    for (int i = 0; i < windows.size(); ++i)
        addWindowEntry(menu, i + 1, windows[i], a_active);
    // Neighbouring and trailing separators do no harm: QMenu collapses them by default.
    menu->addSeparator();
}

// Position 3 with the name "notes.md" gives "&3 notes.md", position 10 gives "10 notes.md". The
// name is filled in last, so a "%1" inside it is shown as it stands.
void MdiWindow::addWindowEntry(QMenu* a_menu, int a_position, QMdiSubWindow* a_window, MdiChild* a_active)
{
    // A sub-window may hold some other widget; the cast then gives null and the window title
    // serves as the name.
    MdiChild* child = qobject_cast<MdiChild*>(a_window->widget());
    const QString name = child ? child->userFriendlyCurrentFile() : a_window->windowTitle();
    // Only the first nine entries get a mnemonic.
    const QString text = (a_position < 10 ? tr("&%1 %2") : tr("%1 %2")).arg(a_position).arg(name);
    QAction* entry = a_menu->addAction(text);
    entry->setCheckable(true);
    // Without the test of child, a window holding another widget would be ticked when there is no
    // active document, as both pointers would be null.
    entry->setChecked(child && child == a_active);
    // The map() overload without arguments finds the window by the sending action. The mapping
    // disappears with the action at the next clear().
    connect(entry, &QAction::triggered, subWindowMapper, qOverload<>(&QSignalMapper::map));
    subWindowMapper->setMapping(entry, a_window);
}

// The recent file actions are put back on every rebuild, so they must not be owned by this menu,
// or clear() would delete them.
void MdiWindow::rebuildFileMenu()
{
    QMenu* menu = ui->menuFile;
    menu->clear();
    menu->addActions({ui->actionNew_Project, ui->actionNew, ui->actionOpen});
    menu->addSeparator();
    menu->addActions({ui->actionSave, ui->actionSave_As, ui->actionSave_All});
    menu->addSeparator();
    menu->addAction(ui->actionExport);
    menu->addSeparator();
    menu->addActions({ui->actionClose, ui->actionClose_All});
    // The former separator was owned by the menu and deleted by clear(), so the member has to be
    // set anew on each rebuild or it would dangle.
    recentFileSeparator = menu->addSeparator();
    for (QAction* recent : recentFileActions)
        menu->addAction(recent);
    menu->addSeparator();
    menu->addAction(ui->actionExit);
}

void MdiWindow::tileSubWindows()
{
    // In the tabbed view the active window fills the area, so the view mode has to change before
    // an arrangement can be seen.
    mdiArea->setViewMode(QMdiArea::SubWindowView);
    mdiArea->tileSubWindows();
}

void MdiWindow::cascadeSubWindows()
{
    mdiArea->setViewMode(QMdiArea::SubWindowView);
    mdiArea->cascadeSubWindows();
}

void MdiWindow::tabSubWindows()
{
    mdiArea->setViewMode(QMdiArea::TabbedView);
}

// Null is ignored here because QMdiArea would take it as a request to deactivate the current
// window. The widget must be a QMdiSubWindow, since anything else turns into null in the cast.
void MdiWindow::setActiveSubWindow(QWidget* a_window)
{
    if (a_window)
        mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a_window));
}

void MdiWindow::switchLayoutDirection()
{
    // The direction is read from this window but set for the whole application; the window follows
    // as long as no direction of its own has been set on it.
    QApplication::setLayoutDirection(layoutDirection() == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
}

void MdiWindow::setToolbarSmall(bool a_small)
{
    // Both sizes are given explicitly, so switching the option off brings back 22 × 22.
    const QSize size = a_small ? QSize(18, 18) : QSize(22, 22);
    for (QToolBar* bar : styledToolBars(ui))
        bar->setIconSize(size);
}

void MdiWindow::setToolbarLabelsEnabled(bool a_enable)
{
    const Qt::ToolButtonStyle style = a_enable ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly;
    for (QToolBar* bar : styledToolBars(ui))
        bar->setToolButtonStyle(style);
}
