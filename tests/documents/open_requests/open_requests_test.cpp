/*
 * Checks that files named on the command line, and files asked for through QFileOpenEvent, open in
 * the main window with one window per file. Each test builds a complete UiContext on cleared
 * settings. Requests go to the Application object, which passes them on only while its
 * targetWindow is set. That object must exist for the whole run, which is why main() is defined
 * here.
 */
#include "MdiChild.h"
#include "PrivateHome.h"
#include "PrivateObjectDump.h"
#include "ScriptedPrompts.h"
#include "ui.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QMdiArea>
#include <QSettings>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>
#include <memory>

namespace {
class OpenRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(privateHome().isEmpty());
        // Cleared before the context is created, so that nothing stored by an earlier test is read
        // at start-up.
        QSettings(QStringLiteral("Klevonaris"), QStringLiteral("Tarnivelle")).clear();
        m_context.reset(new UiContext);
        m_context->setupUi();
    }
    void TearDown() override
    {
        // The application outlives the test, so its pointer is reset before the window it refers
        // to is destroyed.
        application()->targetWindow = nullptr;
        m_context.reset();
    }

    // The cast holds because main() below creates an Application and not a plain QApplication.
    static Application* application() { return static_cast<Application*>(QCoreApplication::instance()); }
    QString makeFile(const char* a_name)
    {
        QFile file(m_dir.filePath(QString::fromUtf8(a_name)));
        EXPECT_TRUE(file.open(QFile::WriteOnly));
        file.write("text");
        return file.fileName();
    }
    int documentCount() const { return m_context->uiMainWindow.mdiArea->subWindowList().size(); }
    QString activeFile() const
    {
        const MdiChild* child = m_context->mainWindow.activeMdiChild();
        return child ? child->currentFile() : QString();
    }
    void request(const QString& a_file)
    {
        // sendEvent() returns only after the event was handled, so the event may live on the
        // stack.
        QFileOpenEvent event(a_file);
        QCoreApplication::sendEvent(application(), &event);
    }

    QTemporaryDir m_dir;
    ScriptedPrompts m_prompts;
    std::unique_ptr<UiContext> m_context;
};

// The start-up sequence: every file named on the command line is opened in
// order, a name that cannot be read does not stop the others.
TEST_F(OpenRequests, FilesNamedOnTheCommandLineOpenOnceEach)
{
    const QString a = makeFile("a.md");
    const QString b = makeFile("b.md");
    QCommandLineParser parser;
    setupCommandLine(parser);
    // The first entry is taken as the program name. Of the four names after it, one is missing and
    // one is a repeat, which leaves two windows.
    ASSERT_TRUE(parser.parse({QStringLiteral("Tarnivelle"), a, m_dir.filePath(QStringLiteral("missing.md")), b, a}));
    openCommandLineFiles(m_context->mainWindow, parser);
    // The window of the unreadable file goes away by deferred deletion, so that must run before
    // the windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(documentCount(), 2);
    // The repeated name comes last and brings its existing window to the front again.
    EXPECT_EQ(activeFile(), QFileInfo(a).canonicalFilePath());
    EXPECT_EQ(m_prompts.notices.size(), 1);
}

TEST_F(OpenRequests, AreServedOnlyOnceTheMainWindowIsRegistered)
{
    const QString a = makeFile("a.md");
    const QString b = makeFile("b.md");
    request(a);
    EXPECT_EQ(documentCount(), 0);

    application()->targetWindow = &m_context->mainWindow;
    request(a);
    request(b);
    EXPECT_EQ(documentCount(), 2);
    EXPECT_EQ(activeFile(), QFileInfo(b).canonicalFilePath());

    request(a);
    EXPECT_EQ(documentCount(), 2);
    EXPECT_EQ(activeFile(), QFileInfo(a).canonicalFilePath());
}
} // namespace

// As the shared test main, but with the application object of the program.
int main(int argc, char** argv)
{
    // Main windows open the loopback listener; tests run many at once.
    if (!qEnvironmentVariableIsSet("TARNIVELLE_LISTENER_PORT"))
        qputenv("TARNIVELLE_LISTENER_PORT", "0");
    // Qt chooses its platform plugin when the application object is constructed, so this must come
    // before it. A value set by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    const PrivateObjectDump dump;
    Application application(argc, argv);
    // On Unix the application constructor adopts the locale of the environment, so the decimal
    // point is restored only afterwards.
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
