/*
 * Builds a new main window over cleared settings before a test and destroys it afterwards, letting
 * pending deletions run at both ends.
 */
#include "MainWindowFixture.h"

#include "PrivateHome.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QStatusBar>

void MainWindowTest::SetUp()
{
    // Checked before the stored settings are wiped. On failure gtest skips the test body but still
    // calls TearDown, which copes with a null window.
    ASSERT_FALSE(privateHome().isEmpty());
    QSettings(QStringLiteral("Klevonaris"), QStringLiteral("Tarnivelle")).clear();
    makeWindow();
}

void MainWindowTest::TearDown()
{
    m_window.reset();
    settle();
}

void MainWindowTest::makeWindow()
{
    // Calling reset with a new window alone would create it while the old one still exists.
    m_window.reset();
    settle();
    m_window.reset(new MdiWindow);
    // Drops the pointers to widgets of the destroyed window before setupUi fills them again.
    m_ui = Ui_MainWindow();
    m_ui.setupUi(m_window.get());
    m_window->init(&m_ui, nullptr);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    settle();
}

QString MainWindowTest::makeFile(const QString& a_name, const QByteArray& a_bytes)
{
    QFile file(path(a_name));
    // ASSERT cannot be used here, as it returns nothing from a function that has a result. The
    // file is flushed and closed when it goes out of scope.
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
    // processEvents does not carry out deleteLater requests made outside a running event loop, so
    // they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
