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

#include <QDir>
#include <QUuid>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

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

// The program as started for a test. Where mounts can be made (root), it
// gets a /var/tmp of its own, so that the previews of a program stopped by
// the test go with it. A file size limit, when given, comes with the signal
// at its default, as from a shell.
class ProgramProcess : public QProcess {
public:
    rlim_t sizeLimit = 0;

protected:
    void setupChildProcess() override
    {
        if (geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
            (void)mount("none", "/var/tmp", "tmpfs", 0, "size=64m");
        if (sizeLimit) {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{sizeLimit, sizeLimit};
            (void)setrlimit(RLIMIT_FSIZE, &limit);
        }
    }
};

// The real program, in a home of its own: it sets up its window and then
// lets the parser answer.
class ProgramRun : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
        removeLeftPreviews();
    }
    // Where the program had no /var/tmp of its own, the previews it left
    // when stopped are found by the token in its documents' text.
    void removeLeftPreviews()
    {
        const QDir folder(QStringLiteral("/var/tmp"));
        for (const QString& name : folder.entryList({QStringLiteral("tmpfile-*.pdf")}, QDir::Files)) {
            if (m_previewsBefore.contains(name))
                continue;
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {folder.filePath(name), QStringLiteral("-")});
            if (text.waitForFinished(10000) && text.readAllStandardOutput().contains(m_token.toUtf8()))
                QFile::remove(folder.filePath(name));
        }
    }
    void start(const QStringList& a_arguments)
    {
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
        m_previewsBefore = QDir(QStringLiteral("/var/tmp")).entryList({QStringLiteral("tmpfile-*.pdf")}, QDir::Files);
        m_process.start(QStringLiteral(TEST_BIN_DIR "/Tarnivelle"), a_arguments);
    }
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
        return QFileInfo(file).canonicalFilePath();
    }
    // The recent-file list that the running program stores on every load.
    QStringList storedRecentFiles() const
    {
        const QSettings stored(m_home.filePath(QStringLiteral(".config/Klevonaris/Tarnivelle.conf")),
                               QSettings::IniFormat);
        return stored.value(QStringLiteral("MainWindow/RecentFileList")).toStringList();
    }

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    ProgramProcess m_process;
    // In the text of each document the program opens.
    const QString m_token = QUuid::createUuid().toString(QUuid::Id128);
    QStringList m_previewsBefore;
    QString m_stdout;
    QString m_stderr;
};

TEST_F(ProgramRun, FilesNamedOnTheCommandLineAreOpenedInOrder)
{
    const QString first = makeFile(QStringLiteral("first.md"), "# First " + m_token.toUtf8() + "\n");
    const QString second = makeFile(QStringLiteral("second.md"), "# Second " + m_token.toUtf8() + "\n");
    start({first, second});
    ASSERT_TRUE(m_process.waitForStarted(30000));
    // The program runs until it is stopped; each loaded file goes to the top
    // of its recent-file list.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return m_process.state() != QProcess::Running || storedRecentFiles().size() == 2; }, 30000));
    EXPECT_EQ(m_process.state(), QProcess::Running) << m_process.readAllStandardError().constData();
    EXPECT_EQ(storedRecentFiles().join('\n').toStdString(), (second + '\n' + first).toStdString());
    m_process.kill();
    EXPECT_TRUE(m_process.waitForFinished(10000));
}

// A preview beyond the file size limit is refused with the reason, and the
// program goes on with the text the user has.
TEST_F(ProgramRun, APreviewBeyondTheFileSizeLimitIsRefusedAndTheProgramGoesOn)
{
    // The preview it could not write stays empty, and only a /var/tmp of
    // its own keeps it apart from those of other programs.
    if (geteuid() != 0)
        GTEST_SKIP() << "the program can have no /var/tmp of its own";
    const QString file = makeFile(QStringLiteral("long.md"), "# Long " + m_token.toUtf8() + "\n\nText.\n");
    m_process.sizeLimit = 8192;
    start({file});
    ASSERT_TRUE(m_process.waitForStarted(30000));
    QString errors;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            errors += QString::fromLocal8Bit(m_process.readAllStandardError());
            return m_process.state() != QProcess::Running || errors.contains(QStringLiteral("File too large"));
        },
        30000));
    EXPECT_TRUE(errors.contains(QStringLiteral("(writing: File too large)"))) << errors.toStdString();
    EXPECT_EQ(m_process.state(), QProcess::Running) << "exit status " << m_process.exitStatus() << ", code "
                                                    << m_process.exitCode();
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
