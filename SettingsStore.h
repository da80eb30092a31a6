#pragma once

#include <QSettings>
#include <QString>

// The user's native settings store of the program.
class SettingsStore : public QSettings {
public:
    SettingsStore();
};

// Scheme and host of the maker's web server; every web page and the update
// endpoint lie below it.
QString webServerAddress();
