/*
 * Gives a window test its own interface over cleared settings and takes it down afterwards.
 * Building and destroying both end in settle(), so the test starts and ends with pending events
 * handled.
 */
#include "MainWindowFixture.h"

#include "PrivateHome.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QStatusBar>

void MainWindowTest::SetUp()
{
    // Checked first, so the settings aren't cleared unless the private home is in place.
    ASSERT_FALSE(privateHome().isEmpty());
    QSettings(QStringLiteral("Klevonaris"), QStringLiteral("Tarnivelle")).clear();
    makeWindow();
}

void MainWindowTest::TearDown()
{
    destroyWindow();
}

void MainWindowTest::makeWindow()
{
    // Needed before the reset below, which would otherwise construct the new context while the old
    // one still lived.
    destroyWindow();
    m_context.reset(new UiContext);
    m_context->setupUi();
    m_window = &m_context->mainWindow;
    m_ui = &m_context->uiMainWindow;
    QApplication::setActiveWindow(m_window);
    settle();
}

void MainWindowTest::destroyWindow()
{
    m_context.reset();
    // Both pointers lead into the context just destroyed.
    m_window = nullptr;
    m_ui = nullptr;
    settle();
}

QString MainWindowTest::makeFile(const QString& a_name, const QByteArray& a_bytes)
{
    QFile file(path(a_name));
    EXPECT_TRUE(file.open(QFile::WriteOnly));
    file.write(a_bytes);
    return path(a_name);
}

QStringList MainWindowTest::recentFiles() const
{
    QSettings settings(QStringLiteral("Klevonaris"), QStringLiteral("Tarnivelle"));
    return settings.value(QStringLiteral("MainWindow/RecentFileList")).toStringList();
}

QString MainWindowTest::statusText() const
{
    return m_window->statusBar()->currentMessage();
}

void MainWindowTest::settle()
{
    // processEvents() alone leaves deferred deletions waiting when no event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
