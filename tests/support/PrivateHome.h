#pragma once

#include <QString>

// The temporary home folder every test of this executable runs in: settings,
// Documents and XDG folders all point below it, never at the real user's.
QString privateHome();
