#include "PrivateHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> s_home;

// The bundle's files, copied below a_to; false when one could not be.
bool copyFolder(const QString& a_from, const QString& a_to)
{
    QDirIterator files(a_from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = a_to + source.mid(a_from.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

class PrivateHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        s_home.reset(new QTemporaryDir);
        ASSERT_TRUE(s_home->isValid());
        const QByteArray home = s_home->path().toLocal8Bit();
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        qputenv("XDG_CACHE_HOME", home + "/.cache");
        // Main windows of tests running side by side must not share a port.
        qputenv("TARNIVELLE_LISTENER_PORT", "0");
        // Templates and styles that a test saves land in a copy of the
        // bundle: the build copies its own only when the sources change, so
        // a change there would stay for every later run.
        const QString resources = s_home->path() + QStringLiteral("/Resources");
        ASSERT_TRUE(copyFolder(QStringLiteral(TEST_RESOURCES_DIR), resources));
        qputenv("TARNIVELLE_RESOURCES", resources.toLocal8Bit());
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, s_home->path() + QStringLiteral("/.config"));
    }
    void TearDown() override { s_home.reset(); }
};

const ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new PrivateHomeEnvironment);
} // namespace

QString privateHome()
{
    return s_home ? s_home->path() : QString();
}
