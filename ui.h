#pragma once

#include <QApplication>
#include <QDialog>

#include "ColorPicker.h"
#include "EventLog.h"
#include "MdiWindow.h"
#include "ui_About.h"
#include "ui_CheckUpdates.h"
#include "ui_Help.h"
#include "ui_MainWindow.h"
#include "ui_NewProjectWizard.h"
#include "ui_PaletteEditor.h"
#include "ui_SendBugReport.h"
#include "ui_Settings.h"

class QCommandLineParser;

// The application object; it serves the desktop's open-document requests
// once main has registered the main window.
class Application : public QApplication {
public:
    Application(int& a_argc, char** a_argv);
    ~Application() override;

    // Hands the file of an open-document request to the window; false when
    // the event is none or no window is registered yet.
    static bool serveOpenRequest(QEvent* a_event, MdiWindow* a_window);

    MdiWindow* targetWindow = nullptr;

protected:
    bool event(QEvent* a_event) override;
};

// Owns every form, every dialog, the main window and the event log for the
// whole run. Members are built in this order and destroyed in reverse: the
// logger first (after the framework's default logger is put back), then the
// event-log model, which leaves its view before the main window deletes it,
// then the dialogs and the main window. A new dialog goes before `log`.
class UiContext {
public:
    UiContext();
    ~UiContext();

    void setupUi();

    Ui_About uiAbout;
    QDialog aboutDialog;
    Ui_CheckUpdates uiCheckUpdates;
    QDialog checkUpdatesDialog;
    Ui_MainWindow uiMainWindow;
    MdiWindow mainWindow;
    Ui_Help uiHelp;
    QDialog helpDialog;
    Ui_NewProjectWizard uiNewProjectWizard;
    QDialog newProjectWizardDialog;
    Ui_PaletteEditor uiPaletteEditor;
    PaletteEditorDialog paletteEditorDialog;
    Ui_SendBugReport uiSendBugReport;
    QDialog sendBugReportDialog;
    Ui_Settings uiSettings;
    QDialog settingsDialog;
    ColorPicker colorPicker;
    EventLog log;
    GenericTableUI logTableModel;
    UiLogger logger;

private:
    void buildForms();
    void fillSystemInformation();
    void fillAbout();
    void fillWebLinks();
    void setStandardShortcuts();
    void connectDialogActions();
};

// Runs the event loop until the last window closes or the application is
// told to quit; the program's exit code, 0 on every way out.
int runEventLoop();

// The command line: the files to open, help and version.
void setupCommandLine(QCommandLineParser& a_parser);

// Opens the command line's files in order; one that cannot be opened is
// reported by the window and does not stop the others.
void openCommandLineFiles(MdiWindow& a_window, const QCommandLineParser& a_parser);
