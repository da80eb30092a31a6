/*
 * Opens the user's settings under fixed organisation and application names and reads the web
 * server address from them.
 */
#include "SettingsStore.h"

namespace {
const char s_organisation[] = "Klevonaris";
const char s_application[] = "Tarnivelle";
const char s_webServerKey[] = "webServerAddress";
const char s_defaultWebServer[] = "https://klevonaris.example";
} // namespace

SettingsStore::SettingsStore()
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(s_organisation),
                QString::fromLatin1(s_application))
{
}

QString webServerAddress()
{
    SettingsStore settings;
    // The default applies only while the key is absent.
    return settings.value(QString::fromLatin1(s_webServerKey), QString::fromLatin1(s_defaultWebServer)).toString();
}
