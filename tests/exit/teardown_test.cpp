/*
 * Watches the main window and its context being torn down: what is logged meanwhile, and in which
 * order the objects end. Each test attaches its logger or its connections to QObject::destroyed
 * before destroyWindow(), and judges what was collected afterwards.
 */
#include "MainWindowFixture.h"

#include <QPointer>
#include <QSettings>
#include <QTableView>

namespace {
// Counts every framework log message for as long as it is the current logger.
class CountingLogger : public Logger {
public:
    void logMessage(yqLogLevel, const char*, const char* a_message) override { messages << QString::fromUtf8(a_message); }
    QStringList messages;
};

TEST_F(MainWindowTest, TeardownLogsNothingEvenWithDocumentsAndACheckRunning)
{
    // Set before the click, so that the update check goes to this machine and needs no outside
    // network.
    QSettings(QStringLiteral("Klevonaris"), QStringLiteral("Tarnivelle"))
        .setValue(QStringLiteral("webServerAddress"), QStringLiteral("https://127.0.0.1:1"));
    ASSERT_TRUE(m_window->openFile(makeFile(QStringLiteral("a.md"))));
    m_ui->actionNew->trigger();
    active()->insertText("unsaved");
    m_context->uiCheckUpdates.checkButton->click();
    CountingLogger counting;
    // Installed after the setup, so messages from opening documents or starting the check are not
    // counted.
    g_currentModule.messageLogger = &counting;
    destroyWindow();
    // Must come before the end of the test, as the module would otherwise keep a pointer to a
    // local object.
    g_currentModule.messageLogger = yqDefaultMessageLogger();
    EXPECT_TRUE(counting.messages.isEmpty()) << counting.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m_prompts.questions.isEmpty());
}

TEST_F(MainWindowTest, TheEventLogModelIsDestroyedOnceBeforeItsView)
{
    int destroyed = 0;
    bool viewAlive = false;
    // A QPointer becomes null when its object is destroyed, so the lambda can test the view
    // without touching a dead one.
    const QPointer<QTableView> view(m_ui->eventLog);
    QObject::connect(&m_context->logTableModel, &QObject::destroyed, [&] {
        ++destroyed;
        viewAlive = !view.isNull();
    });
    destroyWindow();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(viewAlive);
}
// The logger and the event-log model go first, then every dialog and the
// main window, last declared first.
TEST_F(MainWindowTest, TheContextEndsItsWindowsInReverseOrderOfDeclaration)
{
    QStringList ended;
    // Listed in the order expected of the declarations, since the expectation below is this list
    // turned round.
    const QList<QPair<QObject*, QString>> members = {
        {&m_context->aboutDialog, QStringLiteral("about")},
        {&m_context->checkUpdatesDialog, QStringLiteral("updates")},
        {&m_context->mainWindow, QStringLiteral("main window")},
        {&m_context->helpDialog, QStringLiteral("help")},
        {&m_context->newProjectWizardDialog, QStringLiteral("new project")},
        {&m_context->paletteEditorDialog, QStringLiteral("palette editor")},
        {&m_context->sendBugReportDialog, QStringLiteral("bug report")},
        {&m_context->settingsDialog, QStringLiteral("settings")},
        {&m_context->colorPicker, QStringLiteral("scheme picker")},
        {&m_context->logTableModel, QStringLiteral("event-log model")},
    };
    for (const auto& member : members)
        QObject::connect(member.first, &QObject::destroyed, [&ended, name = member.second] { ended << name; });
    destroyWindow();
    QStringList expected;
    // Prepending reverses the list: it starts with "event-log model" and ends with "about".
    for (const auto& member : members)
        expected.prepend(member.second);
    EXPECT_EQ(ended, expected);
}
} // namespace
