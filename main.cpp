#include <QCommandLineParser>
#include <clocale>

#include "FileSave.h"
#include "ui.h"

int main(int argc, char** argv)
{
    // A save beyond the file size limit must fail and be reported, not end
    // the program with the user's text unsaved.
    keepRunningAtFileSizeLimit();
    Q_INIT_RESOURCE(Tarnivelle);
    Application application(argc, argv);
    // QApplication takes the user's locale for C formatting; numbers written
    // into PDF files and settings need a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setOrganizationName(QStringLiteral("Klevonaris"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnivelle"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);

    UiContext uiContext;
    uiContext.setupUi();

    QCommandLineParser parser;
    setupCommandLine(parser);
    parser.process(application);
    openCommandLineFiles(uiContext.mainWindow, parser);
    application.targetWindow = &uiContext.mainWindow;

    const int exitCode = runEventLoop();
    // Teardown runs in reverse: the parser, the UI context with every dialog
    // and the main window, then the application object.
    application.targetWindow = nullptr;
    return exitCode;
}
