#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Settings written by the tests go to a folder of their own, never to the
// user's store.
class SettingsSandbox : public ::testing::Environment {
public:
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    }

private:
    QTemporaryDir m_folder;
};

::testing::Environment* const s_sandbox = ::testing::AddGlobalTestEnvironment(new SettingsSandbox);
} // namespace
