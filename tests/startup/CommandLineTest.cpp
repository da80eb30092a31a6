/*
 * Tests how files reach the program: as command line arguments and as open requests. The parser is
 * tested in-process, while ProgramRun starts the built program in a home folder of its own and
 * reads its exit code, its output and the settings it stores. Calls that end by themselves go
 * through run, which waits; a program that keeps running is started, watched through its settings
 * file and then killed. The last test hands events straight to serveOpenRequest.
 */
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QFileOpenEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ui.h"

namespace {
// The first argument is the program name, which the parser skips, so files never contains it.
struct ParseCase {
    QStringList arguments;
    bool parsed;
    QStringList files;
};

TEST(CommandLine, PositionalArgumentsAreTheFilesInOrder)
{
    // Repeated names stay: b, a, b gives three files. After -- a name may start with a dash. An
    // unknown option makes parse return false, yet the files are still collected.
    const ParseCase cases[] = {
        {{"Tarnivelle"}, true, {}},
        {{"Tarnivelle", "a.md"}, true, {"a.md"}},
        {{"Tarnivelle", "b.md", "a.md", "b.md"}, true, {"b.md", "a.md", "b.md"}},
        {{"Tarnivelle", "--", "-dash.md"}, true, {"-dash.md"}},
        {{"Tarnivelle", "--bogus", "a.md"}, false, {"a.md"}},
    };
    for (const ParseCase& c : cases) {
        QCommandLineParser parser;
        setupCommandLine(parser);
        EXPECT_EQ(parser.parse(c.arguments), c.parsed) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(parser.positionalArguments(), c.files) << c.arguments.join(' ').toStdString();
    }
}

TEST(CommandLine, OffersHelpAndVersion)
{
    QCommandLineParser parser;
    setupCommandLine(parser);
    // parse only records the options; process would print the help text and end the test program.
    ASSERT_TRUE(parser.parse({"Tarnivelle", "-h", "--version"}));
    EXPECT_TRUE(parser.isSet(QStringLiteral("help")));
    EXPECT_TRUE(parser.isSet(QStringLiteral("version")));
    EXPECT_EQ(parser.applicationDescription(), QStringLiteral("Brisquell"));
}

// The real program, in a home of its own: it sets up its window and then
// lets the parser answer.
class ProgramRun : public ::testing::Test {
protected:
    void start(const QStringList& a_arguments)
    {
        // Keeps the rest of the environment, but points home and the XDG folders into m_home, so
        // that the user's own settings are neither read nor changed. The offscreen platform needs
        // no display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral(".cache")));
        environment.insert(QStringLiteral("TARNIVELLE_LISTENER_PORT"), QStringLiteral("0"));
        m_process.setProcessEnvironment(environment);
        // The preview writes its page into the current folder.
        m_process.setWorkingDirectory(m_home.path());
        m_process.start(QStringLiteral(TEST_BIN_DIR "/Tarnivelle"), a_arguments);
    }
    // Only for calls that end by themselves; after a timeout the output strings stay empty.
    void run(const QStringList& a_arguments)
    {
        start(a_arguments);
        ASSERT_TRUE(m_process.waitForFinished(30000));
        m_stdout = QString::fromUtf8(m_process.readAllStandardOutput());
        m_stderr = QString::fromUtf8(m_process.readAllStandardError());
    }
    QString makeFile(const QString& a_name, const QByteArray& a_text)
    {
        QFile file(m_files.filePath(a_name));
        EXPECT_TRUE(file.open(QFile::WriteOnly));
        file.write(a_text);
        // The file exists by now, without which canonicalFilePath would be empty. Links in the
        // temporary path are resolved, so the result can be compared with the path the program
        // stores.
        return QFileInfo(file).canonicalFilePath();
    }
    // The recent-file list that the running program stores on every load.
    QStringList storedRecentFiles() const
    {
        // Made anew for each call so that polling takes in what the program has stored since;
        // before the file exists the list is empty.
        const QSettings stored(m_home.filePath(QStringLiteral(".config/Klevonaris/Tarnivelle.conf")),
                               QSettings::IniFormat);
        return stored.value(QStringLiteral("MainWindow/RecentFileList")).toStringList();
    }

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    // Declared after the folders, so it goes first: destroying a QProcess kills a program still
    // running, before its home is removed.
    QProcess m_process;
    QString m_stdout;
    QString m_stderr;
};

TEST_F(ProgramRun, FilesNamedOnTheCommandLineAreOpenedInOrder)
{
    const QString first = makeFile(QStringLiteral("first.md"), "# First\n");
    const QString second = makeFile(QStringLiteral("second.md"), "# Second\n");
    start({first, second});
    ASSERT_TRUE(m_process.waitForStarted(30000));
    // The program runs until it is stopped; each loaded file goes to the top
    // of its recent-file list.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return m_process.state() != QProcess::Running || storedRecentFiles().size() == 2; }, 30000));
    // The wait also ends when the program stops early; this check tells the two cases apart and
    // shows the error output.
    EXPECT_EQ(m_process.state(), QProcess::Running) << m_process.readAllStandardError().constData();
    EXPECT_EQ(storedRecentFiles().join('\n').toStdString(), (second + '\n' + first).toStdString());
    m_process.kill();
    EXPECT_TRUE(m_process.waitForFinished(10000));
}

TEST_F(ProgramRun, VersionPrintsNameAndVersion)
{
    run({QStringLiteral("--version")});
    EXPECT_EQ(m_process.exitCode(), 0);
    // The set-up before the command line prints its own trace lines first.
    EXPECT_TRUE(m_stdout.endsWith(QStringLiteral("\nTarnivelle 1.0.0\n")) || m_stdout == QStringLiteral("Tarnivelle 1.0.0\n"))
        << m_stdout.toStdString();
    EXPECT_TRUE(m_stderr.contains(QStringLiteral("debug:   Started")));
}

TEST_F(ProgramRun, HelpDescribesTheFileArgument)
{
    run({QStringLiteral("--help")});
    EXPECT_EQ(m_process.exitCode(), 0);
    EXPECT_TRUE(m_stdout.contains(QStringLiteral("Brisquell"))) << m_stdout.toStdString();
    EXPECT_TRUE(m_stdout.contains(QRegularExpression(QStringLiteral("file +The markdown file to edit\\."))))
        << m_stdout.toStdString();
}

TEST_F(ProgramRun, AnUnknownOptionEndsWithAnError)
{
    run({QStringLiteral("--bogus")});
    EXPECT_EQ(m_process.exitCode(), 1);
    EXPECT_TRUE(m_stderr.contains(QStringLiteral("Unknown option 'bogus'."))) << m_stderr.toStdString();
}
} // namespace

namespace {
TEST(OpenRequests, AreServedOnlyOnceAWindowIsRegistered)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.md"));
    QFile out(file);
    ASSERT_TRUE(out.open(QFile::WriteOnly));
    out.close();
    UiContext context;
    context.setupUi();
    QFileOpenEvent request(file);
    QEvent other(QEvent::User);
    // Without a window the request is refused and opens nothing; the same event then succeeds with
    // one. Another kind of event is refused even with a window.
    EXPECT_FALSE(Application::serveOpenRequest(&request, nullptr));
    EXPECT_EQ(context.uiMainWindow.mdiArea->subWindowList().size(), 0);
    EXPECT_TRUE(Application::serveOpenRequest(&request, &context.mainWindow));
    EXPECT_EQ(context.uiMainWindow.mdiArea->subWindowList().size(), 1);
    EXPECT_FALSE(Application::serveOpenRequest(&other, &context.mainWindow));
}
} // namespace
