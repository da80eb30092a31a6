/*
 * Starts a way out of the program from inside a running event loop, then checks the settings,
 * windows and files it leaves. runWith() sets off both the route and a guard timer, and
 * m_loopEnded records which of them ended the loop. One suite closes, quits and restarts with a
 * saved document. The other restarts with unsaved text and goes through the answers to the
 * question.
 */
#include "MainWindowFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <functional>

namespace {
// The program's event loop with a way out started from inside it.
class ExitRoute : public MainWindowTest {
protected:
    // The exit code; m_loopEnded tells whether the route ended the loop
    // before the guard did.
    int runWith(const std::function<void()>& a_route, int a_guardMilliseconds = 3000)
    {
        bool guarded = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&guarded] {
            guarded = true;
            QCoreApplication::exit(3);
        });
        guard.start(a_guardMilliseconds);
        // A zero timer fires only once the loop is running. Called directly, a route that quits
        // would come too early, as QCoreApplication::exit() has no effect before the loop has
        // started.
        QTimer::singleShot(0, a_route);
        const int exitCode = runEventLoop();
        m_loopEnded = !guarded;
        return exitCode;
    }

    void restart()
    {
        // click() does nothing on a disabled button, so it is enabled first.
        QPushButton* button = m_context->uiCheckUpdates.restartButton;
        button->setEnabled(true);
        button->click();
    }

    bool settingsWritten() const
    {
        return QSettings(QStringLiteral("Klevonaris"), QStringLiteral("Tarnivelle"))
            .contains(QStringLiteral("MainWindow/Size"));
    }

    QString readFile(const QString& a_path) const
    {
        QFile file(a_path);
        // An unreadable file gives a null string, which matches none of the contents expected
        // here.
        return file.open(QFile::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    bool m_loopEnded = false;
};

struct RouteCase {
    const char* name;
    // A plain function pointer, so the table's lambdas can capture nothing and get the test,
    // window and actions as arguments.
    void (*route)(ExitRoute&, MdiWindow&, Ui_MainWindow&);
};

void PrintTo(const RouteCase& a_case, std::ostream* a_out)
{
    *a_out << a_case.name;
}

// The using declaration makes the protected restart() public, since the lambda in the table calls
// it from outside the class.
class ExitRoutes : public ExitRoute, public ::testing::WithParamInterface<RouteCase> {
public:
    using ExitRoute::restart;
};

// The cast in the restart entry holds because the test body passes itself, and a TEST_P body is a
// class derived from ExitRoutes.
const RouteCase s_routes[] = {
    {"Close", [](ExitRoute&, MdiWindow& a_window, Ui_MainWindow&) { a_window.close(); }},
    {"Quit", [](ExitRoute&, MdiWindow&, Ui_MainWindow& a_ui) { a_ui.actionExit->trigger(); }},
    {"Restart", [](ExitRoute& a_test, MdiWindow&, Ui_MainWindow&) { static_cast<ExitRoutes&>(a_test).restart(); }},
};

TEST_P(ExitRoutes, EndWithCodeZeroSettingsWrittenAndNoPreviewPdfLeft)
{
    ASSERT_TRUE(m_window->openFile(makeFile(QStringLiteral("kept.md"), "# kept\n")));
    const QString pdf = active()->tmpFileName();
    // The preview has to exist now, or its absence at the end would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(runWith([this] { GetParam().route(*this, *m_window, *m_ui); }), 0);
    EXPECT_TRUE(m_loopEnded);
    EXPECT_TRUE(settingsWritten());
    settle();
    EXPECT_EQ(m_window->activeMdiChild(), nullptr);
    destroyWindow();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(m_prompts.questions.isEmpty());
    EXPECT_EQ(readFile(path(QStringLiteral("kept.md"))), QStringLiteral("# kept\n"));
}

INSTANTIATE_TEST_SUITE_P(Routes, ExitRoutes, ::testing::ValuesIn(s_routes),
                         [](const ::testing::TestParamInfo<RouteCase>& a_info) { return a_info.param.name; });

struct RestartAnswerCase {
    const char* name;
    QMessageBox::StandardButton answer;
    bool quits;
    const char* fileAfter;
};

void PrintTo(const RestartAnswerCase& a_case, std::ostream* a_out)
{
    *a_out << a_case.name;
}

class RestartWithUnsavedText : public ExitRoute, public ::testing::WithParamInterface<RestartAnswerCase> {};

// Saving puts "added " in front of the old line. Discard and Cancel both leave the file alone and
// differ in whether the program quits.
const RestartAnswerCase s_answers[] = {
    {"Save", QMessageBox::Save, true, "added old\n"},
    {"Discard", QMessageBox::Discard, true, "old\n"},
    {"Cancel", QMessageBox::Cancel, false, "old\n"},
};

TEST_P(RestartWithUnsavedText, AsksToSaveAndQuitsOnlyWhenTheCloseIsAccepted)
{
    const RestartAnswerCase& c = GetParam();
    const QString file = makeFile(QStringLiteral("draft.md"), "old\n");
    ASSERT_TRUE(m_window->openFile(file));
    active()->insertText("added ");
    m_prompts.answers.push_back(c.answer);
    // After Cancel the loop goes on, so the guard is expected to end it, and a short wait of 200
    // milliseconds is enough. A route that should quit gets the full 3000.
    EXPECT_EQ(runWith([this] { restart(); }, c.quits ? 3000 : 200), 0);
    EXPECT_EQ(m_loopEnded, c.quits);
    EXPECT_EQ(m_prompts.questions.size(), 1);
    EXPECT_EQ(settingsWritten(), c.quits);
    EXPECT_EQ(documentCount(), c.quits ? 0 : 1);
    EXPECT_EQ(m_window->isVisible(), !c.quits);
    EXPECT_EQ(readFile(file), QString::fromLatin1(c.fileAfter));
}

INSTANTIATE_TEST_SUITE_P(Answers, RestartWithUnsavedText, ::testing::ValuesIn(s_answers),
                         [](const ::testing::TestParamInfo<RestartAnswerCase>& a_info) { return a_info.param.name; });
} // namespace
