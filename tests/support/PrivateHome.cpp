#include "PrivateHome.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> s_home;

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
