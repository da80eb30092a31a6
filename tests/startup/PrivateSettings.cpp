/*
 * Points the home, the configuration and data folders and the QSettings user paths into one
 * temporary folder before the first test runs. The variables serve code that reads the
 * environment, while setPath serves QSettings objects created afterwards.
 */
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Every test here runs with a home, Documents and settings store of its own,
// never the user's.
class PrivateSettingsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_home.reset(new QTemporaryDir);
        ASSERT_TRUE(m_home->isValid());
        const QByteArray home = m_home->path().toLocal8Bit();
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        // Qt does not apply a new path to QSettings objects that already exist, so this has to
        // come before the tests create one.
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, m_home->path() + QStringLiteral("/.config"));
    }
    void TearDown() override { m_home.reset(); }

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

// Registered during static initialisation; GoogleTest takes ownership and deletes the environment
// itself.
const ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new PrivateSettingsEnvironment);
} // namespace
