/*
 * Builds and tears down the main window that the panel tests work on, and gives them helpers for
 * template files and documents. SetUp starts from cleared settings and an empty data folder, so no
 * test sees what another left behind. The helpers act on the window's active document or on files
 * under the data folder's Templates.
 */
#include "PanelFixture.h"

#include "Folders.h"
#include "PrivateHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

const std::string kDots = std::string(55, '.') + "\n";

namespace {
// processEvents alone does not carry out deleteLater requests made outside a running event loop,
// so they are sent explicitly first.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
} // namespace

void PanelTest::SetUp()
{
    ASSERT_FALSE(privateHome().isEmpty());
    QSettings(QStringLiteral("Klevonaris"), QStringLiteral("Tarnivelle")).clear();
    QDir(dataLocation()).removeRecursively();
    createDataLocations();
    MdiChild::setTemporaryFolder(privateHome());
    // The context must exist before the window, whose init keeps to it, and TearDown destroys the
    // window first for the same reason.
    m_context.reset(new UiContext);
    m_context->setupUi();
    m_window.reset(new CountingWindow);
    m_ui.setupUi(m_window.get());
    m_window->init(&m_ui, m_context.get());
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    settle();
}

void PanelTest::TearDown()
{
    m_window.reset();
    m_context.reset();
    settle();
    QDir(dataLocation()).removeRecursively();
}

std::string PanelTest::templatePath(const char* a_name)
{
    return (dataLocation() + QStringLiteral("/Templates/") + QString::fromUtf8(a_name)).toStdString();
}

std::string PanelTest::writeTemplate(const char* a_name, const std::string& a_text)
{
    const std::string path = templatePath(a_name);
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QFile::WriteOnly));
    file.write(a_text.data(), qint64(a_text.size()));
    return path;
}

std::string PanelTest::fileText(const std::string& a_path)
{
    QFile file(QString::fromStdString(a_path));
    // An unreadable file and an empty one both give an empty string.
    if (!file.open(QFile::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

void PanelTest::selectTemplate(const char* a_name)
{
    // The same name may be listed more than once. The last entry is taken, and the path check
    // below confirms that it is the data folder's. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    const int index = templatesList().lastIndexOf(QString::fromUtf8(a_name));
    ASSERT_GE(index, 0) << a_name;
    ASSERT_EQ(templateFilePath(index).toStdString(), templatePath(a_name));
    // List the files as they are now; a change of entry refills by itself.
    m_window->populateProjectDialogValues();
    // Setting the index a combo box already has emits no change signal, so this case needs the
    // refill called by hand.
    if (m_ui.templateSelector->currentIndex() == index)
        m_window->populateProjectDialogValues();
    else
        m_ui.templateSelector->setCurrentIndex(index);
}

MdiChild* PanelTest::openDocument(const std::string& a_text)
{
    m_window->newFile();
    MdiChild* child = m_window->activeMdiChild();
    EXPECT_NE(child, nullptr);
    if (child)
        child->setPlainText(QString::fromStdString(a_text));
    return child;
}

std::string PanelTest::documentText() const
{
    MdiChild* child = m_window->activeMdiChild();
    return child ? child->toPlainText().toStdString() : std::string();
}

// Reads the file from disk, so it shows what was saved and not what the panel holds.
DocTemplate PanelTest::readTemplate(const char* a_name) const
{
    DocTemplate pageTemplate;
    EXPECT_TRUE(pageTemplate.ReadTemplateFile(templatePath(a_name).c_str()));
    return pageTemplate;
}
