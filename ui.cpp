/*
 * Builds the user interface and ties it to the application. UiContext::setupUi() installs the
 * logger, lets the forms create their widgets, fills in texts, links and shortcuts, connects menu
 * actions to dialogs, and shows the main window last. The application object passes open-document
 * requests to that window, and the free functions describe the command line, open its files and
 * run the event loop.
 */
#include "ui.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QFileOpenEvent>
#include <QKeySequence>
#include <QPixmap>

#include "SystemInfomation.h"
#include "Utilities.h"
#include "WebAddress.h"

namespace {
// Names an action by pointer to member, so the table can be constant and be applied to whichever
// form instance exists.
struct StandardShortcut {
    QAction* Ui_MainWindow::*action;
    QKeySequence::StandardKey key;
};

// These replace the form's own shortcuts with the platform's.
const StandardShortcut s_standardShortcuts[] = {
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

// Reads up to the first zero byte, so anything behind an embedded zero is dropped.
QString fromUtf8(const std::string& a_text)
{
    return QString::fromUtf8(a_text.c_str());
}
} // namespace

// QApplication keeps the reference to the argument count, so both arguments must outlive this
// object.
Application::Application(int& a_argc, char** a_argv)
    : QApplication(a_argc, a_argv)
{
}

Application::~Application() = default;

bool Application::serveOpenRequest(QEvent* a_event, MdiWindow* a_window)
{
    // The type is tested before the cast below, which is valid only for a FileOpen event. Without
    // a window the request is left unserved.
    if (a_event->type() != QEvent::FileOpen || !a_window)
        return false;
    a_window->openFile(static_cast<QFileOpenEvent*>(a_event)->file());
    return true;
}

bool Application::event(QEvent* a_event)
{
    // The result is ignored on purpose of order: the base class gets the event too, whether or not
    // a file was opened.
    serveOpenRequest(a_event, targetWindow);
    return QApplication::event(a_event);
}

UiContext::UiContext() = default;

// The logger goes first; nothing may log into it once it is gone.
UiContext::~UiContext()
{
    // Restores the default only if this context's logger is the installed one, so a context that
    // was never set up, or whose logger was replaced, changes nothing.
    if (g_currentModule.messageLogger == &logger)
        g_currentModule.messageLogger = yqDefaultMessageLogger();
}

// The order matters: the logger needs the log and must be installed before the first message, and
// every fill or connect step uses widgets that exist only after buildForms().
void UiContext::setupUi()
{
    logger.init(&log);
    g_currentModule.messageLogger = &logger;
    YQ_LOG_DEBUG("debug:   Initializing");
    buildForms();
    paletteEditorDialog.init(&uiPaletteEditor);
    fillSystemInformation();
    fillAbout();
    fillWebLinks();
    setStandardShortcuts();
    connectDialogActions();
    // Needs the event log view, which the main window's form has created by now.
    logTableModel.init(&log, uiMainWindow.eventLog);
    mainWindow.init(&uiMainWindow, this);
    mainWindow.show();
    YQ_LOG_DEBUG("debug:   Started");
}

void UiContext::buildForms()
{
    // Each form creates its widgets as children of the dialog or window passed in, which from then
    // on owns them.
    uiAbout.setupUi(&aboutDialog);
    uiCheckUpdates.setupUi(&checkUpdatesDialog);
    uiMainWindow.setupUi(&mainWindow);
    uiHelp.setupUi(&helpDialog);
    uiNewProjectWizard.setupUi(&newProjectWizardDialog);
    uiPaletteEditor.setupUi(&paletteEditorDialog);
    uiSendBugReport.setupUi(&sendBugReportDialog);
    uiSettings.setupUi(&settingsDialog);
}

void UiContext::fillSystemInformation()
{
    SystemInfo info;
    getSystemInfo(info);
    uiSendBugReport.appName->setText(QStringLiteral("Tarnivelle"));
    uiSendBugReport.appVer->setText(QStringLiteral("1.0.0.0001"));
    uiSendBugReport.platName->setText(fromUtf8(info.platformName));
    uiSendBugReport.platVer->setText(fromUtf8(info.platformVersion));
    uiSendBugReport.cpu->setText(fromUtf8(info.cpuName));
    // Taken once during setup, so the report shows roughly the start of the program and not the
    // moment the dialog is opened.
    uiSendBugReport.dateTime->setText(QDateTime::currentDateTime().toString(Qt::TextDate));
    uiSendBugReport.ram->setText(fromUtf8(info.ramSize));
    uiSendBugReport.res->setText(fromUtf8(info.screenResolution));
}

void UiContext::fillAbout()
{
    uiAbout.appName->setText(QStringLiteral("Tarnivelle"));
    uiAbout.appVer->setText(QStringLiteral("Version 1.0.0, Build 0001"));
    uiAbout.appIcon->setPixmap(QPixmap(QStringLiteral(":/images/images/icon.svg")));
}

// The forms name a fixed host; the links follow the web server setting.
void UiContext::fillWebLinks()
{
    // The product page's address serves both as the target and as the visible text. The setting is
    // read here, so changing it later does not alter these labels.
    const QUrl product = webServerPage(QStringLiteral("/Tarnivelle"));
    uiAbout.appURL->setText(linkParagraphText(product, product.toString()));
    uiAbout.label_6->setText(linkLabelText(webServerPage(QStringLiteral("/Tarnivelle/eula.html")),
                                           QStringLiteral("License Agreement")));
    uiAbout.label_7->setText(linkLabelText(webServerPage(QStringLiteral("/Tarnivelle/licenses.html")),
                                           QStringLiteral("Acknowledgements")));
    // The last two arguments surround the link: together they read "View Online documentation in
    // browser.", with only the middle part clickable.
    uiHelp.label_3->setText(linkParagraphText(webServerPage(QStringLiteral("/Tarnivelle/documentation.html")),
                                              QStringLiteral("Online documentation"), QStringLiteral("View "),
                                              QStringLiteral(" in browser.")));
}

void UiContext::setStandardShortcuts()
{
    // Replaces the whole shortcut list with the platform's bindings for the key, which may be
    // several or none.
    for (const StandardShortcut& shortcut : s_standardShortcuts)
        (uiMainWindow.*shortcut.action)->setShortcuts(shortcut.key);
}

void UiContext::connectDialogActions()
{
    Ui_MainWindow& ui = uiMainWindow;
    // Closing the windows instead of quitting outright gives each one its close event, and with it
    // the chance to refuse.
    QObject::connect(ui.actionExit, &QAction::triggered, qApp, &QApplication::closeAllWindows);
    // exec() runs the dialog modally in a nested event loop; the dialogs are members of this
    // context, so the same instance with its contents is shown each time.
    QObject::connect(ui.actionAbout, &QAction::triggered, &aboutDialog, &QDialog::exec);
    QObject::connect(ui.actionCheck_for_Updates, &QAction::triggered, &checkUpdatesDialog, &QDialog::exec);
    QObject::connect(ui.actionHelp, &QAction::triggered, &helpDialog, &QDialog::exec);
    QObject::connect(ui.actionNew_Project, &QAction::triggered, &newProjectWizardDialog, &QDialog::exec);
    QObject::connect(ui.actionChoose_Palette_Old, &QAction::triggered, &colorPicker, &QDialog::exec);
    QObject::connect(ui.actionChoose_Palette, &QAction::triggered, &paletteEditorDialog, &QDialog::exec);
    QObject::connect(ui.actionReport_a_bug, &QAction::triggered, &sendBugReportDialog, &QDialog::exec);
    QObject::connect(ui.actionOptions, &QAction::triggered, &settingsDialog, &QDialog::exec);
}

int runEventLoop()
{
    // The value passed to quit or exit is dropped, so the function reports 0 whatever it was.
    QApplication::exec();
    return 0;
}

// Only describes the options; the caller still has to parse the arguments afterwards.
void setupCommandLine(QCommandLineParser& a_parser)
{
    a_parser.setApplicationDescription(QStringLiteral("Brisquell"));
    a_parser.addHelpOption();
    a_parser.addVersionOption();
    a_parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The markdown file to edit."), QString());
}

void openCommandLineFiles(MdiWindow& a_window, const QCommandLineParser& a_parser)
{
    // The list is filled by parsing, so this must run after the parser has processed the
    // arguments; with no files given nothing is opened.
    for (const QString& fileName : a_parser.positionalArguments())
        a_window.openFile(fileName);
}
